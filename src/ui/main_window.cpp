/*
 * Builds the main window around the file table and joins its widgets to a TWTallwick controller.
 * The constructor creates the widgets, then the menus, then applies the stored algorithm; after
 * that outlets() wraps widgets and actions in adapters for the controller to write to, and
 * connectController() sends menu commands, header clicks and drops the other way. The adapters
 * share display_, so printing and showing the window first call refreshNow() to bring the widgets
 * up to date. The window also acts as the toolbar's delegate, making its items from identifiers.
 * Closing may be put off while the controller asks about unsaved results.
 */
#include "ui/main_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLocale>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "controller/tallwick.h"
#include "platform/path_text.h"
#include "ui/cell_style.h"
#include "ui/column_widths.h"
#include "ui/eliding_label.h"
#include "ui/file_list_print.h"
#include "ui/filter_bar.h"
#include "ui/header_menu.h"
#include "ui/icons.h"
#include "ui/manual.h"
#include "ui/paint_warm_up.h"
#include "ui/recent_lists.h"
#include "ui/screen_fit.h"
#include "ui/shortcuts_window.h"
#include "ui/table_menu.h"
#include "ui/verify_dialog.h"

namespace {

// Keys in QSettings. Renaming one makes existing settings unreadable, so the window would start
// again with CRC32 or with 820 by 520.
constexpr const char* kAlgorithmSetting = "checksum_algorithm";
constexpr const char* kSizeSetting = "window/size";

// Identifiers are compared as exact text in itemForItemIdentifier() and are not translated. One
// that is listed for the toolbar but has no match there gets no item from the window.
constexpr const char* kToolbarIdentifier = "Tallwick Toolbar Identifier";
constexpr const char* kAddItem = "Add Toolbar Identifier";
constexpr const char* kRemoveItem = "Remove Toolbar Identifier";
constexpr const char* kRecalculateItem = "Recalculate Toolbar Identifier";
constexpr const char* kStopItem = "Stop Toolbar Identifier";
constexpr const char* kSaveItem = "Save Toolbar Identifier";
constexpr const char* kChecksumItem = "Checksum Toolbar Identifier";
constexpr const char* kCompareItem = "Compare with Clipboard Toolbar Identifier";
constexpr const char* kVerifyItem = "Verify Against a Checksum Toolbar Identifier";
constexpr const char* kExportReportItem = "Export Report Toolbar Identifier";
// The Checksum item keeps this width whatever the window's.
constexpr int kChecksumItemWidth = 106;

// The toolbar's command items, in the order an identifier is matched against them. An item
// runs the controller's `action`, or the window's `windowAction` for a command that needs
// the window first (the clipboard, a dialog of its own).
struct CommandItem {
    // The text this row is matched by; the first row with an equal identifier wins.
    const char* identifier;
    // Label and tooltip are held untranslated and go through tr() when an item is made.
    const char* label;
    const char* toolTip;
    const char* image;
    // Null in the rows that set windowAction.
    void (TWTallwick::*action)();
    const char* buttonName;
    // Tested first when an item is made: if it is set, `action` is not looked at. Rows that leave
    // it out get null and go through run().
    void (TWMainWindow::*windowAction)() = nullptr;
};

// QT_TRANSLATE_NOOP only marks the texts for the translation tools, under the context that tr()
// uses in TWMainWindow. The table is built before any translator can be installed, so translating
// here would fix the texts in the source language.
const CommandItem kCommandItems[] = {
    {kAddItem, QT_TRANSLATE_NOOP("TWMainWindow", "Add"),
     QT_TRANSLATE_NOOP("TWMainWindow", "Add a file or the contents of a folder"), "edit_add.png",
     &TWTallwick::addClicked, "button_add"},
    {kRemoveItem, QT_TRANSLATE_NOOP("TWMainWindow", "Remove"),
     QT_TRANSLATE_NOOP("TWMainWindow",
                       "Remove selected items or prompt to remove all items if none are selected"),
     "edit_remove.png", &TWTallwick::removeClicked, "button_remove"},
    {kRecalculateItem, QT_TRANSLATE_NOOP("TWMainWindow", "Recalculate"),
     QT_TRANSLATE_NOOP("TWMainWindow",
                       "Checksum every file afresh, forgetting the lists' checksums (Recalculate "
                       "Failed and Errors checks against the lists)"),
     "reload.png", &TWTallwick::recalculateClicked, "button_recalculate"},
    {kStopItem, QT_TRANSLATE_NOOP("TWMainWindow", "Stop"),
     QT_TRANSLATE_NOOP("TWMainWindow", "Stop calculating checksums"), "stop.png",
     &TWTallwick::stopClicked, "button_stop"},
    {kSaveItem, QT_TRANSLATE_NOOP("TWMainWindow", "Save"),
     QT_TRANSLATE_NOOP("TWMainWindow", "Save current state"), "1downarrow.png",
     &TWTallwick::saveClicked, "button_save"},
    {kCompareItem, QT_TRANSLATE_NOOP("TWMainWindow", "Compare"),
     QT_TRANSLATE_NOOP("TWMainWindow",
                       "Compare the selected file with the checksum on the clipboard"),
     "compare_clipboard.png", nullptr, "button_compareWithClipboard",
     &TWMainWindow::compareWithClipboard},
    {kVerifyItem, QT_TRANSLATE_NOOP("TWMainWindow", "Verify"),
     QT_TRANSLATE_NOOP("TWMainWindow", "Verify a file against a checksum you type or paste"),
     "verify_checksum.png", nullptr, "button_verifyAgainstChecksum",
     &TWMainWindow::openVerifyDialog},
    {kExportReportItem, QT_TRANSLATE_NOOP("TWMainWindow", "Export Report"),
     QT_TRANSLATE_NOOP("TWMainWindow", "Export the list as a CSV report"), "export_report.png",
     &TWTallwick::exportReportClicked, "button_exportReport"},
};

// The file table's cells, without the frame of the current cell: the table frames the whole
// current row instead.
class RowCellDelegate : public CellDelegate {
public:
    using CellDelegate::CellDelegate;
    // The option is const, so the focus flag is cleared in a copy; the other state flags, such as
    // selected and enabled, reach CellDelegate as they were.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem cell = option;
        cell.state &= ~QStyle::State_HasFocus;
        CellDelegate::paint(painter, cell, index);
    }
};

