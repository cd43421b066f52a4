#include "ui/table_menu.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QSettings>
#include <QUrl>
#include <algorithm>
#include <string_view>

#include "checksum/checksum.h"
#include "controller/tallwick.h"
#include "intake/sfv_writer.h"
#include "platform/path_text.h"
#include "platform/uri_list.h"
#include "ui/file_table_model.h"
#include "ui/link_sheet.h"
#include "ui/tw_table_view.h"

namespace {

QString fromBytes(const std::string& bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// A checksum the worker computed: not an error's sentinel, not empty.
bool hasChecksum(const TWFileEntry& record) {
    const std::string& result = record.result();
    return !result.empty() && result != sentinels::missing && result != sentinels::unreadable;
}

// The list a tool of the record's kind reads: the coreutils list of its algorithm, or SFV for
// a CRC-32, which no coreutils tool makes.
SaveFormat copyFormatOf(const TWFileEntry& record) {
    return saveFormatForAlgorithm(algorithmForChecksum(record.result()));
}

// Adds a list's lines to `lines`, one line break between: an SFV list's without the comment
// line that heads it.
void appendListLines(std::string& lines, std::string_view text, SaveFormat format) {
    if (format == SaveFormat::sfv) {
        const std::size_t firstLine = text.find('\n');
        text =
            firstLine == std::string_view::npos ? std::string_view() : text.substr(firstLine + 1);
    }
    if (text.empty()) {
        return;
    }
    if (!lines.empty() && lines.back() != '\n') {
        lines.push_back('\n');
    }
    lines.append(text);
}

// The deepest folder that holds every one of the records' files.
std::string commonFolder(const std::vector<FileEntryRef>& records) {
    std::string common = stringByDeletingLastPathComponent(records.front()->filepath());
    for (const FileEntryRef& record : records) {
        const std::string folder = stringByDeletingLastPathComponent(record->filepath());
        while (!(folder == common || common == "/" || common.empty() ||
                 (folder.starts_with(common) && folder[common.size()] == '/'))) {
            common = stringByDeletingLastPathComponent(common);
        }
    }
    return common.empty() ? "/" : common;
}

}  // namespace

TableMenu::TableMenu(TWTableView* table) : QObject(table), table_(table), menu_(new QMenu(table)) {
    menu_->setObjectName(QStringLiteral("menu_table"));
    copy_ = entry(tr("&Copy"), "action_copy", &TableMenu::copy);
    // Shown in the menu; the table itself takes the key, so that in a counter Ctrl+C copies
    // the counter's text.
    copy_->setShortcut(QKeySequence::Copy);
    copy_->setShortcutContext(Qt::WidgetShortcut);
    entry(tr("Copy C&hecksum"), "action_copyChecksum", &TableMenu::copyChecksums);
    entry(tr("Copy &Path"), "action_copyPath", &TableMenu::copyPaths);
    menu_->addSeparator();
    entry(tr("&Open Containing Folder"), "action_openFolder", &TableMenu::openFolder);
    menu_->addSeparator();
    entry(tr("Recalculate &Selected"), "action_recalculateSelected", &TableMenu::recalculate);
    recalculateFailed_ = entry(tr("Recalculate &Failed and Errors"),
                               "action_recalculateFailedAndErrors", &TableMenu::recalculateFailed);
    entry(tr("&Remove"), "action_removeSelected", &TableMenu::remove);
    table_->onContextMenu = [this](QPoint at) {
        if (!menu_->isVisible()) {
            menu()->popup(at);
        }
    };
    table_->onCopy = [this] { copy(); };
    table_->setDragEnabled(true);
    table_->onDragOut = [this] { return selectionForDragging(); };
}

QAction* TableMenu::entry(const QString& title, const char* objectName, void (TableMenu::*run)()) {
    QAction* action = menu_->addAction(title);
    action->setObjectName(QString::fromLatin1(objectName));
    connect(action, &QAction::triggered, this, [this, run] { (this->*run)(); });
    return action;
}

QMenu* TableMenu::menu() {
    const bool any = table_->selectionModel() != nullptr &&
                     table_->selectionModel()->hasSelection() && controller_ != nullptr;
    for (QAction* action : menu_->actions()) {
        action->setEnabled(any);
    }
    // Acts on the whole list, not on the selection.
    recalculateFailed_->setEnabled(controller_ != nullptr &&
                                   !controller_->failedAndErrorRows().empty());
    return menu_;
}

std::vector<FileEntryRef> TableMenu::selectedRecords() const {
    std::vector<FileEntryRef> records;
    const auto* model = qobject_cast<const FileTableModel*>(table_->model());
    if (controller_ == nullptr || table_->selectionModel() == nullptr || model == nullptr) {
        return records;
    }
    // Only rows in view can be selected: what the filter hides is never acted on.
    for (std::size_t row : model->recordsAt(table_->selectionModel()->selection())) {
        if (row < controller_->records.size()) {
            records.push_back(controller_->records[row]);
        }
    }
    return records;
}

QString TableMenu::selectionAsListLines() const {
    // The lines of lists saved in the folder that holds every file listed, each in the form
    // the tool of its kind reads: SFV for a CRC-32, as cksfv reads it, the coreutils line for
    // the others, as sha256sum -c and its kin read them. A row without a checksum has no line.
    std::vector<FileEntryRef> selected = selectedRecords();
    std::erase_if(selected, [](const FileEntryRef& record) { return !hasChecksum(*record); });
    if (selected.empty()) {
        return QString();
    }
    const std::string listPath = stringByAppendingPathComponent(commonFolder(selected), "list");
    std::string lines;
    for (std::size_t next = 0; next < selected.size();) {
        // A run of rows of one form: their lines, in the order of the rows.
        const SaveFormat format = copyFormatOf(*selected[next]);
        RecordList run;
        while (next < selected.size() && copyFormatOf(*selected[next]) == format) {
            run.append(selected[next++]);
        }
        appendListLines(lines, sfvTextOf(run, "", listPath, format).text, format);
    }
    while (!lines.empty() && lines.back() == '\n') {
        lines.pop_back();
    }
    return fromBytes(lines);
}

QMimeData* TableMenu::selectionForDragging() const {
    std::vector<std::string> paths;
    for (const FileEntryRef& record : selectedRecords()) {
        paths.push_back(record->filepath());
    }
    if (paths.empty()) {
        return nullptr;
    }
    // The files, for a file manager or a mail; their lines, for a text.
    auto* data = new QMimeData;
    const std::string list = uriListOfPaths(paths);
    data->setData(QStringLiteral("text/uri-list"),
                  QByteArray(list.data(), static_cast<qsizetype>(list.size())));
    data->setText(selectionAsListLines());
    return data;
}

QString TableMenu::selectionChecksums() const {
    const bool lowerCase = QSettings().value(kCopyLowerCaseSetting, true).toBool();
    QStringList lines;
    for (const FileEntryRef& record : selectedRecords()) {
        if (hasChecksum(*record)) {
            lines.append(
                fromBytes(lowerCase ? lowercaseString(record->result()) : record->result()));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QString TableMenu::selectionPaths() const {
    QStringList lines;
    for (const FileEntryRef& record : selectedRecords()) {
        lines.append(fromBytes(record->filepath()));
    }
    return lines.join(QLatin1Char('\n'));
}

void TableMenu::toClipboard(const QString& text) const {
    if (!text.isEmpty()) {
        QApplication::clipboard()->setText(text);
    }
}

void TableMenu::copy() {
    toClipboard(selectionAsListLines());
}

void TableMenu::copyChecksums() {
    toClipboard(selectionChecksums());
}

void TableMenu::copyPaths() {
    toClipboard(selectionPaths());
}

void TableMenu::openFolder() {
    // The folder of the row the user is on, else of the first one selected.
    const QModelIndex current = table_->currentIndex();
    const auto* model = qobject_cast<const FileTableModel*>(table_->model());
    FileEntryRef record;
    if (current.isValid() && model != nullptr &&
        table_->selectionModel()->isRowSelected(current.row()) &&
        model->recordAt(current.row()) < controller_->records.size()) {
        record = controller_->records[model->recordAt(current.row())];
    } else if (const std::vector<FileEntryRef> selected = selectedRecords(); !selected.empty()) {
        record = selected.front();
    }
    if (record) {
        const QString folder = fromBytes(stringByDeletingLastPathComponent(record->filepath()));
        openOrExplain(table_, QUrl::fromLocalFile(folder),
                      {tr("No file manager is set up to open folders"),
                       tr("The file is in this folder:"), folder});
    }
}

void TableMenu::recalculate() {
    if (controller_ != nullptr) {
        controller_->recalculateSelectedRecords();
    }
}

void TableMenu::recalculateFailed() {
    if (controller_ != nullptr) {
        controller_->recalculateFailedAndErrors();
    }
}

void TableMenu::remove() {
    if (controller_ != nullptr) {
        controller_->removeSelectedRecords();
    }
}
