/*
 * Presents the controller's records as rows of a Qt table, turning stored values, file facts and
 * status images into text, tooltips, icons and fonts on request. A row number goes through
 * visible_ to a record number, and it is the record number that the cell functions take. New
 * records are first classified and counted by takeIn, then given rows by appendRows; states_
 * therefore may run ahead of shownEnd_, but never behind it when rows are chosen. Changes other
 * than appends go through reload, which rebuilds states, counts, shared folder and rows inside one
 * model reset.
 */
#include "ui/file_table_model.h"

#include <QFont>
#include <algorithm>
#include <iterator>
#include <numeric>

#include "controller/record_words.h"
#include "controller/tallwick.h"
#include "ui/icons.h"

namespace {

// Gives words for a status image, since an icon alone says nothing to a tooltip or a screen
// reader. An image outside the four known ones gives an empty string.
QString statusText(ImageName status) {
    if (status == images::computed()) {
        return QStringLiteral("Computed");
    }
    if (status == images::ok()) {
        return QStringLiteral("Verified");
    }
    if (status == images::mismatch()) {
        return QStringLiteral("Failed");
    }
    if (status == images::error()) {
        return QStringLiteral("Error");
    }
    return QString();
}

// Indexed by column number, so the order must be that of columnKeys().
const char* const kTitles[] = {"Status", "File", "Expected",  "Result",
                               "Folder", "Size", "Algorithm", "Modified"};
// Catches a title added or dropped without its column; it checks the number of titles only, not
// their order.
static_assert(std::size(kTitles) == columns::count);

}  // namespace

// The length is passed along, so the conversion does not stop at a zero byte within the text.
QString displayText(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A key's place in the list is its column number, and the list's size is the column count. It is
// built on the first call and shared by all models, so references to it stay good.
const std::vector<std::string>& FileTableModel::columnKeys() {
    static const std::vector<std::string> list{std::string(keys::status),
                                               std::string(keys::filepath),
                                               std::string(keys::expected),
                                               std::string(keys::result),
                                               "folder",
                                               "size",
                                               "algorithm",
                                               "modified"};
    return list;
}

// A valid parent has no rows, because the table is flat: cells have no children.
int FileTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(visible_.size());
}

int FileTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columnKeys().size());
}

// The row is checked here because recordAt indexes visible_ without a check; the column is left to
// recordData.
QVariant FileTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return QVariant();
    }
    return recordData(recordAt(index.row()), index.column(), role);
}

// Takes a record number, not a row, so it also serves records the filter hides. The note is a
// description of its own for assistive technology, but in a tooltip it follows the cell's text.
QVariant FileTableModel::recordData(std::size_t row, int column, int role) const {
    if (controller_ == nullptr || row >= controller_->records.size() || column < 0 ||
        column >= columnCount()) {
        return QVariant();
    }
    const QString note = recordNote(*controller_->records[row]);
    if (role == Qt::AccessibleDescriptionRole) {
        return note.isEmpty() ? QVariant() : QVariant(note);
    }
    const QVariant shown = cellData(row, static_cast<std::size_t>(column), role);
    if (role == Qt::ToolTipRole) {
        return withNote(shown.toString(), note);
    }
    return shown;
}

// A computed record gets the fixed sentence first and its reason, if it has one, on the next line;
// a record in another state gets its reason alone, which may be empty.
QString FileTableModel::recordNote(const TWFileEntry& record) {
    QString note = displayText(record.reason());
    if (record.state() == RecordState::computed) {
        const QString computed = tr("Checksum computed; nothing to compare it with");
        note = note.isEmpty() ? computed : computed + QLatin1Char('\n') + note;
    }
    return note;
}

// Measures without converting where the record holds the text itself. The size, algorithm and
// modified columns have no stored text, so theirs is made and measured; for size and modified,
// that may read the file's facts.
std::size_t FileTableModel::recordTextBytes(std::size_t row, int column) const {
    if (controller_ == nullptr || row >= controller_->records.size() || column < 0 ||
        column >= columnCount()) {
        return 0;
    }
    const TWFileEntry& record = *controller_->records[row];
    if (column == columns::file) {
        return recordName(record).size();
    }
    if (column == columns::folder) {
        return recordFolder(record).size();
    }
    // File and folder are already handled, so this relies on the columns the window adds being
    // numbered from folder upwards.
    if (column >= columns::folder) {
        return addedCellData(row, column, Qt::DisplayRole).toString().size();
    }
    const std::string& key = columnKeys()[static_cast<std::size_t>(column)];
    if (key == keys::expected) {
        return record.expectedBytes();
    }
    return key == keys::result ? record.resultBytes() : record.text(key).size();
}

