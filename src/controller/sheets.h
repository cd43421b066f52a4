#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Panels and alerts attached to the main window. Each is window-modal and returns at once;
// its end operation runs later on the main thread with return code 1 for the OK or default
// button and 0 otherwise.

struct OpenPanelSettings {
    std::string prompt;  // the confirming button
    std::string title;
    std::string directory;  // where the panel opens
    bool allowsMultipleSelection = false;
    bool canChooseFiles = true;
    bool canChooseDirectories = false;
};

// A kind of file a save panel offers: "SHA-256 list" with the extension "sha256".
struct SaveFileType {
    std::string title;
    std::string extension;
};

struct SavePanelSettings {
    std::string prompt;
    std::string title;
    std::string requiredFileType;  // the extension a chosen name must carry at first
    std::string directory;
    std::string proposedName;             // the name the panel offers at first, "" for none
    std::vector<SaveFileType> fileTypes;  // offered in this order; the first chosen at first
};

class Sheets {
public:
    virtual ~Sheets() = default;
    // `filenames`: the chosen full paths, in the panel's order.
    virtual void beginOpenSheet(
        const OpenPanelSettings& settings,
        std::function<void(int returnCode, std::vector<std::string> filenames)> end) = 0;
    // `fileType`: the index in settings.fileTypes of the type chosen last (0 when none).
    virtual void beginSaveSheet(
        const SavePanelSettings& settings,
        std::function<void(int returnCode, std::string filename, std::size_t fileType)> end) = 0;
    virtual void beginAlertSheet(const std::string& title, const std::string& defaultButton,
                                 const std::string& alternateButton, const std::string& message,
                                 std::function<void(int returnCode)> end) = 0;
    // An alert with a third button beside the two: `end` receives 1 for the default button, 0
    // for the alternate one (which also Escape gives) and 2 for `otherButton`.
    virtual void beginChoiceSheet(const std::string& title, const std::string& defaultButton,
                                  const std::string& alternateButton,
                                  const std::string& otherButton, const std::string& message,
                                  std::function<void(int returnCode)> end) = 0;
    // Tells the user something went wrong, or was left undone; nothing to answer but OK.
    virtual void beginMessageSheet(const std::string& title, const std::string& message) = 0;
};
