#pragma once

#include <QDialog>
#include <string>

#include "model/file_entry.h"
#include "ui/qt_sheets.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TWTallwick;
struct ChecksumVerdict;

// Edit > Verify Against a Checksum: one file checked against a checksum the user types or
// pastes, in any form Compare with Clipboard reads (intake/clipboard_checksum.h). The file is
// the one selected row's, or one chosen with Choose… in a file panel over the dialog. The
// controller's worker checksums it, as for Compare with Clipboard, and the record comes as a
// row of the table; the dialog shows the verdict as it arrives, in words, colour and an
// image, with both checksums and the algorithm. Window-modal over the main window, opened
// with open(): the work goes on meanwhile.
class TWVerifyDialog : public QDialog {
    Q_OBJECT
public:
    // `row`: the one selected row's record, or null to choose the file here.
    TWVerifyDialog(TWTallwick* controller, FileEntryRef row, QWidget* window);

    // The dialog's own file panel (tests answer it here).
    QtSheets& sheets() { return sheets_; }
    // Checks the file against the typed checksum: Verify, or Enter in the field. Without a
    // file yet, the file panel asks for one first.
    void verify();

private:
    void buildWidgets();
    void chooseFile();
    void didEndChooseSheet(int returnCode, const std::vector<std::string>& filenames);
    void showFile(const std::string& path);
    // The algorithm the text names or its length calls for, as the user types.
    void showTypedAlgorithm();
    void showChecking(const std::string& expected);
    void showVerdict(const ChecksumVerdict& verdict);
    // The text is no checksum: why, in the verdict's place.
    void showProblem(const QString& problem);
    // Sets the verdict's words, image and colour and tells assistive technology.
    void setVerdict(const QString& words, const char* image, const QString& spoken,
                    const QColor& colour);

    TWTallwick* controller_;
    FileEntryRef row_;
    std::string path_;
    QtSheets sheets_{this};
    bool choosing_ = false;  // the file panel is open
    bool verifyOnceChosen_ = false;
    // Counts the checks asked for: only the last one's outcome is shown.
    unsigned checks_ = 0;

    QLineEdit* field_checksum_ = nullptr;
    QLabel* label_algorithm_ = nullptr;
    QLabel* label_file_ = nullptr;
    QPushButton* button_choose_ = nullptr;
    QLabel* image_verdict_ = nullptr;
    QLabel* label_verdict_ = nullptr;
    QLineEdit* field_expected_ = nullptr;
    QLineEdit* field_computed_ = nullptr;
    QPushButton* button_verify_ = nullptr;
};
