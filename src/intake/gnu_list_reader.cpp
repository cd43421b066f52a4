// The reader of coreutils and BSD-tag checksum lists.
#include "intake/gnu_list_reader.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "checksum/checksum.h"
#include "intake/intake_failure.h"
#include "intake/list_records.h"
#include "intake/list_text.h"
#include "platform/path_text.h"

namespace {

struct Tag {
    std::string_view name;
    ChecksumAlgorithm algorithm;
};
constexpr std::array<Tag, 5> kTags{{{"MD5", ChecksumAlgorithm::MD5},
                                    {"SHA1", ChecksumAlgorithm::SHA1},
                                    {"SHA256", ChecksumAlgorithm::SHA256},
                                    {"SHA512", ChecksumAlgorithm::SHA512},
                                    {"CRC32", ChecksumAlgorithm::CRC32}}};

struct Entry {
    std::string name;
    std::string_view checksum;
    bool recognized = false;
    bool knownTag = false;  // a BSD line whose tag names an algorithm here
};

bool isHex(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return hexDigitValue(c) >= 0; });
}

bool hasChecksumLength(std::string_view field) {
    return checksumLength(algorithmForChecksumLength(field.size())) == field.size();
}

// An escaped name decoded; none when it holds a backslash that stands for nothing.
std::optional<std::string> unescaped(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '\\') {
            out.push_back(name[i]);
            continue;
        }
        if (++i == name.size()) {
            return std::nullopt;
        }
        switch (name[i]) {
            case '\\':
                out.push_back('\\');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

std::optional<std::string> nameOf(std::string_view name, bool escaped) {
    if (name.empty()) {
        return std::nullopt;
    }
    return escaped ? unescaped(name) : std::string(name);
}

// The algorithm a BSD tag names, in any letter case; none for a tag of no algorithm here.
std::optional<ChecksumAlgorithm> algorithmOfTag(std::string_view tag) {
    for (const Tag& known : kTags) {
        if (lowercaseString(tag) == lowercaseString(known.name)) {
            return known.algorithm;
        }
    }
    return std::nullopt;
}

bool isTagCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

// "TAG (NAME) = HEX", with one blank or more before the "(" (rhash pads the shorter tags to
// align the names: "MD5   (NAME)"). The name runs to the last ") = ", so a name may hold one
// itself.
std::optional<Entry> bsdEntry(std::string_view line, bool escaped) {
    const std::size_t tagEnd = static_cast<std::size_t>(
        std::find_if_not(line.begin(), line.end(), isTagCharacter) - line.begin());
    const std::size_t open = line.find_first_not_of(' ', tagEnd);
    if (tagEnd == 0 || open == tagEnd || open == std::string_view::npos || line[open] != '(') {
        return std::nullopt;
    }
    const std::size_t close = line.rfind(") = ");
    if (close == std::string_view::npos || close < open + 1) {
        return std::nullopt;
    }
    std::optional<std::string> name = nameOf(line.substr(open + 1, close - open - 1), escaped);
    const std::string_view checksum = line.substr(close + 4);
    if (!name || checksum.empty()) {
        return std::nullopt;
    }
    const std::optional<ChecksumAlgorithm> tagged = algorithmOfTag(line.substr(0, tagEnd));
    const bool recognized =
        tagged && isRecognizedChecksum(checksum) && checksum.size() == checksumLength(*tagged);
    return Entry{std::move(*name), checksum, recognized, tagged.has_value()};
}

// "HEX  NAME" or "HEX *NAME". The first field is a checksum when it is hexadecimal or has an
// algorithm's length; a line whose first field is neither is no entry of this form.
std::optional<Entry> gnuEntry(std::string_view line, bool escaped) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos || blank == 0) {
        return std::nullopt;
    }
    const std::string_view checksum = line.substr(0, blank);
    if (!isHex(checksum) && !hasChecksumLength(checksum)) {
        return std::nullopt;
    }
    std::string_view rest = line.substr(blank + 1);
    if (rest.starts_with(' ') || rest.starts_with('*')) {
        rest.remove_prefix(1);
    }
    std::optional<std::string> name = nameOf(rest, escaped);
    if (!name) {
        return std::nullopt;
    }
    return Entry{std::move(*name), checksum, isRecognizedChecksum(checksum)};
}

// A line of either form. One whose tag names no algorithm here may also be a coreutils line
// whose name begins with "(" ("HEX  (a) = b"): it is that when it reads as one.
std::optional<Entry> entryOfLine(std::string_view line, bool escaped) {
    std::optional<Entry> bsd = bsdEntry(line, escaped);
    if (bsd && bsd->knownTag) {
        return bsd;
    }
    std::optional<Entry> gnu = gnuEntry(line, escaped);
    return gnu ? gnu : bsd;
}

void readLines(std::string_view text, ListRecords& records) {
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        while (line.starts_with(' ') || line.starts_with('\t')) {
            line.remove_prefix(1);
        }
        if (line.empty() || line.starts_with('#')) {
            continue;
        }
        const bool escaped = line.starts_with('\\');
        if (escaped) {
            line.remove_prefix(1);
        }
        std::optional<Entry> entry = entryOfLine(line, escaped);
        if (entry) {
            // An escaped name is exact: coreutils wrote "\\" for a backslash of the name.
            records.takeEntry(entry->name, entry->checksum, entry->recognized,
                              escaped ? ListedName::exact : ListedName::mayBeFromWindows,
                              lineNumber);
        } else {
            records.takeNonEntry(lineNumber);
        }
    }
}

void readList(const std::string& path, AIQueue<const TWFileEntry>& pending, RecordSink& errors,
              std::vector<std::size_t>* entryLines) {
    const std::optional<std::string> text = readListText(path, errors);
    if (!text) {
        return;
    }
    ListRecords records(path, pending, errors, entryLines);
    readLines(*text, records);
    records.finish();
}

}  // namespace

void readDigestList(const std::string& path, AIQueue<const TWFileEntry>& pending,
                    RecordSink& errors, std::vector<std::size_t>* entryLines) {
    guardedIntake(path, errors, [&] { readList(path, pending, errors, entryLines); });
}
