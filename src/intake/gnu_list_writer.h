#pragma once

#include <string>
#include <string_view>

// One line of a coreutils list, as sha256sum writes it: the checksum in lower case, two
// blanks, the name, a line feed. A name holding a backslash, a line feed or a carriage return
// is written escaped (\\, \n, \r) and the line then begins with a backslash; every other
// byte of the name is written as it is.
void appendDigestLine(std::string& text, std::string_view checksum, std::string_view name);
