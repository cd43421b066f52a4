// The checksum-list reader: each entry line of an SFV file becomes a pending entry that
// carries its expected checksum, or an error record that goes straight into the list.
//
// A list is taken as bytes (UTF-16 ones decoded to UTF-8 first, a clear-signed one read for
// the text it signs): names are the file system's own bytes, whatever their encoding.
// Lines are the pieces between line feeds, trimmed of white space at both ends; a line is a
// name, one blank, and a checksum, split at the last blank.
#include "intake/sfv_reader.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "checksum/checksum.h"
#include "intake/intake_failure.h"
#include "intake/list_records.h"

namespace {

// The white space and line-end characters beyond ASCII, in UTF-8: next line, no-break
// space, ogham space mark, the spaces U+2000 to U+200A, line and paragraph separators,
// narrow no-break space, medium mathematical space and ideographic space.
constexpr std::array<std::string_view, 19> wideSpaces = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The length in bytes of the white space character that `text` begins with, or 0.
std::size_t spaceAtFront(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    if (isAsciiSpace(text.front())) {
        return 1;
    }
    if (static_cast<unsigned char>(text.front()) < 0x80) {
        return 0;  // no wide space begins with an ASCII byte
    }
    for (std::string_view space : wideSpaces) {
        if (text.starts_with(space)) {
            return space.size();
        }
    }
    return 0;
}

// The same for the character `text` ends with. A UTF-8 lead byte is never a continuation
// byte, so a match at the end is a whole character.
std::size_t spaceAtBack(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    if (isAsciiSpace(text.back())) {
        return 1;
    }
    if (static_cast<unsigned char>(text.back()) < 0x80) {
        return 0;  // every wide space ends with a continuation byte
    }
    for (std::string_view space : wideSpaces) {
        if (text.ends_with(space)) {
            return space.size();
        }
    }
    return 0;
}

std::string_view trimmed(std::string_view piece) {
    while (const std::size_t n = spaceAtFront(piece)) {
        piece.remove_prefix(n);
    }
    while (const std::size_t n = spaceAtBack(piece)) {
        piece.remove_suffix(n);
    }
    return piece;
}

struct ListedFile {
    std::string_view name;
    std::string_view checksum;  // "" when the line holds no blank
};

// The name and checksum of an entry line; false for an empty line or a comment.
bool readEntryLine(std::string_view piece, ListedFile& listed) {
    const std::string_view line = trimmed(piece);
    if (line.empty() || line.front() == ';') {
        return false;
    }
    const std::size_t blank = line.rfind(' ');
    if (blank == std::string_view::npos) {
        listed = {line, {}};
    } else {
        listed = {line.substr(0, blank), line.substr(blank + 1)};
    }
    return true;
}

void readList(const std::string& path, AIQueue<const TWFileEntry>& pending, RecordSink& errors,
              std::vector<std::size_t>* entryLines) {
    const std::optional<std::string> text = readListText(path, errors);
    if (!text) {
        return;
    }
    ListRecords records(path, pending, errors, entryLines);
    std::string_view rest = *text;
    for (std::size_t lineNumber = 1;; ++lineNumber) {
        const std::size_t end = rest.find('\n');
        ListedFile listed;
        if (readEntryLine(rest.substr(0, end), listed)) {
            records.takeEntry(listed.name, listed.checksum, isRecognizedChecksum(listed.checksum),
                              ListedName::mayBeFromWindows, lineNumber);
        }
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
    records.finish();
}

}  // namespace

void readSFVFile(const std::string& path, AIQueue<const TWFileEntry>& pending, RecordSink& errors,
                 std::vector<std::size_t>* entryLines) {
    guardedIntake(path, errors, [&] { readList(path, pending, errors, entryLines); });
}