// The column needs no range check, as unknown ones reach the default case. The views point into
// the record, so they must not outlive it or a change of its text.
std::string_view FileTableModel::recordText(std::size_t row, int column) const {
    if (controller_ == nullptr || row >= controller_->records.size()) {
        return {};
    }
    const TWFileEntry& record = *controller_->records[row];
    switch (column) {
        case columns::file:
            return recordName(record);
        case columns::folder:
            return recordFolder(record);
        case columns::expected:
            return recordExpectedShown(record);
        case columns::result:
            return record.result();
        default:
            return {};
    }
}

// A record's tooltip says what its state rests on, below what the cell's tooltip shows.
QVariant FileTableModel::withNote(const QString& tip, const QString& note) {
    if (note.isEmpty()) {
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    return tip.isEmpty() ? note : tip + QLatin1Char('\n') + note;
}

// Columns the controller does not sort by are the model's own and go to addedCellData. For the
// rest the controller returns a variant: an image gives an icon and words, a string gives text,
// and anything else leaves the cell empty.
QVariant FileTableModel::cellData(std::size_t row, std::size_t section, int role) const {
    if (!columns::sortedByController(static_cast<int>(section))) {
        return addedCellData(row, static_cast<int>(section), role);
    }
    const std::string& column = columnKeys()[section];
    const TWTallwick::CellValue value = controller_->objectValueForTableColumn(column, row);
    if (const auto* image = std::get_if<ImageName>(&value)) {
        switch (role) {
            case Qt::DecorationRole:
                return iconNamed(image->name());
            case Qt::ToolTipRole:
            case Qt::AccessibleTextRole:
                return statusText(*image);
            default:
                return QVariant();
        }
    }
    const auto* text = std::get_if<std::string>(&value);
    if (text == nullptr) {
        return QVariant();
    }
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return displayText(*text);
        case Qt::ToolTipRole:
            // The File cell shows the text the controller gives for it, while its tooltip gives
            // the whole path.
            return column == keys::filepath ? displayText(controller_->records[row]->filepath())
                                            : displayText(*text);
        case Qt::FontRole:
            if (column != keys::filepath) {
                // Made once and shared, since a view asks for the font of each cell it paints.
                static const QFont digits(QStringLiteral("monospace"));
                return digits;
            }
            return QVariant();
        default:
            return QVariant();
    }
}

std::string_view FileTableModel::recordName(const TWFileEntry& record) {
    return nameOfPath(record.filepath());
}

std::string_view FileTableModel::recordFolder(const TWFileEntry& record) const {
    return relativeFolder(record.filepath());
}

// The result depends on sharedFolder_ as it stands now: taking in more records can change it for a
// path already shown, which is why shareFolders announces changes.
std::string_view FileTableModel::relativeFolder(std::string_view path) const {
    return sharedFolder_.relative(folderOfPath(path));
}

// The number is not checked; the caller must have a controller set and pass a record below the
// list's size.
const TWFileEntry& FileTableModel::recordEntry(std::size_t record) const {
    return *controller_->records[record];
}

// Facts are read from the file system once per record and then served from the map, so a later
// change on disk does not show while the entry lives. The reference returned survives further
// insertions, as unordered_map does not move its elements; it ends when rebuild erases the entry.
const FileFacts& FileTableModel::factsOf(std::size_t row) const {
    const FileEntryRef& record = controller_->records[row];
    auto found = facts_.find(record.get());
    if (found == facts_.end()) {
        found = facts_.emplace(record.get(), std::pair{record, readFileFacts(record->filepath())})
                    .first;
    }
    return found->second.second;
}

QVariant FileTableModel::addedCellData(std::size_t row, int column, int role) const {
    const TWFileEntry& record = *controller_->records[row];
    const bool shown = role == Qt::DisplayRole || role == Qt::AccessibleTextRole;
    if (role == Qt::TextAlignmentRole && column == columns::size) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Leaves before the switch, so that requests for fonts, icons and the like never cause a file
    // to be read.
    if (!shown && role != Qt::ToolTipRole) {
        return QVariant();
    }
    switch (column) {
        case columns::folder: {
            if (role == Qt::ToolTipRole) {
                const std::string_view folder = folderOfPath(record.filepath());
                return folder.empty() ? QStringLiteral("/") : displayText(std::string(folder));
            }
            return displayText(std::string(recordFolder(record)));
        }
        case columns::size: {
            const FileFacts& facts = factsOf(row);
            // A file that is not there has an empty cell rather than a size of 0, which a real
            // empty file may have.
            if (!facts.exists) {
                return QString();
            }
            return role == Qt::ToolTipRole ? exactSizeText(facts.size) : fileSizeText(facts.size);
        }
        case columns::algorithm:
            return algorithmText(record);
        case columns::modified: {
            const FileFacts& facts = factsOf(row);
            return facts.exists ? modifiedText(facts.modifiedMs) : QString();
        }
        default:
            return QVariant();
    }
}