// The status column: the image alone, centred in the cell.
class StatusDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Paints in two steps: the style draws the cell with neither icon nor text, which leaves its
    // background and selection, and the icon is then painted over it. Left to the style, the icon
    // would stand where item icons normally go, not in the centre.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem background = option;
        // Fills the option from the model, icon and text included, so the clearing below has to
        // come after it.
        initStyleOption(&background, index);
        background.icon = QIcon();
        background.text.clear();
        background.state &= ~QStyle::State_HasFocus;  // the table frames the whole current row
        const QWidget* widget = option.widget;
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
        // A row without a decoration gives a null icon, which paints nothing and leaves the
        // background alone.
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        // Two pixels stay free above and below, up to a side of 20: a row 22 high gets an 18-pixel
        // icon, a row 30 high gets 20 rather than 26.
        const int side = std::min(option.rect.height() - 4, 20);
        QRect place(0, 0, side, side);
        place.moveCenter(option.rect.center());
        icon.paint(painter, place, Qt::AlignCenter,
                   option.state & QStyle::State_Enabled ? QIcon::Normal : QIcon::Disabled);
    }
};

}  // namespace

// A command whose enabled state the controller sets. It drives the menu entry alone: the
// toolbar's items stay enabled, and each command copes with being run at any time.
class MenuCommand : public Control, public Refreshable {
public:
    // Takes over the action's present state, so isEnabled() is right even before the controller
    // has set anything.
    MenuCommand(DisplayRefresh& display, QAction* action)
        : display_(display), action_(action), enabled_(action->isEnabled()) {}
    // schedule() hands display_ the address of this object, so the object must be withdrawn before
    // it goes, or a pending refresh could reach a destroyed command.
    ~MenuCommand() override { display_.forget(this); }
    // display_ knows a command by its address, and a copy would be a second, unregistered object
    // driving the same action.
    MenuCommand(const MenuCommand&) = delete;
    MenuCommand& operator=(const MenuCommand&) = delete;

    // Records the state and asks for a refresh; the action itself changes in refresh().
    // isEnabled() gives the new value at once, and of several changes made before a refresh only
    // the last reaches the menu.
    void setEnabled(bool enabled) override {
        enabled_ = enabled;
        display_.schedule(this);
    }
    bool isEnabled() const override { return enabled_; }
    void setHidden(bool hidden) override {
        hidden_ = hidden;
        display_.schedule(this);
    }
    bool isHidden() const override { return hidden_; }
    // Applies both recorded states together, whichever of them changed.
    void refresh() override {
        if (action_) {
            action_->setEnabled(enabled_);
            action_->setVisible(!hidden_);
        }
    }

private:
    DisplayRefresh& display_;
    // The command does not own the action. The pointer turns null when the action is deleted, and
    // refresh() then does nothing.
    QPointer<QAction> action_;
    bool enabled_;
    bool hidden_ = false;
};

