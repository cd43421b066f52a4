#include "platform/natural_order.h"

#include <string.h>  // strxfrm
#include <cstring>

namespace {

// Marks that begin each run in a key. An end comes before any run, so that a name that is the
// start of another comes first; then a blank or an ASCII sign ("photo.jpg" before
// "photo1.jpg"); then numbers; then text.
constexpr char kEnd = '\x00';
constexpr char kSign = '\x01';
constexpr char kNumber = '\x02';
constexpr char kText = '\x03';

enum class Run { number, sign, text };

// What run a character belongs to: a digit, a blank or ASCII sign, or anything else (letters,
// and every byte of a character beyond ASCII).
Run runOf(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= '0' && byte <= '9') {
        return Run::number;
    }
    const bool letterOrDigit = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
    return byte < 0x80 && !letterOrDigit ? Run::sign : Run::text;
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A run of digits: its length without leading zeros (four bytes, most significant first), then
// those digits. A longer number is a larger one; numbers of one length compare digit by digit.
void appendNumber(std::string& key, std::string_view digits) {
    const std::size_t first = digits.find_first_not_of('0');
    const std::string_view value =
        first == std::string_view::npos ? std::string_view() : digits.substr(first);
    key += kNumber;
    const std::size_t length = value.size();
    for (int shift = 24; shift >= 0; shift -= 8) {
        key += static_cast<char>((length >> shift) & 0xFF);
    }
    key.append(value);
}

// A run of other characters: its collation key in the locale, then a zero that ends it (the
// collation key holds no zero byte).
void appendText(std::string& key, std::string_view text) {
    std::string lowered(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        lowered[i] = lowerAscii(text[i]);
    }
    key += kText;
    const std::size_t room = ::strxfrm(nullptr, lowered.c_str(), 0);
    std::string collated(room + 1, '\0');
    ::strxfrm(collated.data(), lowered.c_str(), collated.size());
    collated.resize(std::strlen(collated.c_str()));
    key.append(collated);
    key += kEnd;
}

}  // namespace

std::string naturalSortKey(std::string_view name) {
    std::string key;
    key.reserve(name.size() * 2 + 16);
    std::size_t at = 0;
    while (at < name.size()) {
        const Run run = runOf(name[at]);
        if (run == Run::sign) {
            // Each sign a run of its own, by its byte: signs are where names divide.
            key += kSign;
            key += name[at++];
            continue;
        }
        std::size_t end = at;
        while (end < name.size() && runOf(name[end]) == run) {
            ++end;
        }
        if (run == Run::number) {
            appendNumber(key, name.substr(at, end - at));
        } else {
            appendText(key, name.substr(at, end - at));
        }
        at = end;
    }
    // Names equal so far (case, leading zeros, characters the locale ignores) go by their
    // bytes, after an end that sorts before any further run.
    key += kEnd;
    key.append(name);
    return key;
}
