#include "platform/output_text.h"

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr unsigned char kDelete = 0x7F;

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
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\' || isControl(byte)) {
            appendEscape(out, byte);
        } else {
            out += c;
        }
    }
    return out;
}