TWMainWindow::TWMainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("window_main"));
    setWindowTitle(QStringLiteral("Tallwick"));
    setWindowIcon(iconNamed("tallwick"));
    // Must come before bindAlgorithmSetting(), which searches the pop-up created here.
    buildWidgets();
    buildMenus();
    bindAlgorithmSetting();
}

// Left to the base class, the toolbar would be deleted among the other children, after this
// class's own members are gone. toolbar_ is null if setup_toolbar() never ran, and deleting null
// does nothing.
TWMainWindow::~TWMainWindow() {
    // The toolbar goes first, handing the algorithm pop-up back to the window that owns it.
    delete toolbar_;
}

// Adds a caption and a number to `row` and returns the number's label, the part that changes
// later. The labels have no parent until the row joins a layout that belongs to a widget.
QLabel* TWMainWindow::counter(const char* objectName, const QString& caption, QLayout* row) {
    auto* title = new QLabel(caption + QLatin1Char(':'));
    auto* value = new QLabel(QStringLiteral("0"));
    value->setObjectName(QString::fromLatin1(objectName));
    // Caption and number are spoken together, as in "Files 0". outlets() passes the same caption
    // to the LabelField for this label, so the two texts have to be kept alike.
    value->setAccessibleName(caption + QStringLiteral(" 0"));
    // Room for five digits before the row grows: five counters stand in a narrow window.
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("00000")));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    title->setBuddy(value);
    row->addWidget(title);
    row->addWidget(value);
    return value;
}

// Most widgets start without a parent: adding them to the central widget's layouts gives them one,
// and setCentralWidget() then hands the whole tree to the window. Widgets that stand outside those
// layouts need the window as parent from the start.
void TWMainWindow::buildWidgets() {
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);

    // The algorithm pop-up stands in the toolbar's Checksum item; until the toolbar takes
    // it, and whenever the user leaves that item out, it waits here, hidden.
    view_checksum = new QWidget(this);
    view_checksum->setObjectName(QStringLiteral("view_checksum"));
    auto* checksumLayout = new QHBoxLayout(view_checksum);
    checksumLayout->setContentsMargins(0, 0, 0, 0);
    popUpButton_checksum = new QComboBox;
    popUpButton_checksum->setObjectName(QStringLiteral("popUpButton_checksum"));
    // These texts are also the values bindAlgorithmSetting() stores and looks up. They are
    // therefore not translated, and renaming one would turn a stored choice of it into CRC32.
    popUpButton_checksum->addItems({QStringLiteral("CRC32"), QStringLiteral("MD5"),
                                    QStringLiteral("SHA1"), QStringLiteral("SHA256"),
                                    QStringLiteral("SHA512")});
    popUpButton_checksum->setToolTip(tr("Checksum algorithm to use"));
    popUpButton_checksum->setAccessibleName(tr("Checksum algorithm"));
    popUpButton_checksum->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    checksumLayout->addWidget(popUpButton_checksum);
    // No layout of the window sizes this widget while it waits, so it is sized by hand.
    // itemForItemIdentifier() later reads its height for the toolbar item's limits.
    view_checksum->resize(kChecksumItemWidth, view_checksum->sizeHint().height());
    view_checksum->hide();

    model_ = new FileTableModel(this);
    tableView_fileList = new TWTableView;
    tableView_fileList->setObjectName(QStringLiteral("tableView_fileList"));
    tableView_fileList->setAccessibleName(tr("Files"));
    tableView_fileList->setPlaceholderText(tr("Drop files or folders here, or click Add"));
    tableView_fileList->setModel(model_);
    // A view does not take ownership of its delegate, so the table is made its parent.
    // installStatusCell() later overrides this delegate for column 0.
    tableView_fileList->setItemDelegate(new RowCellDelegate(tableView_fileList));
    tableView_fileList->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView_fileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tableView_fileList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control; the arrows move within it.
    tableView_fileList->setTabKeyNavigation(false);
    tableView_fileList->setAlternatingRowColors(true);
    tableView_fileList->setShowGrid(false);
    tableView_fileList->setWordWrap(false);
    // Cut in the middle, a long text still shows its beginning and its end, which for a checksum
    // are the parts the eye compares.
    tableView_fileList->setTextElideMode(Qt::ElideMiddle);
    tableView_fileList->verticalHeader()->hide();
    tableView_fileList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = tableView_fileList->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    // Checksums as wide as their values while there is room, in the user's widths once set;
    // longer ones are elided in the middle and shown whole in their tooltips.
    columnWidths_ = new ColumnWidths(tableView_fileList);
    headerMenu_ = new HeaderMenu(tableView_fileList, columnWidths_);
    tableMenu_ = new TableMenu(tableView_fileList);
    // Above the table, and before it in the Tab order.
    layout->addWidget(new FilterBar(tableView_fileList, model_));
    layout->addWidget(tableView_fileList, 1);

    auto* progress = new QHBoxLayout;
    textField_status = new ElidingLabel;
    textField_status->setObjectName(QStringLiteral("textField_status"));
    textField_status->setHidden(true);
    // How far the whole job has come: files and bytes done, and the time left.
    auto* jobLine = new ElidingLabel;
    textField_jobProgress = jobLine;
    textField_jobProgress->setObjectName(QStringLiteral("textField_jobProgress"));
    textField_jobProgress->setAccessibleName(tr("Overall progress"));
    // Narrow, the line drops the speed, then the bytes, then the time left, before it cuts.
    jobLine->setDroppableParts(QStringLiteral(", "), {QStringLiteral("/s"), QStringLiteral(" of "),
                                                      QStringLiteral("left")});
    textField_jobProgress->setHidden(true);
    progressBar_progress = new QProgressBar;
    progressBar_progress->setObjectName(QStringLiteral("progressBar_progress"));
    progressBar_progress->setAccessibleName(tr("Progress of the current file"));
    progressBar_progress->setHidden(true);
    // The row keeps its place while hidden, so the table does not jump as work comes and goes.
    for (QWidget* shown : std::initializer_list<QWidget*>{textField_status, textField_jobProgress,
                                                          progressBar_progress}) {
        // The policy is read, changed and set back because sizePolicy() returns a copy; the
        // widget's other policy settings are kept.
        QSizePolicy policy = shown->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        shown->setSizePolicy(policy);
    }
    // The file at work and its bar, then the whole job's line; the name has the most room.
    progress->addWidget(textField_status, 3);
    progress->addWidget(progressBar_progress, 1);
    progress->addWidget(textField_jobProgress, 2);
    layout->addLayout(progress);

    auto* counters = new QHBoxLayout;
    textField_fileCount = counter("textField_fileCount", tr("Files"), counters);
    counters->addSpacing(12);
    textField_computedCount = counter("textField_computedCount", tr("Computed"), counters);
    counters->addSpacing(12);
    textField_verifiedCount = counter("textField_verifiedCount", tr("Verified"), counters);
    counters->addSpacing(12);
    textField_failedCount = counter("textField_failedCount", tr("Failed"), counters);
    counters->addSpacing(12);
    textField_errorCount = counter("textField_errorCount", tr("Errors"), counters);
    // Takes up the spare width, so the counters stay together at the start of the row.
    counters->addStretch();
    layout->addLayout(counters);

    setCentralWidget(central);
    // setTabOrder() needs both widgets in the same window, so it has to follow setCentralWidget().
    setTabOrder(popUpButton_checksum, tableView_fileList);
}