// Folder and algorithm are ordered from the records alone. Any other column reads facts, and one
// that is not size is taken as modified. Since factsOf looks rows up in the controller's list,
// `records` must be that same list.
std::vector<std::size_t> FileTableModel::orderOf(const RecordList& records, int column,
                                                 bool ascending) const {
    if (column == columns::folder) {
        // Every folder holds the shared one: their order is that of what follows it.
        std::vector<std::string_view> folders;
        folders.reserve(records.size());
        for (const FileEntryRef& record : records) {
            folders.push_back(folderOfPath(record->filepath()));
        }
        return rowsOrderedByKey(folders, ascending);
    }
    if (column == columns::algorithm) {
        std::vector<int> ranks;
        ranks.reserve(records.size());
        for (const FileEntryRef& record : records) {
            ranks.push_back(algorithmRank(*record));
        }
        return rowsOrderedByKey(ranks, ascending);
    }
    // A file that is not there comes before any that is.
    std::vector<std::pair<bool, std::int64_t>> facts;
    facts.reserve(records.size());
    for (std::size_t row = 0; row < records.size(); ++row) {
        const FileFacts& file = factsOf(row);
        // Pairs compare by their first member, and false is less than true, so (false, 900) sorts
        // before (true, 5) when ascending.
        facts.emplace_back(file.exists, column == columns::size
                                            ? static_cast<std::int64_t>(file.size)
                                            : file.modifiedMs);
    }
    return rowsOrderedByKey(facts, ascending);
}

QVariant FileTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        return QString::fromLatin1(kTitles[section]);
    }
    // While there is no shared folder to name, the request falls through to an empty QVariant.
    if (role == Qt::ToolTipRole && section == columns::folder && !sharedFolder_.shown().isEmpty()) {
        return tr("Each file's folder within %1").arg(sharedFolder_.shown());
    }
    if (role == Qt::AccessibleDescriptionRole && section == sorted_) {
        return sortOrder_ == Qt::AscendingOrder ? tr("sorted ascending") : tr("sorted descending");
    }
    if (role == Qt::FontRole && section == highlighted_) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return QVariant();
}

Qt::ItemFlags FileTableModel::flags(const QModelIndex& index) const {
    // The flag is added for an invalid index as well, so empty room below the rows can accept a
    // drop too.
    return QAbstractTableModel::flags(index) | Qt::ItemIsDropEnabled;
}

QStringList FileTableModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list")};
}

Qt::DropActions FileTableModel::supportedDropActions() const {
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

// Goes on from states_.size(), so no record is counted twice: with 50 states, an `end` of 40 does
// nothing and one of 80 classifies records 50 to 79.
void FileTableModel::takeIn(std::size_t end) {
    if (controller_ == nullptr) {
        return;
    }
    const RecordList& records = controller_->records;
    end = std::min(end, records.size());
    if (end <= states_.size()) {
        return;
    }
    states_.reserve(end);
    for (std::size_t record = states_.size(); record < end; ++record) {
        records.prefetch(record + RecordList::kPrefetchDistance);
        const RecordState state = classify(*records[record]);
        states_.push_back(state);
        counts_.add(state);
    }
    emit countsChanged();
}

// The steps depend on their order. States must exist before the filter reads them, and the shared
// folder is settled while the old rows are still the only ones, so its dataChanged covers just
// those. With 100 records settled, a count of 50 and 120 in the list, `end` is 120.
void FileTableModel::appendRows(std::size_t count) {
    if (controller_ == nullptr || count == 0) {
        return;
    }
    const std::size_t end = std::min(shownEnd_ + count, controller_->records.size());
    takeIn(end);
    shareFolders(shownEnd_, end);
    std::vector<std::size_t> kept;
    const RecordList& records = controller_->records;
    for (std::size_t record = shownEnd_; record < end; ++record) {
        if (filter_.keeps(*records[record], states_[record])) {
            kept.push_back(record);
        }
    }
    // Moves on even if the filter kept nothing, or the same hidden records would be examined again
    // by the next call.
    shownEnd_ = end;
    if (!kept.empty()) {
        const int first = rowCount();
        // Qt wants the last row inclusive: 3 records kept after 10 rows are rows 10 to 12. Views
        // are told only when there is a row to insert, as an empty range is not valid here.
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(kept.size()) - 1);
        visible_.insert(visible_.end(), kept.begin(), kept.end());
        endInsertRows();
    }
    emit countsChanged();
}

