/*
 * Turns bytes into text fit for one line by copying plain stretches whole and replacing each
 * backslash or control byte with its escape.
 */
#include "platform/output_text.h"

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr unsigned char kDelete = 0x7F;

// Takes an unsigned byte: where char is signed, a byte from 0x80 up would be negative and count as
// a control.
bool isControl(unsigned char byte) {
    return byte < 0x20 || byte == kDelete;
}

void appendEscape(std::string& out, unsigned char byte) {
    switch (byte) {
        case '\\':
            out += "\\\\";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        default:
            out += "\\x";
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 0x0F];
    }
}

}  // namespace

std::string escapedForOutput(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    appendEscapedForOutput(out, bytes);
    return out;
}

// `from` marks the first byte not yet copied. For a, tab, b, c the tab at 1 appends "a" and "\t"
// and sets `from` to 2; the last append adds "bc".
void appendEscapedForOutput(std::string& out, std::string_view bytes) {
    // Runs of bytes written as they are go in whole.
    std::size_t from = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\\' || isControl(byte)) {
            out.append(bytes, from, i - from);
            appendEscape(out, byte);
            from = i + 1;
        }
    }
    out.append(bytes, from, bytes.size() - from);
}