// Selects the stored algorithm, then keeps the setting in step with the pop-up.
void TWMainWindow::bindAlgorithmSetting() {
    QSettings settings;
    const QString stored = settings.value(kAlgorithmSetting, QStringLiteral("CRC32")).toString();
    // The match is exact and case-sensitive. "SHA256" gives index 3; an unknown text gives -1,
    // which becomes 0, CRC32.
    const int index = popUpButton_checksum->findText(stored);
    popUpButton_checksum->setCurrentIndex(index < 0 ? 0 : index);
    // Connected after the stored choice is applied, so loading it writes nothing back; an unknown
    // stored text stays in the settings until the selection changes.
    connect(popUpButton_checksum, &QComboBox::currentTextChanged, this,
            [](const QString& title) { QSettings().setValue(kAlgorithmSetting, title); });
}

// Creates the adapters and returns plain pointers to them; the window keeps ownership, so the
// pointers are good only while it lives. Call it once: a second call replaces the adapters and
// leaves earlier pointers dangling. It has to run before a header click can reach sortByColumn(),
// which uses tableOutlet_.
Outlets TWMainWindow::outlets() {
    recalculateOutlet_ = std::make_unique<MenuCommand>(display_, action_recalculate);
    removeOutlet_ = std::make_unique<MenuCommand>(display_, action_remove);
    saveOutlet_ = std::make_unique<MenuCommand>(display_, action_save);
    stopOutlet_ = std::make_unique<MenuCommand>(display_, action_stop);
    popUpOutlet_ = std::make_unique<ComboPopUp>(display_, popUpButton_checksum);
    progressOutlet_ = std::make_unique<ScaledProgress>(display_, progressBar_progress);
    statusOutlet_ = std::make_unique<LabelField>(display_, textField_status);
    jobProgressOutlet_ =
        std::make_unique<LabelField>(display_, textField_jobProgress, tr("Overall progress"),
                                     LabelField::Spoken::textAsDescription);
    fileCountOutlet_ = std::make_unique<LabelField>(display_, textField_fileCount, tr("Files"));
    computedOutlet_ =
        std::make_unique<LabelField>(display_, textField_computedCount, tr("Computed"));
    verifiedOutlet_ =
        std::make_unique<LabelField>(display_, textField_verifiedCount, tr("Verified"));
    failedOutlet_ = std::make_unique<LabelField>(display_, textField_failedCount, tr("Failed"));
    errorOutlet_ = std::make_unique<LabelField>(display_, textField_errorCount, tr("Errors"));
    tableOutlet_ = std::make_unique<QtTable>(display_, tableView_fileList, model_);

    Outlets o;
    o.button_recalculate = recalculateOutlet_.get();
    o.button_remove = removeOutlet_.get();
    o.button_save = saveOutlet_.get();
    o.button_stop = stopOutlet_.get();
    o.popUpButton_checksum = popUpOutlet_.get();
    o.progressBar_progress = progressOutlet_.get();
    o.textField_computedCount = computedOutlet_.get();
    o.textField_errorCount = errorOutlet_.get();
    o.textField_failedCount = failedOutlet_.get();
    o.textField_fileCount = fileCountOutlet_.get();
    o.textField_status = statusOutlet_.get();
    o.textField_jobProgress = jobProgressOutlet_.get();
    o.textField_verifiedCount = verifiedOutlet_.get();
    o.tableView_fileList = tableOutlet_.get();
    // The window hands itself over as an outlet, for calls such as showProgressInTitle().
    o.window_main = this;
    o.sheets = &sheets_;
    return o;
}