bool FileTableModel::reload() {
    const std::uint64_t revision = controller_ == nullptr ? 0 : controller_->records.revision();
    // The same revision with no fewer records than states means nothing already taken in has
    // changed. Without a controller the reset always happens and leaves the model empty.
    if (revision == revision_ && controller_ != nullptr &&
        states_.size() <= controller_->records.size()) {
        return false;  // only appends since: they arrive as rows
    }
    beginResetModel();
    revision_ = revision;
    rebuild();
    endResetModel();
    emit countsChanged();
    return true;
}

void FileTableModel::shareFolders(std::size_t first, std::size_t end) {
    bool changed = false;
    for (std::size_t record = first; record < end; ++record) {
        // The |= matters: with a short-circuiting || the folders after the first change would
        // never be taken.
        changed |= sharedFolder_.take(folderOfPath(controller_->records[record]->filepath()));
    }
    // When `first` is 0 no earlier row was drawn against an older shared folder, so nothing is
    // announced; this also keeps rebuild from emitting dataChanged in the middle of a reset.
    if (changed && first > 0) {
        if (rowCount() > 0) {
            emit dataChanged(index(0, columns::folder), index(rowCount() - 1, columns::folder));
        }
        emit headerDataChanged(Qt::Horizontal, columns::folder, columns::folder);
        emit sharedFolderChanged();
    }
}

// Must run between beginResetModel and endResetModel. A use count of 1 means the facts map holds
// the last reference to a record, so its entry can go; records still listed keep their facts.
// Folders, states and shownEnd_ are all set before keepFiltered, which reads the latter two.
void FileTableModel::rebuild() {
    states_.clear();
    counts_ = Counts();
    // Facts of files whose records left the list go with them.
    std::erase_if(facts_, [](const auto& entry) { return entry.second.first.use_count() == 1; });
    sharedFolder_.clear();
    const std::size_t records = controller_ == nullptr ? 0 : controller_->records.size();
    if (controller_ != nullptr) {
        shareFolders(0, records);
    }
    states_.reserve(records);
    for (std::size_t record = 0; record < records; ++record) {
        states_.push_back(classify(*controller_->records[record]));
        counts_.add(states_.back());
    }
    shownEnd_ = records;
    keepFiltered();
}

// Expects the caller to have opened a model reset, and states_ to cover every record before
// shownEnd_. Both ways leave visible_ ascending, which rowOf needs; with no filter and 4 records
// it becomes 0, 1, 2, 3.
void FileTableModel::keepFiltered() {
    visible_.clear();
    if (filter_.showsEveryRow()) {
        visible_.resize(shownEnd_);
        std::iota(visible_.begin(), visible_.end(), std::size_t{0});
        return;
    }
    for (std::size_t record = 0; record < shownEnd_; ++record) {
        if (filter_.keeps(*controller_->records[record], states_[record])) {
            visible_.push_back(record);
        }
    }
}

// Only settled records are filtered again; those still waiting meet the new filter in appendRows.
// Counts cover hidden records too, so they stay as they are.
void FileTableModel::setFilter(const RowFilter& filter) {
    if (filter == filter_) {
        return;
    }
    beginResetModel();
    filter_ = filter;
    keepFiltered();
    endResetModel();
}

// A binary search, valid because visible_ is ascending. With 2, 5 and 9 visible, record 5 gives
// row 1, while record 6 lands on 9, which differs, and gives -1.
int FileTableModel::rowOf(std::size_t record) const {
    const auto found = std::lower_bound(visible_.begin(), visible_.end(), record);
    return found == visible_.end() || *found != record ? -1
                                                       : static_cast<int>(found - visible_.begin());
}

std::vector<std::size_t> FileTableModel::recordsAt(const QItemSelection& selection) const {
    // By its ranges: a list of each selected index would cost a hash per row.
    std::vector<std::size_t> records;
    for (const QItemSelectionRange& range : selection) {
        if (range.model() != this) {
            continue;
        }
        // Ranges are clamped to the present rows, because recordAt does not check its argument.
        const int last = std::min(range.bottom(), rowCount() - 1);
        for (int row = std::max(range.top(), 0); row <= last; ++row) {
            records.push_back(recordAt(row));
        }
    }
    // Ranges that cover different columns of one row name its record more than once: 3, 4, 3, 4
    // becomes 3, 4.
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    return records;
}

void FileTableModel::setHighlightedColumn(int column) {
    highlighted_ = column;
    // The whole header is announced, so the column that loses the bold font is redrawn along with
    // the one that gains it.
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// Only records what the headers should say; it does not reorder any rows.
void FileTableModel::setSortedColumn(int column, Qt::SortOrder order) {
    if (column != sorted_ || order != sortOrder_) {
        sorted_ = column;
        sortOrder_ = order;
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }
}
