#pragma once

#include <string>
#include <string_view>

// Names and other bytes of the user's as they are written to a terminal or a line-based
// output (the batch mode's lines, its progress line, its messages on stderr): one line stays
// one line and no byte can act on the terminal.
//
// "\" is written "\\", tab "\t", line feed "\n", carriage return "\r", every other byte below
// 0x20 and DEL (0x7F) "\xhh" with two lower-case hexadecimal digits ("\x1b"). Every other
// byte, those from 0x80 up included (UTF-8 or not), is written as it is.
std::string escapedForOutput(std::string_view bytes);
// The same, appended to `out`.
void appendEscapedForOutput(std::string& out, std::string_view bytes);