// Menu commands and the toolbar's controller commands both come through here. Without a controller
// they do nothing.
void TWMainWindow::run(void (TWTallwick::*operation)()) {
    // std::invoke rather than (controller_->*operation)(): g++ 12's vptr check
    // (-fsanitize=vptr, part of "undefined") miscompiles that form in a lambda that
    // captured `this`, calling with a register that holds no object.
    if (controller_ != nullptr) {
        std::invoke(operation, controller_);
    }
}

// Points the model, the table menu and the window's actions at `controller`, which the window does
// not own. Call it once: another call would connect the actions a second time, and one click would
// run its command twice.
void TWMainWindow::connectController(TWTallwick* controller) {
    controller_ = controller;
    model_->setController(controller);
    tableMenu_->setController(controller);
    // The controller starts out agreeing with the check mark already shown in the menu.
    controller->verifyWithListBesideFile = action_verifyWithListBeside->isChecked();
    controller->onListUsed = [this](const std::string& path) { recentLists_->add(path); };
    // Connects an action to a controller operation. The inner lambda copies `operation`, since the
    // parameter is gone by the time the action is triggered, and run() looks up controller_ only
    // then.
    auto command = [this](QAction* action, void (TWTallwick::*operation)()) {
        connect(action, &QAction::triggered, this, [this, operation] { run(operation); });
    };
    command(action_add, &TWTallwick::addClicked);
    command(action_remove, &TWTallwick::removeClicked);
    command(action_undo, &TWTallwick::undoClicked);
    command(action_redo, &TWTallwick::redoClicked);
    command(action_recalculate, &TWTallwick::recalculateClicked);
    command(action_recalculateSelected, &TWTallwick::recalculateSelectedRecords);
    command(action_recalculateFailed, &TWTallwick::recalculateFailedAndErrors);
    command(action_save, &TWTallwick::saveClicked);
    command(action_exportReport, &TWTallwick::exportReportClicked);
    command(action_stop, &TWTallwick::stopClicked);
    connect(action_compareWithClipboard, &QAction::triggered, this,
            &TWMainWindow::compareWithClipboard);
    connect(action_verifyAgainstChecksum, &QAction::triggered, this,
            &TWMainWindow::openVerifyDialog);
    connect(tableView_fileList->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TWMainWindow::sortByColumn);
    // Installed only here, once controller_ is set, which is why the handler uses it without a
    // null check.
    tableView_fileList->onDrop = [this](std::vector<std::string> paths) {
        controller_->acceptDrop(paths);
    };
}

