#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "model/file_entry.h"

// The finished list: records in the order of the table's rows. Changed on the main thread only.
// Appending is the common change; every other change (removal, sort, clearing) moves the
// list to a new revision, so whoever keeps figures about the list knows to start afresh.
// The rows [0, keys.size()) stably ordered by their keys, `keys[row]` made once per row, in
// ascending order or its reverse: an order for RecordList::reorder.
template <typename Key>
std::vector<std::size_t> rowsOrderedByKey(const std::vector<Key>& keys, bool ascending) {
    std::vector<std::size_t> rows(keys.size());
    std::iota(rows.begin(), rows.end(), std::size_t{0});
    std::stable_sort(rows.begin(), rows.end(), [&keys, ascending](std::size_t a, std::size_t b) {
        return ascending ? keys[a] < keys[b] : keys[b] < keys[a];
    });
    return rows;
}

class RecordList {
public:
    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    const FileEntryRef& operator[](std::size_t row) const { return records_[row]; }
    std::vector<FileEntryRef>::const_iterator begin() const { return records_.begin(); }
    std::vector<FileEntryRef>::const_iterator end() const { return records_.end(); }

    void append(FileEntryRef record) { records_.push_back(std::move(record)); }

    // Asks the processor for `row`'s record ahead of its use (nothing past the end). Records
    // are made on other threads: a walk over many of them otherwise waits on memory for each.
    // A walk asks for the record kPrefetchDistance rows ahead of the one it reads.
    static constexpr std::size_t kPrefetchDistance = 8;
    void prefetch(std::size_t row) const {
        if (row < records_.size()) {
            __builtin_prefetch(records_[row].get());
        }
    }

    void clear() {
        records_.clear();
        ++revision_;
    }
    // Removes the rows whose numbers are in `rows` (any order, duplicates allowed).
    void removeRows(std::vector<std::size_t> rows);
    // Puts the records in so that each stands at the row named beside it (rows ascending);
    // those whose row lies past the new end follow the last row, in their order. One pass.
    void insertRows(const std::vector<std::pair<std::size_t, FileEntryRef>>& placed);
    // Stable sort with `before` as the order.
    void sort(const std::function<bool(const TWFileEntry&, const TWFileEntry&)>& before);
    // Puts the rows in the order `order` gives: row order[i] comes i-th. Anything but a
    // permutation of the rows leaves the list as it is.
    void reorder(const std::vector<std::size_t>& order);

    // Changes on every change other than an append.
    std::uint64_t revision() const { return revision_; }

private:
    std::vector<FileEntryRef> records_;
    std::uint64_t revision_ = 0;
};
