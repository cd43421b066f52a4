#include "ui/file_table_model.h"

#include <QFont>

#include "controller/tallwick.h"
#include "ui/icons.h"

namespace {

QString statusText(ImageName status) {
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
    return parent.isValid() ? 0 : rows_;
}

int FileTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columnKeys().size());
}

QVariant FileTableModel::data(const QModelIndex& index, int role) const {
    if (controller_ == nullptr || !index.isValid() || index.row() >= rows_) {
        return QVariant();
    }
    const auto row = static_cast<std::size_t>(index.row());
    if (role == Qt::AccessibleDescriptionRole) {
        const std::string& reason = controller_->records[row]->reason();
        return reason.empty() ? QVariant() : QVariant(displayText(reason));
    }
    const QVariant shown = cellData(row, static_cast<std::size_t>(index.column()), role);
    if (role == Qt::ToolTipRole) {
        return withReason(shown.toString(), controller_->records[row]->reason());
    }
    return shown;
}

// An error record's tooltip says why, below what the cell's tooltip shows.
QVariant FileTableModel::withReason(const QString& tip, const std::string& reason) {
    if (reason.empty()) {
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    return tip.isEmpty() ? displayText(reason) : tip + QLatin1Char('\n') + displayText(reason);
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
    if (count == 0) {
        return;
    }
    beginInsertRows(QModelIndex(), rows_, rows_ + static_cast<int>(count) - 1);
    rows_ += static_cast<int>(count);
    endInsertRows();
}

bool FileTableModel::reload() {
    const std::uint64_t revision = controller_ == nullptr ? 0 : controller_->records.revision();
    if (revision == revision_ && controller_ != nullptr &&
        static_cast<std::size_t>(rows_) <= controller_->records.size()) {
        return false;  // only appends since: they arrive as rows
    }
    beginResetModel();
    rows_ = controller_ == nullptr ? 0 : static_cast<int>(controller_->records.size());
    revision_ = revision;
    endResetModel();
    return true;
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