// Sorts by the clicked column, either through the controller's own column handling or with an
// order supplied by the model. `section` is the header's logical index, so it picks the right key
// even after the user has moved columns.
void TWMainWindow::sortByColumn(int section) {
    const std::string& key = FileTableModel::columnKeys()[static_cast<std::size_t>(section)];
    if (columns::sortedByController(section)) {
        controller_->didClickTableColumn(key);
        return;
    }
    // The steps the controller takes for a column of its own, with the window's order.
    TableView& table = *tableOutlet_;
    // Only the clicked column may show a sort arrow. Its own arrow is left alone here because the
    // direction is worked out from it below.
    for (const std::string& other : table.columnIdentifiers()) {
        if (other != key) {
            table.setIndicatorInColumn(other, SortIndicator::none);
        }
    }
    table.setHighlightedColumn(key);
    // The arrow now shown decides the new direction: none or descending gives ascending, ascending
    // gives descending. A first click therefore sorts upwards and a second one reverses it. This
    // must be read before the arrow is set.
    const bool ascending = table.indicatorInColumn(key) != SortIndicator::ascending;
    table.setIndicatorInColumn(key,
                               ascending ? SortIndicator::ascending : SortIndicator::descending);
    // The controller passes in its records and the model returns their order for this column.
    // Column and direction are captured by value, so the function does not lean on this call's
    // local variables.
    controller_->sortRecords([this, section, ascending](const RecordList& records) {
        return model_->orderOf(records, section, ascending);
    });
}

// A clipboard without text gives an empty string, which is handed on like any other; judging the
// text is left to the controller.
void TWMainWindow::compareWithClipboard() {
    if (controller_ != nullptr) {
        controller_->compareWithClipboard(QApplication::clipboard()->text().toStdString());
    }
}

// Keeps to one verify dialog. If there is one already it is brought forward with the record it was
// opened for, even if the selection has changed since.
void TWMainWindow::openVerifyDialog() {
    if (controller_ == nullptr) {
        return;
    }
    if (verifyDialog_) {
        verifyDialog_->raise();
        verifyDialog_->activateWindow();
        return;
    }
    verifyDialog_ = new TWVerifyDialog(controller_, controller_->soleSelectedRecord(), this);
    // open() makes the dialog modal to this window and returns at once, so nothing after it may
    // count on an answer.
    verifyDialog_->open();
}

// Creates the toolbar on the first call and does nothing on later ones. The menus must exist by
// then, because the two toolbar actions are enabled and connected here.
void TWMainWindow::setup_toolbar() {
    if (toolbar_ != nullptr) {
        return;
    }
    toolbar_ = new TWToolbar(QString::fromLatin1(kToolbarIdentifier), this);
    toolbar_->setAllowsUserCustomization(true);
    toolbar_->setAutosavesConfiguration(true);
    // A display mode the user saved with the layout outranks this one.
    toolbar_->setDisplayMode(TWToolbar::DisplayMode::iconOnly);
    // From here on the toolbar can ask this window for its identifier lists and items.
    toolbar_->setDelegate(this);
    addToolBar(Qt::TopToolBarArea, toolbar_);

    connect(toolbar_, &TWToolbar::printRequested, this, &TWMainWindow::printDocument);
    action_showToolbar->setEnabled(true);
    // The check mark follows the toolbar's own state rather than assuming that it is shown.
    action_showToolbar->setChecked(toolbar_->isShownByUser());
    // triggered, unlike toggled, is not emitted by setChecked(), so setting the check mark from
    // code does not call back into the toolbar.
    connect(action_showToolbar, &QAction::triggered, toolbar_, &TWToolbar::setShownByUser);
    action_customizeToolbar->setEnabled(toolbar_->allowsUserCustomization());
    connect(action_customizeToolbar, &QAction::triggered, toolbar_,
            &TWToolbar::runCustomizationPalette);
}

// The starting layout, in order. Compare, Verify and Export Report are left out; they appear only
// among the allowed items.
QStringList TWMainWindow::toolbarDefaultItemIdentifiers(TWToolbar*) {
    return {QString::fromLatin1(kAddItem),         QString::fromLatin1(kRemoveItem),
            QString::fromLatin1(kRecalculateItem), TWToolbar::separatorItemIdentifier(),
            QString::fromLatin1(kChecksumItem),    TWToolbar::flexibleSpaceItemIdentifier(),
            QString::fromLatin1(kSaveItem),        QString::fromLatin1(kStopItem)};
}

