#include "ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "controller/tallwick.h"
#include "ui/icons.h"

namespace {

constexpr const char* kAlgorithmSetting = "checksum_algorithm";
constexpr const char* kSizeSetting = "window/size";

// The status column: the image alone, centred in the cell.
class StatusDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.icon = QIcon();
        background.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        const int side = std::min(option.rect.height() - 4, 20);
        QRect place(0, 0, side, side);
        place.moveCenter(option.rect.center());
        icon.paint(painter, place, Qt::AlignCenter,
                   option.state & QStyle::State_Enabled ? QIcon::Normal : QIcon::Disabled);
    }
};

}  // namespace

TWMainWindow::TWMainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("window_main"));
    setWindowTitle(QStringLiteral("Tallwick"));
    setWindowIcon(iconNamed("tallwick"));
    buildWidgets();
    buildMenus();
    bindAlgorithmSetting();
}

TWMainWindow::~TWMainWindow() = default;

QPushButton* TWMainWindow::commandButton(const char* objectName, const QString& title,
                                         const char* image, const QString& tip) {
    auto* button = new QPushButton(iconNamed(image), title);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setToolTip(tip);
    button->setAccessibleName(title);
    return button;
}

QLabel* TWMainWindow::counter(const char* objectName, const QString& caption, QLayout* row) {
    auto* title = new QLabel(caption + QLatin1Char(':'));
    auto* value = new QLabel(QStringLiteral("0"));
    value->setObjectName(QString::fromLatin1(objectName));
    value->setAccessibleName(caption + QStringLiteral(" 0"));
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("000000")));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    title->setBuddy(value);
    row->addWidget(title);
    row->addWidget(value);
    return value;
}

void TWMainWindow::buildWidgets() {
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);

    auto* commands = new QHBoxLayout;
    button_add = commandButton("button_add", tr("Add"), "edit_add.png",
                               tr("Add a file or the contents of a folder"));
    button_remove = commandButton(
        "button_remove", tr("Remove"), "edit_remove.png",
        tr("Remove selected items or prompt to remove all items if none are selected"));
    button_recalculate = commandButton("button_recalculate", tr("Recalculate"), "reload.png",
                                       tr("Recalculate checksums"));
    button_save =
        commandButton("button_save", tr("Save"), "1downarrow.png", tr("Save current state"));
    button_stop =
        commandButton("button_stop", tr("Stop"), "stop.png", tr("Stop calculating checksums"));
    popUpButton_checksum = new QComboBox;
    popUpButton_checksum->setObjectName(QStringLiteral("popUpButton_checksum"));
    popUpButton_checksum->addItems(
        {QStringLiteral("CRC32"), QStringLiteral("MD5"), QStringLiteral("SHA1")});
    popUpButton_checksum->setToolTip(tr("Checksum algorithm to use"));
    popUpButton_checksum->setAccessibleName(tr("Checksum algorithm"));
    auto* algorithmLabel = new QLabel(tr("&Checksum:"));
    algorithmLabel->setBuddy(popUpButton_checksum);
    for (QPushButton* button :
         {button_add, button_remove, button_recalculate, button_save, button_stop}) {
        commands->addWidget(button);
    }
    commands->addStretch();
    commands->addWidget(algorithmLabel);
    commands->addWidget(popUpButton_checksum);
    layout->addLayout(commands);

    model_ = new FileTableModel(this);
    tableView_fileList = new TWTableView;
    tableView_fileList->setObjectName(QStringLiteral("tableView_fileList"));
    tableView_fileList->setAccessibleName(tr("Files"));
    tableView_fileList->setModel(model_);
    tableView_fileList->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView_fileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tableView_fileList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView_fileList->setAlternatingRowColors(true);
    tableView_fileList->setShowGrid(false);
    tableView_fileList->setWordWrap(false);
    tableView_fileList->setTextElideMode(Qt::ElideMiddle);
    tableView_fileList->verticalHeader()->hide();
    tableView_fileList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = tableView_fileList->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->resizeSection(0, 56);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::Interactive);
    header->setSectionResizeMode(3, QHeaderView::Interactive);
    // Room for eight digits and the longest word a checksum cell shows; longer checksums
    // are elided in the middle and shown whole in their tooltips.
    const QFontMetrics digits{QFont(QStringLiteral("monospace"))};
    const int checksumWidth =
        digits.horizontalAdvance(QStringLiteral("Unknown (not recognized)")) + 16;
    header->resizeSection(2, checksumWidth);
    header->resizeSection(3, checksumWidth);
    layout->addWidget(tableView_fileList, 1);

    auto* progress = new QHBoxLayout;
    textField_status = new QLabel;
    textField_status->setObjectName(QStringLiteral("textField_status"));
    textField_status->setTextFormat(Qt::PlainText);
    textField_status->setHidden(true);
    progressBar_progress = new QProgressBar;
    progressBar_progress->setObjectName(QStringLiteral("progressBar_progress"));
    progressBar_progress->setAccessibleName(tr("Progress of the current file"));
    progressBar_progress->setHidden(true);
    progress->addWidget(textField_status, 1);
    progress->addWidget(progressBar_progress, 1);
    layout->addLayout(progress);

    auto* counters = new QHBoxLayout;
    textField_fileCount = counter("textField_fileCount", tr("Files"), counters);
    counters->addSpacing(16);
    textField_verifiedCount = counter("textField_verifiedCount", tr("Verified"), counters);
    counters->addSpacing(16);
    textField_failedCount = counter("textField_failedCount", tr("Failed"), counters);
    counters->addSpacing(16);
    textField_errorCount = counter("textField_errorCount", tr("Errors"), counters);
    counters->addStretch();
    layout->addLayout(counters);

    setCentralWidget(central);
    setTabOrder(button_add, button_remove);
    setTabOrder(button_remove, button_recalculate);
    setTabOrder(button_recalculate, button_save);
    setTabOrder(button_save, button_stop);
    setTabOrder(button_stop, popUpButton_checksum);
    setTabOrder(popUpButton_checksum, tableView_fileList);
}

void TWMainWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    action_add = file->addAction(iconNamed("edit_add"), tr("&Add Files or Folders…"));
    action_add->setShortcut(QKeySequence::Open);
    action_save = file->addAction(iconNamed("1downarrow"), tr("&Save Checksum List…"));
    action_save->setShortcut(QKeySequence::Save);
    file->addSeparator();
    QAction* quit = file->addAction(tr("&Quit"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    action_remove = edit->addAction(iconNamed("edit_remove"), tr("&Remove"));
    action_remove->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Backspace), QKeySequence(Qt::CTRL | Qt::Key_Delete)});
    QAction* selectAll = edit->addAction(tr("Select &All"));
    selectAll->setShortcut(QKeySequence::SelectAll);
    connect(selectAll, &QAction::triggered, tableView_fileList, &QAbstractItemView::selectAll);
    edit->addSeparator();
    action_recalculate = edit->addAction(iconNamed("reload"), tr("Re&calculate"));
    action_recalculate->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_R), QKeySequence::Refresh});
    action_stop = edit->addAction(iconNamed("stop"), tr("S&top"));
    action_stop->setShortcut(QKeySequence(Qt::Key_Escape));

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    QAction* about = help->addAction(tr("&About Tallwick"));
    connect(about, &QAction::triggered, this, [this] {
        QMessageBox::about(this, tr("About Tallwick"),
                           tr("<b>Tallwick</b> %1<br>Computes and verifies file checksums.")
                               .arg(QString::fromStdString(TWTallwick::buildVersion())));
    });
}

void TWMainWindow::bindAlgorithmSetting() {
    QSettings settings;
    const QString stored = settings.value(kAlgorithmSetting, QStringLiteral("CRC32")).toString();
    const int index = popUpButton_checksum->findText(stored);
    popUpButton_checksum->setCurrentIndex(index < 0 ? 0 : index);
    connect(popUpButton_checksum, &QComboBox::currentTextChanged, this,
            [](const QString& title) { QSettings().setValue(kAlgorithmSetting, title); });
}

Outlets TWMainWindow::outlets() {
    recalculateOutlet_ = std::make_unique<CommandControl>(
        display_, button_recalculate, std::vector<QAction*>{action_recalculate});
    removeOutlet_ = std::make_unique<CommandControl>(display_, button_remove,
                                                     std::vector<QAction*>{action_remove});
    saveOutlet_ =
        std::make_unique<CommandControl>(display_, button_save, std::vector<QAction*>{action_save});
    stopOutlet_ =
        std::make_unique<CommandControl>(display_, button_stop, std::vector<QAction*>{action_stop});
    popUpOutlet_ = std::make_unique<ComboPopUp>(display_, popUpButton_checksum);
    progressOutlet_ = std::make_unique<ScaledProgress>(display_, progressBar_progress);
    statusOutlet_ = std::make_unique<LabelField>(display_, textField_status);
    fileCountOutlet_ = std::make_unique<LabelField>(display_, textField_fileCount, tr("Files"));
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
    o.textField_errorCount = errorOutlet_.get();
    o.textField_failedCount = failedOutlet_.get();
    o.textField_fileCount = fileCountOutlet_.get();
    o.textField_status = statusOutlet_.get();
    o.textField_verifiedCount = verifiedOutlet_.get();
    o.tableView_fileList = tableOutlet_.get();
    o.window_main = this;
    o.sheets = &sheets_;
    return o;
}

void TWMainWindow::connectController(TWTallwick* controller) {
    controller_ = controller;
    model_->setController(controller);
    auto command = [this](QPushButton* button, QAction* action, void (TWTallwick::*operation)()) {
        auto run = [this, operation] { (controller_->*operation)(); };
        connect(button, &QPushButton::clicked, this, run);
        if (action != nullptr) {
            connect(action, &QAction::triggered, this, run);
        }
    };
    command(button_add, action_add, &TWTallwick::addClicked);
    command(button_remove, action_remove, &TWTallwick::removeClicked);
    command(button_recalculate, action_recalculate, &TWTallwick::recalculateClicked);
    command(button_save, action_save, &TWTallwick::saveClicked);
    command(button_stop, action_stop, &TWTallwick::stopClicked);
    connect(tableView_fileList->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) {
                controller_->didClickTableColumn(
                    FileTableModel::columnKeys()[static_cast<std::size_t>(section)]);
            });
    tableView_fileList->onDrop = [this](std::vector<std::string> paths) {
        controller_->acceptDrop(paths);
    };
}

void TWMainWindow::setup_toolbar() {
    // The window's commands stand in the row of buttons above the table.
}

void TWMainWindow::installStatusCell() {
    tableView_fileList->setItemDelegateForColumn(0, new StatusDelegate(tableView_fileList));
}

void TWMainWindow::registerForDraggedTypes() {
    tableView_fileList->setAcceptDrops(true);
    tableView_fileList->setDropIndicatorShown(false);
    tableView_fileList->viewport()->setAcceptDrops(true);
}

void TWMainWindow::showMainWindow() {
    display_.refreshNow();
    const QSize stored = QSettings().value(kSizeSetting).toSize();
    resize(stored.isValid() ? stored : QSize(820, 520));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        resize(size().boundedTo(area.size()));
        move(area.center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

void TWMainWindow::closeEvent(QCloseEvent* event) {
    QSettings().setValue(kSizeSetting, size());
    QMainWindow::closeEvent(event);
}
