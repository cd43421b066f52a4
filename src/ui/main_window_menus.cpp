// The main window's menu bar: File, Edit, View and Help, and the state of their entries.
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenuBar>
#include <QSettings>

#include "controller/tallwick.h"
#include "ui/about_window.h"
#include "ui/file_table_model.h"
#include "ui/header_menu.h"
#include "ui/icons.h"
#include "ui/main_window.h"
#include "ui/manual.h"
#include "ui/recent_lists.h"
#include "ui/shortcuts_window.h"
#include "ui/table_menu.h"

namespace {

constexpr const char* kListBesideSetting = "verify_with_list_beside_file";

// A check box of `menu` that keeps `setting` (on at first) and tells `changed` of each change.
QAction* settingToggle(QMenu* menu, const QString& title, const char* objectName,
                       const char* setting, const std::function<void(bool)>& changed = {}) {
    QAction* toggle = menu->addAction(title);
    toggle->setObjectName(QString::fromLatin1(objectName));
    toggle->setCheckable(true);
    toggle->setChecked(QSettings().value(setting, true).toBool());
    // Connected only after setChecked, so restoring the stored value neither writes it back nor
    // calls `changed`; a caller that needs the starting state must read it from the returned
    // action. The lambda keeps `setting` as a bare pointer, so the key has to be a string that
    // outlives the menu, such as a literal.
    QObject::connect(toggle, &QAction::toggled, menu, [setting, changed](bool on) {
        QSettings().setValue(setting, on);
        if (changed) {
            changed(on);
        }
    });
    return toggle;
}

}  // namespace

// The table view, its model and headerMenu_ must exist before this runs, since the builders
// connect to them or take a menu from them. The order of the calls is the order of the menus in
// the bar.
void TWMainWindow::buildMenus() {
    buildFileMenu();
    buildEditMenu();
    buildViewMenu();
    // The pairs copy the action pointers as they are now, so the three builders above must have
    // run: a pointer still null would be dereferenced in the loop. Undo, Redo, the check boxes of
    // Edit and the named entries of Help get their names where they are made.
    for (auto [action, name] : {std::pair{action_add, "action_add"},
                                {action_remove, "action_remove"},
                                {action_recalculate, "action_recalculate"},
                                {action_recalculateSelected, "action_editRecalculateSelected"},
                                {action_recalculateFailed, "action_recalculateFailed"},
                                {action_compareWithClipboard, "action_compareWithClipboard"},
                                {action_verifyAgainstChecksum, "action_verifyAgainstChecksum"},
                                {action_save, "action_save"},
                                {action_exportReport, "action_exportReport"},
                                {action_stop, "action_stop"},
                                {action_print, "action_print"},
                                {action_showToolbar, "action_showToolbar"},
                                {action_customizeToolbar, "action_customizeToolbar"}}) {
        action->setObjectName(QString::fromLatin1(name));
    }
    buildHelpMenu();
}

void TWMainWindow::buildFileMenu() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    // Worked out at each opening, so nothing here has to follow the records as they change. The
    // entry is greyed with no records, and also before connectController, when the null test keeps
    // controller_ from being used.
    connect(file, &QMenu::aboutToShow, this, [this] {
        action_exportReport->setEnabled(controller_ != nullptr && !controller_->records.empty());
    });
    action_add = file->addAction(iconNamed("edit_add"), tr("&Add Files or Folders…"));
    action_add->setShortcut(QKeySequence::Open);
    // A chosen list goes through addPaths as a list of one path. A choice made before the
    // controller is connected does nothing.
    recentLists_ =
        new RecentLists(file->addMenu(tr("Open &Recent")), [this](const std::string& path) {
            if (controller_ != nullptr) {
                controller_->addPaths({path});
            }
        });
    action_save = file->addAction(iconNamed("1downarrow"), tr("&Save Checksum List…"));
    action_save->setShortcut(QKeySequence::Save);
    action_exportReport = file->addAction(tr("&Export Report…"));
    file->addSeparator();
    action_print = file->addAction(tr("&Print…"));
    action_print->setShortcut(QKeySequence::Print);
    connect(action_print, &QAction::triggered, this, &TWMainWindow::printDocument);
    file->addSeparator();
    QAction* quit = file->addAction(tr("&Quit"));
    quit->setShortcut(QKeySequence::Quit);
    // Quit closes the window, so closeEvent runs just as it does for the window's own close
    // button.
    connect(quit, &QAction::triggered, this, &QWidget::close);
}