// What the toolbar may hold, the default items included. A new command needs its identifier here
// as well as a row in kCommandItems.
QStringList TWMainWindow::toolbarAllowedItemIdentifiers(TWToolbar*) {
    return {QString::fromLatin1(kAddItem),
            QString::fromLatin1(kRecalculateItem),
            QString::fromLatin1(kStopItem),
            QString::fromLatin1(kSaveItem),
            QString::fromLatin1(kChecksumItem),
            TWToolbar::printItemIdentifier(),
            TWToolbar::customizeToolbarItemIdentifier(),
            TWToolbar::flexibleSpaceItemIdentifier(),
            TWToolbar::spaceItemIdentifier(),
            TWToolbar::separatorItemIdentifier(),
            QString::fromLatin1(kRemoveItem),
            QString::fromLatin1(kCompareItem),
            QString::fromLatin1(kVerifyItem),
            QString::fromLatin1(kExportReportItem)};
}

// Makes a new item for a command or for the Checksum pop-up. Other identifiers, such as the
// toolbar's own separators and spaces, have no branch here and give nullptr.
std::unique_ptr<ToolbarItem> TWMainWindow::itemForItemIdentifier(TWToolbar*,
                                                                 const QString& identifier,
                                                                 bool /*willBeInserted*/) {
    for (const CommandItem& command : kCommandItems) {
        if (identifier != QLatin1String(command.identifier)) {
            continue;
        }
        auto item = std::make_unique<ToolbarItem>(identifier);
        item->setLabel(tr(command.label));
        item->setPaletteLabel(tr(command.label));
        item->setToolTip(tr(command.toolTip));
        item->setImage(iconNamed(command.image));
        if (command.windowAction != nullptr) {
            // Window commands skip run() and its null check, so they test controller_ themselves.
            item->setAction(
                [this, operation = command.windowAction] { std::invoke(operation, this); });
        } else {
            item->setAction([this, operation = command.action] { run(operation); });
        }
        item->setAutovalidates(false);  // enabled at all times
        item->setButtonName(QString::fromLatin1(command.buttonName));
        return item;
    }
    if (identifier == QLatin1String(kChecksumItem)) {
        auto item = std::make_unique<ToolbarItem>(identifier);
        item->setLabel(tr("Checksum"));
        item->setPaletteLabel(tr("Checksum"));
        item->setToolTip(tr("Checksum algorithm to use"));
        // The item gets the window's one pop-up widget, not a copy, so the selection and its
        // connections survive the item being removed and made again.
        item->setView(view_checksum);
        // Equal minimum and maximum sizes keep the item from stretching or shrinking with the
        // toolbar.
        item->setMinSize(QSize(kChecksumItemWidth, view_checksum->height()));
        item->setMaxSize(QSize(kChecksumItemWidth, view_checksum->height()));
        return item;
    }
    return nullptr;
}

// Prepares a printout of the table as the user has arranged it: visible columns only, in their
// order on screen.
std::unique_ptr<FileListPrint> TWMainWindow::fileListPrint() {
    // Applies pending display changes first, so the printout does not lag behind the records.
    display_.refreshNow();
    std::vector<int> shown;
    const QHeaderView* header = tableView_fileList->horizontalHeader();
    // Walks the positions on screen and collects logical indexes. If the user sees columns 2, 0, 1
    // and has hidden 0, `shown` becomes 2, 1.
    for (int visual = 0; visual < header->count(); ++visual) {
        if (!header->isSectionHidden(header->logicalIndex(visual))) {
            shown.push_back(header->logicalIndex(visual));
        }
    }
    // The two branches differ in kind, so the result is a temporary string, not the controller's
    // own; binding it to the reference keeps it alive to the end of the function.
    const std::string& list = controller_ != nullptr ? controller_->lastListPath : std::string();
    const QString title =
        list.empty() ? QStringLiteral("Tallwick") : displayText(lastPathComponent(list));
    return std::make_unique<FileListPrint>(*model_, std::move(shown), title,
                                           QDateTime::currentDateTime());
}

// Gives the printout's text without printing: it lays the list out as for paper and joins the
// pages with a blank line between them.
std::unique_ptr<QTextDocument> TWMainWindow::fileListDocument() {
    const std::unique_ptr<FileListPrint> print = fileListPrint();
    // Serves only to measure and to supply the page size; nothing is sent to it.
    QPrinter printer(QPrinter::ScreenResolution);
    // Has to come before the loop, which goes by the page count of this layout.
    print->layOut(printer, printer.pageLayout().pageSize());
    QStringList pages;
    for (int page = 0; page < print->pageCount(); ++page) {
        pages.append(print->pageText(page));
    }
    auto document = std::make_unique<QTextDocument>();
    document->setPlainText(pages.join(QStringLiteral("\n\n")));
    return document;
}

void TWMainWindow::printFileList(QPrinter* printer) {
    fileListPrint()->print(*printer);
}

