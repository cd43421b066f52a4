/*
 * Translates between file: URIs and plain byte paths, in both directions. Reading splits a list
 * into lines, hands each to the single-URI parser and keeps the non-empty answers, so an empty
 * string is the signal for "no local file" throughout. The parser checks scheme and host first,
 * cuts the query and fragment, and only then decodes the escapes. Writing escapes byte by byte,
 * which makes the two directions inverse for absolute paths without a NUL byte.
 */
#include "platform/uri_list.h"

#include "platform/path_text.h"

namespace {

// Percent-decoding to bytes; a "%" not followed by two hex digits stays as it is.
std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text: in "%41" at i = 0, 2 < 3 holds and gives "A",
        // while "%4" is copied unchanged.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexDigitValue(text[i + 1]);
            const int low = hexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// Only `text` is lowered, and only its ASCII letters, so `prefix` must be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string filePathFromUri(std::string_view uri) {
    if (!startsWithNoCase(uri, "file:")) {
        return "";
    }
    std::string_view rest = uri.substr(5);
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        // Without a slash, `slash` is npos and the host is all that remains; that case is turned
        // away below, having no path.
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !startsWithNoCase(host, "localhost")) {
            return "";
        }
        if (!host.empty() && host.size() != 9) {
            return "";  // a host that merely begins with "localhost"
        }
        if (slash == std::string_view::npos) {
            return "";
        }
        rest.remove_prefix(slash);
    }
    // Query and fragment are no part of a file's path.
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.empty() || rest[0] != '/') {
        return "";
    }
    // Decoded only after the cut above, so an escaped "%3F" or "%23" stays in the name as "?" or
    // "#".
    std::string path = percentDecoded(rest);
    if (path.find('\0') != std::string::npos) {
        return "";  // no file name holds a NUL byte
    }
    return path;
}

std::vector<std::string> filePathsFromUriList(std::string_view list) {
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find('\n', start);
        if (end == std::string_view::npos) {
            end = list.size();
        }
        std::string_view line = list.substr(start, end - start);
        // Moved on before any `continue`, so skipped lines cannot stall the loop; after a last
        // line without LF it passes the list's size and ends it.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::string path = filePathFromUri(line);
        if (!path.empty()) {
            paths.push_back(std::move(path));
        }
    }
    return paths;
}

std::string uriListOfPaths(const std::vector<std::string>& paths) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string list;
    for (const std::string& path : paths) {
        list += "file://";
        for (const char c : path) {
            // Unsigned, so that bytes from 0x80 up give an index of 0 to 15 below: 0xE9 becomes 14
            // and 9, written "%E9".
            const auto byte = static_cast<unsigned char>(c);
            const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                               (byte >= '0' && byte <= '9') || byte == '/' || byte == '-' ||
                               byte == '.' || byte == '_' || byte == '~';
            if (plain) {
                list += c;
            } else {
                list += '%';
                list += kDigits[byte >> 4];
                list += kDigits[byte & 0x0F];
            }
        }
        list += "\r\n";
    }
    return list;
}
