#include "controller/counts.h"

RecordState classify(const TWFileEntry& record) {
    const std::string& result = record.result();
    const std::string& expected = record.expected();
    if (result == sentinels::missing || result == sentinels::unreadable) {
        return RecordState::error;
    }
    if (expected == sentinels::unknown) {
        return RecordState::error;
    }
    if (expected != result) {
        return RecordState::failed;
    }
    return RecordState::verified;
}

const Counts& RecordCounter::update(const RecordList& records) {
    if (records.revision() != revision_ || records.size() < counts_.files) {
        counts_ = Counts();
        revision_ = records.revision();
    }
    for (std::size_t row = counts_.files; row < records.size(); ++row) {
        switch (classify(*records[row])) {
            case RecordState::verified:
                ++counts_.verified;
                break;
            case RecordState::failed:
                ++counts_.failed;
                break;
            case RecordState::error:
                ++counts_.errors;
                break;
        }
    }
    counts_.files = records.size();
    return counts_;
}
