/*
 * Rewrites the list's rows in bulk. Each method ends by moving `revision_` on by one, except that
 * reorder returns early, with nothing touched, when its input is no permutation. removeRows
 * compacts the vector in place, while insertRows and reorder fill a second vector and move it in.
 */
#include "model/record_list.h"

#include <algorithm>

void RecordList::removeRows(std::vector<std::size_t> rows) {
    std::sort(rows.begin(), rows.end());
    // A duplicate left in would hold `next` at a row already passed, and no later row would be
    // removed.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::size_t next = 0;  // the next row to remove, as an index into `rows`
    std::size_t kept = 0;
    for (std::size_t row = 0; row < records_.size(); ++row) {
        if (next < rows.size() && rows[next] == row) {
            ++next;
            continue;
        }
        records_[kept++] = std::move(records_[row]);
    }
    records_.resize(kept);
    ++revision_;
}

void RecordList::insertRows(const std::vector<std::pair<std::size_t, FileEntryRef>>& placed) {
    std::vector<FileEntryRef> merged;
    merged.reserve(records_.size() + placed.size());
    std::size_t next = 0;  // the next of `placed`
    for (FileEntryRef& record : records_) {
        // `merged.size()` is the row the next record gets, so rows count in the finished list: x
        // at 1 and y at 2 put into a, b gives a, x, y, b.
        while (next < placed.size() && placed[next].first <= merged.size()) {
            merged.push_back(placed[next++].second);
        }
        merged.push_back(std::move(record));
    }
    while (next < placed.size()) {
        merged.push_back(placed[next++].second);
    }
    records_ = std::move(merged);
    ++revision_;
}

void RecordList::sort(const std::function<bool(const TWFileEntry&, const TWFileEntry&)>& before) {
    std::stable_sort(
        records_.begin(), records_.end(),
        [&before](const FileEntryRef& a, const FileEntryRef& b) { return before(*a, *b); });
    ++revision_;
}

void RecordList::reorder(const std::vector<std::size_t>& order) {
    if (order.size() != records_.size()) {
        return;
    }
    // Checked in full before the first move: a repeat found halfway would leave moved-from records
    // behind.
    std::vector<bool> taken(order.size(), false);
    for (std::size_t row : order) {
        if (row >= order.size() || taken[row]) {
            return;
        }
        taken[row] = true;
    }
    std::vector<FileEntryRef> ordered;
    ordered.reserve(records_.size());
    for (std::size_t row : order) {
        ordered.push_back(std::move(records_[row]));
    }
    records_ = std::move(ordered);
    ++revision_;
}
