#pragma once

#include <QString>
#include <QWidget>
#include <deque>
#include <string>
#include <vector>

#include "controller/sheets.h"

// The main window's sheets as window-modal Qt dialogs, opened with open() so nothing blocks.
//
// Tests answer them instead: each answer queued with answerNext() is taken by the next sheet,
// which then shows nothing and ends on the next turn of the event loop with that answer.
class QtSheets : public Sheets {
public:
    struct Answer {
        int returnCode = 1;
        std::vector<std::string> paths;  // chosen in an open panel; the first for a save panel
        std::size_t fileType = 0;        // the file type chosen in a save panel
    };
    // What the sheets were asked, for tests: "open", "save", "alert" or "message" and the title.
    struct Asked {
        std::string kind;
        std::string title;
        std::string message;
    };

    explicit QtSheets(QWidget* window) : window_(window) {}

    void beginOpenSheet(const OpenPanelSettings& settings,
                        std::function<void(int, std::vector<std::string>)> end) override;
    void beginSaveSheet(const SavePanelSettings& settings,
                        std::function<void(int, std::string, std::size_t)> end) override;
    void beginAlertSheet(const std::string& title, const std::string& defaultButton,
                         const std::string& alternateButton, const std::string& message,
                         std::function<void(int)> end) override;
    void beginChoiceSheet(const std::string& title, const std::string& defaultButton,
                          const std::string& alternateButton, const std::string& otherButton,
                          const std::string& message, std::function<void(int)> end) override;
    void beginMessageSheet(const std::string& title, const std::string& message) override;

    void answerNext(Answer answer) { answers_.push_back(std::move(answer)); }
    std::vector<Asked> asked;

private:
    void beginFilesPanel(const OpenPanelSettings& settings,
                         std::function<void(int, std::vector<std::string>)> end);
    bool takeAnswer(Answer& answer);
    QWidget* window_;
    std::deque<Answer> answers_;
};

// The paths chosen in a file dialog as the file system's bytes.
std::vector<std::string> bytePaths(const QStringList& paths);
