/*
 * Keeps two stacks of steps, newest at the back, and moves a step from one to the other as it is
 * undone or redone. Both directions run through the same exchange, which finds one side's records
 * by identity, takes them out and puts the other side in. A new command empties the redo stack.
 */
#include "controller/undo_steps.h"

#include <algorithm>
#include <unordered_map>

void UndoSteps::did(Step step) {
    undo_.push_back(std::move(step));
    if (undo_.size() > kMostSteps) {
        undo_.erase(undo_.begin());
    }
    redo_.clear();
}

bool UndoSteps::undo(RecordList& records) {
    if (undo_.empty()) {
        return false;
    }
    Step step = std::move(undo_.back());
    undo_.pop_back();
    // The exchange rewrites `after` with the rows its records stand in now, so a later redo puts
    // them there and not at their first places.
    exchange(records, step.after, step.before);
    redo_.push_back(std::move(step));
    return true;
}

bool UndoSteps::redo(RecordList& records) {
    if (redo_.empty()) {
        return false;
    }
    Step step = std::move(redo_.back());
    redo_.pop_back();
    exchange(records, step.before, step.after);
    undo_.push_back(std::move(step));
    return true;
}

void UndoSteps::clear() {
    undo_.clear();
    redo_.clear();
}

void UndoSteps::exchange(RecordList& records, std::vector<Placed>& out,
                         const std::vector<Placed>& in) {
    std::unordered_map<const TWFileEntry*, std::size_t> wanted;
    for (std::size_t i = 0; i < out.size(); ++i) {
        wanted.emplace(out[i].record.get(), i);
    }
    std::vector<std::size_t> rows;
    std::vector<Placed> found;
    for (std::size_t row = 0; row < records.size(); ++row) {
        if (wanted.contains(records[row].get())) {
            rows.push_back(row);
            found.push_back({row, records[row]});
        }
    }
    out = std::move(found);  // where they stood, for the way back; the gone ones are dropped
    records.removeRows(std::move(rows));
    std::vector<std::pair<std::size_t, FileEntryRef>> back;
    back.reserve(in.size());
    for (const Placed& each : in) {
        back.emplace_back(each.row, each.record);
    }
    // The insertion gets its rows in ascending order; records that share a row keep their order in
    // the step.
    std::stable_sort(back.begin(), back.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    records.insertRows(back);
}
