#include "ui/file_table_model.h"

#include <QFont>
#include <algorithm>
#include <numeric>

#include "controller/tallwick.h"
#include "ui/icons.h"

namespace {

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

const char* const kTitles[] = {"Status", "File", "Expected", "Result"};

}  // namespace

QString displayText(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

const std::vector<std::string>& FileTableModel::columnKeys() {
    static const std::vector<std::string> list{
        std::string(keys::status), std::string(keys::filepath), std::string(keys::expected),
        std::string(keys::result)};
    return list;
}

int FileTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(visible_.size());
}

int FileTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columnKeys().size());
}

QVariant FileTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return QVariant();
    }
    return recordData(recordAt(index.row()), index.column(), role);
}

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

QString FileTableModel::recordNote(const TWFileEntry& record) {
    QString note = displayText(record.reason());
    if (record.state() == RecordState::computed) {
        const QString computed = tr("Checksum computed; nothing to compare it with");
        note = note.isEmpty() ? computed : computed + QLatin1Char('\n') + note;
    }
    return note;
}

std::size_t FileTableModel::recordTextBytes(std::size_t row, int column) const {
    if (controller_ == nullptr || row >= controller_->records.size() || column < 0 ||
        column >= columnCount()) {
        return 0;
    }
    const TWFileEntry& record = *controller_->records[row];
    const std::string& key = columnKeys()[static_cast<std::size_t>(column)];
    if (key == keys::expected) {
        return record.expectedBytes();
    }
    return key == keys::result ? record.resultBytes() : record.text(key).size();
}

// A record's tooltip says what its state rests on, below what the cell's tooltip shows.
QVariant FileTableModel::withNote(const QString& tip, const QString& note) {
    if (note.isEmpty()) {
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    return tip.isEmpty() ? note : tip + QLatin1Char('\n') + note;
}

QVariant FileTableModel::cellData(std::size_t row, std::size_t section, int role) const {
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
            return column == keys::filepath ? displayText(controller_->records[row]->filepath())
                                            : displayText(*text);
        case Qt::FontRole:
            if (column != keys::filepath) {
                static const QFont digits(QStringLiteral("monospace"));
                return digits;
            }
            return QVariant();
        default:
            return QVariant();
    }
}

QVariant FileTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        return QString::fromLatin1(kTitles[section]);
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
    return QAbstractTableModel::flags(index) | Qt::ItemIsDropEnabled;
}

QStringList FileTableModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list")};
}

Qt::DropActions FileTableModel::supportedDropActions() const {
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

void FileTableModel::appendRows(std::size_t count) {
    if (controller_ == nullptr || count == 0) {
        return;
    }
    const std::size_t end = std::min(states_.size() + count, controller_->records.size());
    std::vector<std::size_t> kept;
    const RecordList& records = controller_->records;
    for (std::size_t record = states_.size(); record < end; ++record) {
        records.prefetch(record + RecordList::kPrefetchDistance);
        const RecordState state = classify(*records[record]);
        states_.push_back(state);
        counts_.add(state);
        if (filter_.keeps(*records[record], state)) {
            kept.push_back(record);
        }
    }
    if (!kept.empty()) {
        const int first = rowCount();
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(kept.size()) - 1);
        visible_.insert(visible_.end(), kept.begin(), kept.end());
        endInsertRows();
    }
    emit countsChanged();
}

bool FileTableModel::reload() {
    const std::uint64_t revision = controller_ == nullptr ? 0 : controller_->records.revision();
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

void FileTableModel::rebuild() {
    states_.clear();
    counts_ = Counts();
    const std::size_t records = controller_ == nullptr ? 0 : controller_->records.size();
    states_.reserve(records);
    for (std::size_t record = 0; record < records; ++record) {
        states_.push_back(classify(*controller_->records[record]));
        counts_.add(states_.back());
    }
    keepFiltered();
}

void FileTableModel::keepFiltered() {
    visible_.clear();
    if (filter_.showsEveryRow()) {
        visible_.resize(states_.size());
        std::iota(visible_.begin(), visible_.end(), std::size_t{0});
        return;
    }
    for (std::size_t record = 0; record < states_.size(); ++record) {
        if (filter_.keeps(*controller_->records[record], states_[record])) {
            visible_.push_back(record);
        }
    }
}

void FileTableModel::setFilter(const RowFilter& filter) {
    if (filter == filter_) {
        return;
    }
    beginResetModel();
    filter_ = filter;
    keepFiltered();
    endResetModel();
}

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
        const int last = std::min(range.bottom(), rowCount() - 1);
        for (int row = std::max(range.top(), 0); row <= last; ++row) {
            records.push_back(recordAt(row));
        }
    }
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    return records;
}

void FileTableModel::setHighlightedColumn(int column) {
    highlighted_ = column;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void FileTableModel::setSortedColumn(int column, Qt::SortOrder order) {
    if (column != sorted_ || order != sortOrder_) {
        sorted_ = column;
        sortOrder_ = order;
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }
}
