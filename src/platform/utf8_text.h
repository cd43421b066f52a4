#pragma once

#include <string>
#include <string_view>

// UTF-8 as Unicode defines it well-formed: no overlong form, no surrogate, nothing above
// U+10FFFF, no sequence cut short.

bool isUtf8(std::string_view text);

// The text with each byte that starts no well-formed sequence replaced by U+FFFD; the
// well-formed sequences stay as they are.
std::string withReplacementCharacters(std::string_view text);