// Prints straight to nextPrinter_ if one is set; otherwise raises the print dialog already open,
// or opens a new one.
void TWMainWindow::printDocument() {
    if (nextPrinter_ != nullptr) {
        QPrinter* printer = nextPrinter_;
        // Cleared before printing, so the printer serves for one call and the next shows the
        // dialog again.
        nextPrinter_ = nullptr;
        printFileList(printer);
        return;
    }
    if (printDialog_) {
        printDialog_->raise();
        return;
    }
    // The printer is kept between calls, so choices made in the dialog carry over to the next
    // printout, except the orientation, which is reset below.
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setDocName(tr("Tallwick file list"));
    }
    // Portrait unless the user turns it: the printout turns to landscape itself when its
    // checksums need it.
    printer_->setPageOrientation(QPageLayout::Portrait);
    printDialog_ = new QPrintDialog(printer_.get(), this);
    // The dialog goes when closed, while printer_ stays with the window; the handler for
    // acceptance therefore prints to printer_ and not through the dialog.
    printDialog_->setAttribute(Qt::WA_DeleteOnClose);
    printDialog_->setWindowModality(Qt::WindowModal);
    printDialog_->setOption(QAbstractPrintDialog::PrintSelection, false);
    connect(printDialog_, &QDialog::accepted, this, [this] { printFileList(printer_.get()); });
    // Returns at once; printing happens later, and only if the dialog is accepted.
    printDialog_->open();
    fitOnScreen(*printDialog_, false);
}

// With a percentage of 42 the title becomes "42% – Tallwick"; without one it returns to the plain
// name. Repeated calls with the same value leave the title alone.
void TWMainWindow::showProgressInTitle(std::optional<int> percent) {
    const QString title = percent ? tr("%1% – Tallwick").arg(*percent) : QStringLiteral("Tallwick");
    if (windowTitle() != title) {
        setWindowTitle(title);
    }
}

void TWMainWindow::installStatusCell() {
    // A column's delegate takes precedence over the table's, so column 0 stops using
    // RowCellDelegate.
    tableView_fileList->setItemDelegateForColumn(0, new StatusDelegate(tableView_fileList));
}

// In a scroll area the drag events arrive at the viewport, so it has to accept drops as well as
// the table. The indicator is off because a drop carries only paths, with no place between rows.
void TWMainWindow::registerForDraggedTypes() {
    tableView_fileList->setAcceptDrops(true);
    tableView_fileList->setDropIndicatorShown(false);
    tableView_fileList->viewport()->setAcceptDrops(true);
}

// Sizes the window before showing it and brings it to the front; it can be called again on a
// window already open.
void TWMainWindow::showMainWindow() {
    display_.refreshNow();
    // With nothing stored this is an invalid size, and the default of 820 by 520 is used.
    const QSize stored = QSettings().value(kSizeSetting).toSize();
    // A size kept from a larger screen, or from a smaller scale, is cut down to this one.
    resize(stored.isValid() ? stored : QSize(820, 520));
    fitOnScreen(*this, true, QGuiApplication::primaryScreen());
    show();
    fitOnScreen(*this, false);  // again, with the frame the window system gave it
    raise();
    activateWindow();
    // Done on the first showing only, and after show(), so the window is not held back by it.
    if (!paintingWarmedUp_) {
        paintingWarmedUp_ = true;
        warmUpPainting(tableView_fileList);
    }
}

// A close either goes through, storing the size, or is refused while the question is put. The
// tests run in order, so the controller is asked about unsaved records only if no answer has been
// given and the setting, on by default, wants the question.
void TWMainWindow::closeEvent(QCloseEvent* event) {
    // Results never saved are not lost without a word: the window asks, and closes only
    // once they are saved or the user says not to.
    if (!quitAnswered_ && controller_ != nullptr &&
        QSettings().value(kAskBeforeQuittingSetting, true).toBool() &&
        controller_->hasUnsavedRecords()) {
        // Refusing the event keeps the window open; the answer arrives later through the callback,
        // which closes the window anew.
        event->ignore();
        controller_->askBeforeQuitting([this] {
            // Set before the new close, which would otherwise find the same unsaved records and
            // ask again.
            quitAnswered_ = true;
            // Puts the close off until control is back in the event loop, so it does not run
            // inside the controller's callback. With the window as context, it is dropped if the
            // window is gone by then.
            QTimer::singleShot(0, this, &QWidget::close);
        });
        return;
    }
    // Stored only when the window really closes. size() leaves out the frame, which matches the
    // resize() in showMainWindow().
    QSettings().setValue(kSizeSetting, size());
    QMainWindow::closeEvent(event);
}
