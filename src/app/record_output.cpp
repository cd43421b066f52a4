#include "app/record_output.h"

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/console.h"
#include "checksum/checksum.h"
#include "platform/output_text.h"

namespace {

using Json = nlohmann::ordered_json;  // keeps the keys in the documented order

const char* stateName(RecordState state) {
    switch (state) {
        case RecordState::verified:
            return "verified";
        case RecordState::failed:
            return "failed";
        case RecordState::error:
            break;
    }
    return "error";
}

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

// STATUS<TAB>EXPECTED<TAB>RESULT<TAB>PATH: always one line of four fields.
std::string recordTextLine(const TWFileEntry& record) {
    return std::string(stateName(classify(record))) + "\t" + escapedForOutput(record.expected()) +
           "\t" + escapedForOutput(record.result()) + "\t" + escapedForOutput(record.filepath()) +
           "\n";
}

std::string summaryTextLine(const Counts& counts) {
    return "files: " + std::to_string(counts.files) +
           " verified: " + std::to_string(counts.verified) +
           " failed: " + std::to_string(counts.failed) +
           " errors: " + std::to_string(counts.errors) + "\n";
}

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0U) == 0x80U;
}

// The length of the well-formed UTF-8 sequence that starts at `text[at]`, or 0 when none
// does. Well-formed as Unicode defines it: no overlong form, no surrogate, nothing above
// U+10FFFF, no sequence cut short.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;  // the range the second byte must lie in
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : low;    // below: overlong
        high = lead == 0xED ? 0x9F : high;  // above: surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;    // below: overlong
        high = lead == 0xF4 ? 0x8F : high;  // above: beyond U+10FFFF
    } else {
        return 0;
    }
    if (text.size() - at < length) {
        return 0;
    }
    const auto second = static_cast<unsigned char>(text[at + 1]);
    if (second < low || second > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (!isContinuation(static_cast<unsigned char>(text[at + i]))) {
            return 0;
        }
    }
    return length;
}

bool isUtf8(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = sequenceLength(text, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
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

// A checksum text that names an algorithm by its length: not empty and no sentinel.
bool namesAlgorithm(std::string_view checksum) {
    return !checksum.empty() && checksum != sentinels::missing &&
           checksum != sentinels::unreadable && checksum != sentinels::unknown;
}

Json algorithmValue(const TWFileEntry& record) {
    for (const std::string* checksum : {&record.result(), &record.expected()}) {
        if (namesAlgorithm(*checksum)) {
            return std::string(algorithmTitle(algorithmForChecksum(*checksum)));
        }
    }
    return nullptr;
}

// One line: JSON's escapes for control characters, U+FFFD for what is not UTF-8.
std::string jsonLine(const Json& object) {
    return object.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

void printRecord(const TWFileEntry& record, const RecordOutput& output) {
    const RecordState state = classify(record);
    if (output.quiet && state == RecordState::verified) {
        return;
    }
    writeStandardOutput(output.format == OutputFormat::json ? recordObjectLine(record)
                                                            : recordTextLine(record));
    const std::string reason = whyUnchecked(record);
    if (!reason.empty()) {
        printError(record.filepath() + ": " + reason);
    }
}

}  // namespace

std::string recordObjectLine(const TWFileEntry& record) {
    Json object;
    object["status"] = stateName(classify(record));
    object["expected"] = record.expected();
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
    object["verified"] = counts.verified;
    object["failed"] = counts.failed;
    object["errors"] = counts.errors;
    return jsonLine(object);
}

void printRecords(const RecordList& records, const Counts& counts, const RecordOutput& output) {
    for (const FileEntryRef& record : records) {
        printRecord(*record, output);
    }
    writeStandardOutput(output.format == OutputFormat::json ? summaryObjectLine(counts)
                                                            : summaryTextLine(counts));
}
