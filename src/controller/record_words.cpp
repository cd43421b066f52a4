#include "controller/record_words.h"

#include "checksum/checksum.h"

namespace {

// A checksum text that names an algorithm by its length: not empty and no sentinel.
bool namesAlgorithm(std::string_view checksum) {
    return !checksum.empty() && checksum != sentinels::missing &&
           checksum != sentinels::unreadable && checksum != sentinels::unknown;
}

}  // namespace

std::string_view recordStateName(RecordState state) {
    switch (state) {
        case RecordState::computed:
            return "computed";
        case RecordState::verified:
            return "verified";
        case RecordState::failed:
            return "failed";
        case RecordState::error:
            break;
    }
    return "error";
}

const std::string& recordExpectedShown(const TWFileEntry& record) {
    static const std::string nothing;
    return record.state() == RecordState::computed ? nothing : record.expected();
}

std::string recordAlgorithmTitle(const TWFileEntry& record) {
    for (const std::string* checksum : {&record.result(), &record.expected()}) {
        if (namesAlgorithm(*checksum)) {
            return std::string(algorithmTitle(algorithmForChecksum(*checksum)));
        }
    }
    return {};
}
