#pragma once

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <memory>

#include "controller/outlets.h"
#include "ui/about_window.h"
#include "ui/display_refresh.h"
#include "ui/file_table_model.h"
#include "ui/qt_outlets.h"
#include "ui/qt_sheets.h"
#include "ui/qt_table.h"
#include "ui/toolbar.h"
#include "ui/tw_table_view.h"
#include "ui/verify_dialog.h"

class ColumnWidths;
class FileListPrint;
class HeaderMenu;
class MenuCommand;
class QPrintDialog;
class RecentLists;
class QPrinter;
class QTextDocument;
class ShortcutsWindow;
class TableMenu;
class TWTallwick;

// The main window: commands in the toolbar and in the menus, the file table, the progress
// display and the four counters. It owns every widget and the outlets over them; the
// controller reaches it only through those. It answers the toolbar for the controller, whose
// commands the toolbar's items run.
class TWMainWindow : public QMainWindow, public WindowSetup, public ToolbarDelegate {
    Q_OBJECT
public:
    explicit TWMainWindow(QWidget* parent = nullptr);
    ~TWMainWindow() override;

    Outlets outlets();
    // Ties the commands to the controller; before start-up.
    void connectController(TWTallwick* controller);

    // Start-up steps of the window.
    void setup_toolbar() override;
    void installStatusCell() override;
    void showProgressInTitle(std::optional<int> percent) override;
    void registerForDraggedTypes() override;
    void showMainWindow() override;

    // What the toolbar holds (ToolbarDelegate).
    QStringList toolbarDefaultItemIdentifiers(TWToolbar* toolbar) override;
    QStringList toolbarAllowedItemIdentifiers(TWToolbar* toolbar) override;
    std::unique_ptr<ToolbarItem> itemForItemIdentifier(TWToolbar* toolbar,
                                                       const QString& identifier,
                                                       bool willBeInserted) override;
    // The window's toolbar, once start-up has made it.
    TWToolbar* toolbar() const { return toolbar_; }

    // Print: asks for a printer in a sheet, then prints the file list on it.
    void printDocument();
    // The next Print prints on `printer` without asking (tests; the printer must outlive it).
    void printNextWith(QPrinter* printer) { nextPrinter_ = printer; }
    // The file list as it is printed (file_list_print.h), not laid out yet.
    std::unique_ptr<FileListPrint> fileListPrint();
    // The text of the printout's pages, one after the other, as laid out on the default paper.
    std::unique_ptr<QTextDocument> fileListDocument();
    void printFileList(QPrinter* printer);

    // Edit > Compare with Clipboard: the clipboard's text to the controller.
    void compareWithClipboard();
    // Edit > Verify Against a Checksum: opens its dialog (or raises the open one) for the one
    // selected row's file, or for a file to choose there.
    void openVerifyDialog();
    // The open Verify Against a Checksum dialog, or null.
    TWVerifyDialog* verifyDialog() const { return verifyDialog_; }

    QtSheets& sheets() { return sheets_; }
    // Brings every control up to date now rather than with the next display refresh.
    void refreshDisplay() { display_.refreshNow(); }
    TWTableView* tableView() const { return tableView_fileList; }
    HeaderMenu* headerMenu() const { return headerMenu_; }
    // A click on a column's header: sorts by it, reversing the order if it was the sort's.
    void sortByColumn(int section);
    FileTableModel* tableModel() const { return model_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWidgets();
    void buildMenus();
    void bindAlgorithmSetting();
    // Recalculate Selected and Recalculate Failed and Errors, enabled when they have rows to
    // check again; as the Edit menu opens.
    void buildFileMenu();
    void buildEditMenu();
    void buildViewMenu();
    void buildHelpMenu();
    void addUndoEntries(QMenu* edit);
    // The setting of Edit > Ask Before Quitting with Unsaved Checksums, on at first.
    static constexpr const char* kAskBeforeQuittingSetting =
        "ask_before_quitting_with_unsaved_checksums";
    // Undo and Redo as the controller can take them, named after the step.
    void showUndoState();
    void enableRecalculateEntries();
    QLabel* counter(const char* objectName, const QString& caption, QLayout* row);
    // Runs one of the controller's commands; nothing before the controller is connected.
    void run(void (TWTallwick::*operation)());

    TWTallwick* controller_ = nullptr;
    std::unique_ptr<TWAboutWindow> aboutWindow_;
    ShortcutsWindow* shortcutsWindow_ = nullptr;  // made when first asked for; a child
    QtSheets sheets_{this};
    DisplayRefresh display_{this};

    TWToolbar* toolbar_ = nullptr;
    QWidget* view_checksum = nullptr;  // holds the algorithm pop-up; shown by the toolbar
    QComboBox* popUpButton_checksum = nullptr;
    QProgressBar* progressBar_progress = nullptr;
    QLabel* textField_status = nullptr;
    QLabel* textField_jobProgress = nullptr;
    QLabel* textField_fileCount = nullptr;
    QLabel* textField_computedCount = nullptr;
    QLabel* textField_verifiedCount = nullptr;
    QLabel* textField_failedCount = nullptr;
    QLabel* textField_errorCount = nullptr;
    TWTableView* tableView_fileList = nullptr;
    FileTableModel* model_ = nullptr;
    ColumnWidths* columnWidths_ = nullptr;  // owned by the table
    HeaderMenu* headerMenu_ = nullptr;      // owned by the table
    TableMenu* tableMenu_ = nullptr;        // owned by the table
    bool paintingWarmedUp_ = false;
    bool quitAnswered_ = false;           // the user said to quit with unsaved results
    RecentLists* recentLists_ = nullptr;  // File > Open Recent

    QAction* action_add = nullptr;
    QAction* action_undo = nullptr;
    QAction* action_redo = nullptr;
    QAction* action_remove = nullptr;
    QAction* action_recalculate = nullptr;
    QAction* action_recalculateSelected = nullptr;
    QAction* action_recalculateFailed = nullptr;
    QAction* action_compareWithClipboard = nullptr;
    QAction* action_verifyAgainstChecksum = nullptr;
    QAction* action_save = nullptr;
    QAction* action_verifyWithListBeside = nullptr;  // the setting, a check box
    QAction* action_exportReport = nullptr;          // enabled as the File menu opens, for a list
    QAction* action_stop = nullptr;
    QAction* action_print = nullptr;
    QAction* action_showToolbar = nullptr;
    QAction* action_customizeToolbar = nullptr;

    std::unique_ptr<QPrinter> printer_;
    QPointer<QPrintDialog> printDialog_;
    QPointer<TWVerifyDialog> verifyDialog_;
    QPrinter* nextPrinter_ = nullptr;

    // Recalculate, Remove, Save and Stop as the controller enables them: the menu entries.
    std::unique_ptr<MenuCommand> recalculateOutlet_, removeOutlet_, saveOutlet_, stopOutlet_;
    std::unique_ptr<ComboPopUp> popUpOutlet_;
    std::unique_ptr<ScaledProgress> progressOutlet_;
    std::unique_ptr<LabelField> statusOutlet_, jobProgressOutlet_, fileCountOutlet_,
        computedOutlet_, verifiedOutlet_, failedOutlet_, errorOutlet_;
    std::unique_ptr<QtTable> tableOutlet_;
};
