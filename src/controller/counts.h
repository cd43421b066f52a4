#pragma once

#include <cstddef>
#include <cstdint>

#include "model/file_entry.h"
#include "model/record_list.h"

// What the counters make of one record (the rule stands beside RecordState).
inline RecordState classify(const TWFileEntry& record) {
    return record.state();
}

struct Counts {
    std::size_t files = 0;  // computed + verified + failed + errors
    std::size_t computed = 0;
    std::size_t verified = 0;
    std::size_t failed = 0;
    std::size_t errors = 0;
    // Counts one more record, of `state`.
    void add(RecordState state);
};

// The counts of a full recount of a RecordList, kept up to date at constant cost per
// appended record; the list is recounted whole only after it changed in another way.
class RecordCounter {
public:
    const Counts& update(const RecordList& records);

private:
    Counts counts_;
    std::uint64_t revision_ = 0;
};
