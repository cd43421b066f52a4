#pragma once

#include <array>
#include <string_view>

// The white space a checksum-list line is trimmed of at both ends: ASCII white space and, in
// UTF-8, next line, no-break space, ogham space mark, the spaces U+2000 to U+200A, line and
// paragraph separators, narrow no-break space, medium mathematical space and ideographic
// space. The writer guards names that begin with one of them.
inline constexpr std::array<std::string_view, 19> listWideSpaces = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};

inline bool isListAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whether `text` begins with a character that trimming would remove.
inline bool beginsWithListSpace(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    if (static_cast<unsigned char>(text.front()) < 0x80) {
        return isListAsciiSpace(text.front());
    }
    for (std::string_view space : listWideSpaces) {
        if (text.starts_with(space)) {
            return true;
        }
    }
    return false;
}