void TWMainWindow::buildEditMenu() {
    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    edit->setObjectName(QStringLiteral("menu_edit"));
    addUndoEntries(edit);
    edit->addSeparator();
    action_remove = edit->addAction(iconNamed("edit_remove"), tr("&Remove"));
    // Qt shows the first shortcut of the list in the menu, here Ctrl+Backspace; both keys trigger
    // the action.
    action_remove->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Backspace), QKeySequence(Qt::CTRL | Qt::Key_Delete)});
    QAction* selectAll = edit->addAction(tr("Select &All"));
    selectAll->setShortcut(QKeySequence::SelectAll);
    connect(selectAll, &QAction::triggered, tableView_fileList, &QAbstractItemView::selectAll);
    edit->addSeparator();
    action_recalculate = edit->addAction(iconNamed("reload"), tr("Re&calculate"));
    action_recalculate->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_R), QKeySequence::Refresh});
    action_recalculate->setStatusTip(
        tr("Checksum every file afresh, forgetting the lists' checksums (Recalculate Failed and "
           "Errors checks against the lists)"));
    action_recalculateSelected = edit->addAction(tr("Recalculate &Selected"));
    action_recalculateFailed = edit->addAction(tr("Recalculate &Failed and Errors"));
    // Both entries depend on state that changes while the menu is closed, the selection and the
    // failed rows, so they are brought up to date on opening. Neither gets a shortcut here that
    // could run it between openings.
    connect(edit, &QMenu::aboutToShow, this, &TWMainWindow::enableRecalculateEntries);
    action_compareWithClipboard = edit->addAction(tr("Co&mpare with Clipboard"));
    action_compareWithClipboard->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    action_verifyAgainstChecksum = edit->addAction(tr("&Verify Against a Checksum…"));
    action_stop = edit->addAction(iconNamed("stop"), tr("S&top"));
    // With Qt's default shortcut context, Escape works wherever the focus is in this window, but
    // only while Stop is enabled.
    action_stop->setShortcut(QKeySequence(Qt::Key_Escape));
    edit->addSeparator();
    // The callback hears of changes only, not of the restored value. A change made before the
    // controller is connected is still saved but does not reach verifyWithListBesideFile from
    // here; the action's checked state holds it.
    action_verifyWithListBeside =
        settingToggle(edit, tr("Check Files Against a &List Beside Them"),
                      "action_verifyWithListBeside", kListBesideSetting, [this](bool on) {
                          if (controller_ != nullptr) {
                              controller_->verifyWithListBesideFile = on;
                          }
                      });
    // This toggle and the next pass no callback: a change goes no further than QSettings, so
    // whatever obeys them has to read the setting.
    settingToggle(edit, tr("Ask Before &Quitting with Unsaved Checksums"),
                  "action_askBeforeQuitting", kAskBeforeQuittingSetting);
    settingToggle(edit, tr("Copy Checksums in Lo&wer Case"), "action_copyLowerCase",
                  kCopyLowerCaseSetting);
}

