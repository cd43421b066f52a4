// The controller as the file table's data source: cells, drops and sorting.
#include "controller/record_words.h"
#include "controller/tallwick.h"
#include "platform/natural_order.h"
#include "platform/path_text.h"

namespace {

// Status images have no order of their own: problems first, then failures, then matches,
// then checksums with nothing to compare them with.
int statusRank(ImageName image) {
    if (image == images::error()) {
        return 0;
    }
    if (image == images::mismatch()) {
        return 1;
    }
    if (image == images::ok()) {
        return 2;
    }
    if (image == images::computed()) {
        return 3;
    }
    return 4;
}

// Whether `a` comes before `b` in ascending order; a missing value before any value, texts
// by their bytes (case-sensitive, upper case before lower case, not numeric).
bool valueBefore(const PropertyValue* a, const PropertyValue* b) {
    if (a == nullptr || b == nullptr) {
        return a == nullptr && b != nullptr;
    }
    if (a->index() != b->index()) {
        return a->index() < b->index();
    }
    if (const auto* text = std::get_if<std::string>(a)) {
        return *text < std::get<std::string>(*b);
    }
    return statusRank(std::get<ImageName>(*a)) < statusRank(std::get<ImageName>(*b));
}

}  // namespace

TWTallwick::CellValue TWTallwick::objectValueForTableColumn(const std::string& column,
                                                            std::size_t row) const {
    const TWFileEntry& record = *records[row];
    if (column == keys::filepath) {
        return lastPathComponent(record.filepath());
    }
    if (column == keys::expected) {
        return recordExpectedShown(record);
    }
    const PropertyValue* value = record.valueForKey(column);
    if (value == nullptr) {
        return std::monostate();
    }
    if (const auto* text = std::get_if<std::string>(value)) {
        return *text;
    }
    return std::get<ImageName>(*value);
}

bool TWTallwick::acceptDrop(const std::vector<std::string>& filenames) {
    addPaths(filenames);
    return true;
}

void TWTallwick::didClickTableColumn(const std::string& column) {
    for (const std::string& other : tableView_fileList->columnIdentifiers()) {
        if (other != column) {
            tableView_fileList->setIndicatorInColumn(other, SortIndicator::none);
        }
    }
    tableView_fileList->setHighlightedColumn(column);
    const bool ascending =
        tableView_fileList->indicatorInColumn(column) != SortIndicator::ascending;
    tableView_fileList->setIndicatorInColumn(
        column, ascending ? SortIndicator::ascending : SortIndicator::descending);
    sortWithDescriptor(column, ascending);
}

namespace {

// The File column's order: the name shown, in natural order (numbers as numbers), then the
// folder, in the same order.
std::vector<std::string> fileColumnKeys(const RecordList& records) {
    std::vector<std::string> keys;
    keys.reserve(records.size());
    for (const FileEntryRef& record : records) {
        std::string key = naturalSortKey(lastPathComponent(record->filepath()));
        key += '\0';
        key += naturalSortKey(stringByDeletingLastPathComponent(record->filepath()));
        keys.push_back(std::move(key));
    }
    return keys;
}

}  // namespace

void TWTallwick::sortWithDescriptor(const std::string& key, bool ascending) {
    catchUpWithWorker();
    if (key == keys::filepath) {
        records.reorder(rowsOrderedByKey(fileColumnKeys(records), ascending));
        updateUI();
        return;
    }
    records.sort([&key, ascending](const TWFileEntry& a, const TWFileEntry& b) {
        const PropertyValue* x = a.valueForKey(key);
        const PropertyValue* y = b.valueForKey(key);
        return ascending ? valueBefore(x, y) : valueBefore(y, x);
    });
    updateUI();
}
