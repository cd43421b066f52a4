/*
 * Tallies records by state, using the running total as the index of the next uncounted record, so
 * a call resumes where the last one stopped.
 */
#include "controller/counts.h"

const Counts& RecordCounter::update(const RecordList& records) {
    // With 5 counted and 8 records at an unchanged revision, records 5 to 7 are classified; a new
    // revision or a shorter list starts again at 0.
    if (records.revision() != revision_ || records.size() < counts_.files) {
        counts_ = Counts();
        revision_ = records.revision();
    }
    while (counts_.files < records.size()) {
        records.prefetch(counts_.files + RecordList::kPrefetchDistance);
        counts_.add(classify(*records[counts_.files]));
    }
    return counts_;
}

// The total rises whatever the state, since update() relies on it to move on to the next record
// and to end its loop.
void Counts::add(RecordState state) {
    switch (state) {
        case RecordState::computed:
            ++computed;
            break;
        case RecordState::verified:
            ++verified;
            break;
        case RecordState::failed:
            ++failed;
            break;
        case RecordState::error:
            ++errors;
            break;
    }
    ++files;
}