void TWMainWindow::addUndoEntries(QMenu* edit) {
    action_undo = edit->addAction(tr("&Undo"));
    action_undo->setObjectName(QStringLiteral("action_undo"));
    action_undo->setShortcut(QKeySequence::Undo);
    action_redo = edit->addAction(tr("Re&do"));
    action_redo->setObjectName(QStringLiteral("action_redo"));
    // The desktop's Redo, and Ctrl+Shift+Z wherever that is another.
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    if (!redoKeys.contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z))) {
        // Appended last, so the desktop's own key stays the one the menu shows: bindings of just
        // Ctrl+Y become Ctrl+Y, Ctrl+Shift+Z. The test above keeps the same key from being listed
        // twice.
        redoKeys.append(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    }
    action_redo->setShortcuts(redoKeys);
    connect(edit, &QMenu::aboutToShow, this, &TWMainWindow::showUndoState);
    // Refreshing on opening alone would not do: a disabled action ignores its shortcut, so Undo
    // and Redo must be enabled in time for their keys even if the menu is never opened.
    connect(model_, &FileTableModel::countsChanged, this, &TWMainWindow::showUndoState);
    // Sets the first state; while no controller is connected, both entries are greyed and carry
    // their plain names.
    showUndoState();
}

void TWMainWindow::buildViewMenu() {
    // The toolbar's entries wait for the toolbar, which start-up makes.
    QMenu* view = menuBar()->addMenu(tr("&View"));
    action_showToolbar = view->addAction(tr("Show &Toolbar"));
    action_showToolbar->setCheckable(true);
    action_showToolbar->setEnabled(false);
    action_customizeToolbar = view->addAction(tr("&Customize Toolbar…"));
    action_customizeToolbar->setEnabled(false);
    view->addSeparator();
    // addMenu does not take ownership of a ready-made menu, so View only borrows the one
    // headerMenu_ hands out.
    view->addMenu(headerMenu_->menu());
}

void TWMainWindow::buildHelpMenu() {
    QMenu* help = menuBar()->addMenu(tr("&Help"));
    QAction* manual = help->addAction(tr("Tallwick &Manual"));
    manual->setObjectName(QStringLiteral("action_manual"));
    manual->setShortcut(QKeySequence::HelpContents);
    connect(manual, &QAction::triggered, this,
            [this] { openManual(this, QCoreApplication::applicationDirPath()); });
    QAction* keys = help->addAction(tr("&Keyboard Shortcuts"));
    keys->setObjectName(QStringLiteral("action_keyboardShortcuts"));
    connect(keys, &QAction::triggered, this, [this] {
        if (shortcutsWindow_ == nullptr) {
            shortcutsWindow_ = new ShortcutsWindow(this);
        }
        shortcutsWindow_->showShortcuts();
    });
    help->addSeparator();
    QAction* about = help->addAction(tr("&About Tallwick"));
    about->setObjectName(QStringLiteral("action_about"));
    connect(about, &QAction::triggered, this, [this] {
        // A window of its own, not a child: its license sheet must not block this one.
        if (!aboutWindow_) {
            // With no parent to delete it, the window is held by aboutWindow_ and goes when this
            // one does. Later requests show the same window again.
            aboutWindow_ = std::make_unique<TWAboutWindow>();
        }
        aboutWindow_->showAbout();
    });
}

void TWMainWindow::showUndoState() {
    const bool canUndo = controller_ != nullptr && controller_->canUndo();
    const bool canRedo = controller_ != nullptr && controller_->canRedo();
    action_undo->setEnabled(canUndo);
    action_redo->setEnabled(canRedo);
    // The title is asked for only when there is a step to undo, which also implies a controller.
    // It is looked up for translation at run time in this class's context, and tr gives it back
    // unchanged when there is no entry for it. Without a step the plain name returns, so no old
    // title lingers.
    action_undo->setText(canUndo ? tr("&Undo %1").arg(tr(controller_->undoTitle().c_str()))
                                 : tr("&Undo"));
    action_redo->setText(canRedo ? tr("Re&do %1").arg(tr(controller_->redoTitle().c_str()))
                                 : tr("Re&do"));
}

void TWMainWindow::enableRecalculateEntries() {
    // A view without a model has no selection model, hence the null test before hasSelection.
    const bool selected = tableView_fileList->selectionModel() != nullptr &&
                          tableView_fileList->selectionModel()->hasSelection();
    action_recalculateSelected->setEnabled(controller_ != nullptr && selected);
    action_recalculateFailed->setEnabled(controller_ != nullptr &&
                                         !controller_->failedAndErrorRows().empty());
}
