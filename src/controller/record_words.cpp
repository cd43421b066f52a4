#include "controller/record_words.h"

#include "checksum/checksum.h"

namespace {

// A checksum text that names an algorithm by its length: not empty and no sentinel.
bool namesAlgorithm(std::string_view checksum) {
    return !checksum.empty() && checksum != sentinels::missing &&
           checksum != sentinels::unreadable && checksum != sentinels::unknown;
}

// "1 file differs from its list" or "N files differ from their list".
std::string differingClause(std::size_t files) {
    return files == 1 ? "1 file differs from its list"
                      : std::to_string(files) + " files differ from their list";
}

// "M files are missing", or after a clause on differing files "M are missing".
std::string missingClause(std::size_t files, bool afterDiffering) {
    const std::string noun = afterDiffering ? "" : (files == 1 ? " file" : " files");
    return std::to_string(files) + noun + (files == 1 ? " is missing" : " are missing");
}

// What the saved list does with them, in the same clauses.
std::string savedListClause(std::size_t differing, std::size_t missing) {
    std::string text = "The saved list will ";
    if (differing > 0) {
        text += differing == 1 ? "hold the differing file's current checksum"
                               : "hold the differing files' current checksums";
    }
    if (missing > 0) {
        text += differing > 0 ? " and leave " : "leave ";
        text += missing == 1 ? "the missing one out" : "the missing ones out";
    }
    return text + ".";
}

}  // namespace

std::string saveChangesWarning(const RecordList& records) {
    std::size_t differing = 0;
    std::size_t missing = 0;
    for (const FileEntryRef& record : records) {
        differing += record->state() == RecordState::failed ? 1 : 0;
        missing += record->result() == sentinels::missing ? 1 : 0;
    }
    if (differing == 0 && missing == 0) {
        return "";
    }
    std::string text = differing > 0 ? differingClause(differing) : "";
    if (missing > 0) {
        text += (differing > 0 ? " and " : "") + missingClause(missing, differing > 0);
    }
    return text + ". " + savedListClause(differing, missing);
}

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
