// The lines of a saved coreutils list, and the coreutils escaping of their names.
#include "intake/gnu_list_writer.h"

#include <algorithm>

namespace {

bool needsEscaping(std::string_view name) {
    return std::any_of(name.begin(), name.end(),
                       [](char c) { return c == '\\' || c == '\n' || c == '\r'; });
}

// Shifts only the letters A to Z, so 'F' becomes 'f' while digits pass through unchanged, whatever
// the locale.
char lowerCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

void appendDigestLine(std::string& text, std::string_view checksum, std::string_view name) {
    const bool escaped = needsEscaping(name);
    if (escaped) {
        // The mark has to come before the checksum: readDigestList decodes a name only when its
        // line begins with a backslash, and would otherwise keep both backslashes of a doubled
        // one.
        text.push_back('\\');
    }
    std::transform(checksum.begin(), checksum.end(), std::back_inserter(text), lowerCase);
    text.append("  ");
    if (!escaped) {
        text.append(name);
    } else {
        // Escaping line feeds keeps one entry on one line, since the reader splits there first.
        for (char c : name) {
            switch (c) {
                case '\\':
                    text.append("\\\\");
                    break;
                case '\n':
                    text.append("\\n");
                    break;
                case '\r':
                    text.append("\\r");
                    break;
                default:
                    text.push_back(c);
            }
        }
    }
    text.push_back('\n');
}
