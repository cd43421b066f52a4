#pragma once

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <memory>

#include "controller/outlets.h"
#include "ui/display_refresh.h"
#include "ui/file_table_model.h"
#include "ui/qt_outlets.h"
#include "ui/qt_sheets.h"
#include "ui/qt_table.h"
#include "ui/tw_table_view.h"

class TWTallwick;

// The main window: commands in a row of buttons and in the menus, the file table, the
// progress display and the four counters. It owns every widget and the outlets over them;
// the controller reaches it only through those.
class TWMainWindow : public QMainWindow, public WindowSetup {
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
    void registerForDraggedTypes() override;
    void showMainWindow() override;

    QtSheets& sheets() { return sheets_; }
    // Brings every control up to date now rather than with the next display refresh.
    void refreshDisplay() { display_.refreshNow(); }
    TWTableView* tableView() const { return tableView_fileList; }
    FileTableModel* tableModel() const { return model_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWidgets();
    void buildMenus();
    void bindAlgorithmSetting();
    QPushButton* commandButton(const char* objectName, const QString& title, const char* image,
                               const QString& tip);
    QLabel* counter(const char* objectName, const QString& caption, QLayout* row);

    TWTallwick* controller_ = nullptr;
    QtSheets sheets_{this};
    DisplayRefresh display_{this};

    QPushButton* button_add = nullptr;
    QPushButton* button_remove = nullptr;
    QPushButton* button_recalculate = nullptr;
    QPushButton* button_save = nullptr;
    QPushButton* button_stop = nullptr;
    QComboBox* popUpButton_checksum = nullptr;
    QProgressBar* progressBar_progress = nullptr;
    QLabel* textField_status = nullptr;
    QLabel* textField_fileCount = nullptr;
    QLabel* textField_verifiedCount = nullptr;
    QLabel* textField_failedCount = nullptr;
    QLabel* textField_errorCount = nullptr;
    TWTableView* tableView_fileList = nullptr;
    FileTableModel* model_ = nullptr;

    QAction* action_add = nullptr;
    QAction* action_remove = nullptr;
    QAction* action_recalculate = nullptr;
    QAction* action_save = nullptr;
    QAction* action_stop = nullptr;

    std::unique_ptr<CommandControl> recalculateOutlet_, removeOutlet_, saveOutlet_, stopOutlet_;
    std::unique_ptr<ComboPopUp> popUpOutlet_;
    std::unique_ptr<ScaledProgress> progressOutlet_;
    std::unique_ptr<LabelField> statusOutlet_, fileCountOutlet_, verifiedOutlet_, failedOutlet_,
        errorOutlet_;
    std::unique_ptr<QtTable> tableOutlet_;
};
