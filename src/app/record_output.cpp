#include "app/record_output.h"

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/console.h"
#include "controller/record_words.h"
#include "platform/output_text.h"
#include "platform/utf8_text.h"

namespace {

using Json = nlohmann::ordered_json;  // keeps the keys in the documented order

// Why a record could not be checked, or "" for a record that was.
std::string whyUnchecked(const TWFileEntry& record) {
    if (!record.reason().empty()) {
        return record.reason();  // a line of a list that is no entry says why too
    }
    const std::string& result = record.result();
    const bool missing = result == sentinels::missing;
    if (!missing && result != sentinels::unreadable) {
        return {};
    }
    return missing ? "No such file or directory" : "cannot be read";
}

// The reason a script is given: the one stderr tells, or for a listed file whose checksum
// is none Tallwick knows, that.
std::string reasonForScripts(const TWFileEntry& record) {
    std::string reason = whyUnchecked(record);
    if (reason.empty() && record.expected() == sentinels::unknown) {
        reason = "The list's checksum is not one Tallwick knows";
    }
    return reason;
}

// STATUS<TAB>EXPECTED<TAB>RESULT<TAB>PATH: always one line of four fields, written into `line`.
void writeRecordTextLine(const TWFileEntry& record, std::string& line) {
    line.assign(recordStateName(classify(record)));
    line += '\t';
    appendEscapedForOutput(line, recordExpectedShown(record));
    line += '\t';
    appendEscapedForOutput(line, record.result());
    line += '\t';
    appendEscapedForOutput(line, record.filepath());
    line += '\n';
}

std::string summaryTextLine(const Counts& counts) {
    return "files: " + std::to_string(counts.files) +
           " computed: " + std::to_string(counts.computed) +
           " verified: " + std::to_string(counts.verified) +
           " failed: " + std::to_string(counts.failed) +
           " errors: " + std::to_string(counts.errors) + "\n";
}

std::string hexOfBytes(std::string_view bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

Json algorithmValue(const TWFileEntry& record) {
    const std::string title = recordAlgorithmTitle(record);
    return title.empty() ? Json(nullptr) : Json(title);
}

// One line: JSON's escapes for control characters, U+FFFD for what is not UTF-8.
std::string jsonLine(const Json& object) {
    return object.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

// `line` is the room each line is made in, kept from record to record.
void printRecord(const TWFileEntry& record, const RecordOutput& output, std::string& line) {
    const RecordState state = classify(record);
    if (output.quiet && (state == RecordState::verified || state == RecordState::computed)) {
        return;
    }
    if (output.format == OutputFormat::json) {
        line = recordObjectLine(record);
    } else {
        writeRecordTextLine(record, line);
    }
    writeStandardOutput(line);
    const std::string reason = whyUnchecked(record);
    if (!reason.empty()) {
        printError(record.filepath() + ": " + reason);
    }
}

}  // namespace

std::string recordObjectLine(const TWFileEntry& record) {
    Json object;
    object["status"] = recordStateName(classify(record));
    object["expected"] = recordExpectedShown(record);
    object["result"] = record.result();
    object["path"] = record.filepath();
    if (!isUtf8(record.filepath())) {
        object["path_bytes"] = hexOfBytes(record.filepath());
    }
    object["algorithm"] = algorithmValue(record);
    const std::string reason = reasonForScripts(record);
    object["reason"] = reason.empty() ? Json(nullptr) : Json(reason);
    return jsonLine(object);
}

std::string summaryObjectLine(const Counts& counts) {
    Json object;
    object["files"] = counts.files;
    object["computed"] = counts.computed;
    object["verified"] = counts.verified;
    object["failed"] = counts.failed;
    object["errors"] = counts.errors;
    return jsonLine(object);
}

std::size_t printRecordsFrom(const RecordList& records, std::size_t first,
                             const RecordOutput& output) {
    std::string line;
    for (std::size_t row = first; row < records.size(); ++row) {
        printRecord(*records[row], output, line);
    }
    return records.size();
}

void printCounts(const Counts& counts, const RecordOutput& output) {
    writeStandardOutput(output.format == OutputFormat::json ? summaryObjectLine(counts)
                                                            : summaryTextLine(counts));
}
