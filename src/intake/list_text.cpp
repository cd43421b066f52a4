// Decoding a checksum list's bytes into the UTF-8 text its readers split into lines.
#include "intake/list_text.h"

#include "intake/intake_failure.h"
#include "platform/file_system.h"

namespace {

constexpr std::string_view utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view utf16LittleMark = "\xFF\xFE";
constexpr std::string_view utf16BigMark = "\xFE\xFF";
constexpr char32_t replacement = 0xFFFD;

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The UTF-16 text after its byte-order mark, as UTF-8.
std::string fromUtf16(std::string_view units, bool bigEndian) {
    auto unitAt = [units, bigEndian](std::size_t i) {
        const auto first = static_cast<unsigned char>(units[i]);
        const auto second = static_cast<unsigned char>(units[i + 1]);
        return static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    std::string out;
    out.reserve(units.size() / 2 * 3 / 2);
    std::size_t i = 0;
    for (; i + 1 < units.size(); i += 2) {
        const char16_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < units.size()) {
            const char16_t low = unitAt(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        const bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
        appendUtf8(out, surrogate ? replacement : char32_t{unit});
    }
    if (i < units.size()) {
        appendUtf8(out, replacement);  // half a unit at the end
    }
    return out;
}

// The line of `text` that begins at `start`, without its line end, and where the next begins.
std::string_view lineAt(std::string_view text, std::size_t start, std::size_t& next) {
    const std::size_t end = text.find('\n', start);
    next = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line =
        text.substr(start, (end == std::string_view::npos ? text.size() : end) - start);
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    return line;
}

constexpr std::string_view signedHead = "-----BEGIN PGP SIGNED MESSAGE-----";
constexpr std::string_view signatureHead = "-----BEGIN PGP SIGNATURE-----";

}  // namespace

std::string decodedListText(std::string bytes) {
    const std::string_view view(bytes);
    if (view.starts_with(utf8Mark)) {
        bytes.erase(0, utf8Mark.size());
        return bytes;
    }
    if (view.starts_with(utf16LittleMark) || view.starts_with(utf16BigMark)) {
        return fromUtf16(view.substr(2), view.starts_with(utf16BigMark));
    }
    return bytes;
}

std::optional<std::string> readListText(const std::string& path, RecordSink& errors) {
    FileContents contents = readWholeFile(path, kLargestChecksumList);
    if (!contents.bytes) {
        errors.takeRecord(unreadableRecord(
            path, contents.tooLarge ? "Too large to be a checksum list" : contents.whyNot));
        return std::nullopt;
    }
    std::string text = decodedListText(std::move(*contents.bytes));
    if (isClearSigned(text)) {
        return withoutSignatureArmour(text);
    }
    return text;
}

bool isClearSigned(std::string_view text) {
    std::size_t next = 0;
    return lineAt(text, 0, next) == signedHead;
}

std::string withoutSignatureArmour(std::string_view text) {
    std::size_t next = 0;
    if (lineAt(text, 0, next) != signedHead) {
        return std::string(text);
    }
    // The armour's lines are kept as empty ones, so that lines keep their numbers: the first,
    // then its headers ("Hash: SHA256") up to the first empty line.
    std::string out = "\n";
    while (next < text.size()) {
        out.push_back('\n');
        if (lineAt(text, next, next).empty()) {
            break;
        }
    }
    while (next < text.size()) {
        const std::size_t start = next;
        std::string_view line = lineAt(text, start, next);
        if (line == signatureHead) {
            break;
        }
        if (line.starts_with("- ")) {
            line.remove_prefix(2);
        }
        out.append(line).push_back('\n');
    }
    return out;
}
