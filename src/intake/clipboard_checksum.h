#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "checksum/checksum.h"

// What the clipboard holds when the user compares a file with it: one checksum, or why not.
//
// The text is cut at blanks (ASCII white space, the wide spaces a checksum list is trimmed of,
// and the zero-width space web pages put into long values) into groups, and the groups are
// joined: "DE AD BE EF", "deadbeef\n" and a checksum a web page shows in groups of eight all
// give one checksum. A group of 32 digits or more is a whole checksum in itself, so beside
// another group it means the clipboard holds several. A "0x" or "0X" before the first group is
// dropped ("0xDEADBEEF"); anywhere else it is text. Case is ignored. The digits joined must be
// 8, 32, 40, 64 or 128 hexadecimal digits, which name the algorithm (checksum/checksum.h).
//
// A text of one line may also be a line of a checksum list, or a checksum with its
// algorithm's name before it; the checksum is taken from it as above:
//   HEX  NAME, HEX *NAME     a coreutils line (a name of hexadecimal digits and blanks alone
//                            reads as more digits)
//   ALGO (NAME) = HEX        a BSD line
//   ALGO: HEX, ALGO HEX      "SHA256: ab12...", "sha256 ab12..."
// ALGO is CRC32, MD5, SHA1, SHA256 or SHA512, in any case, with or without a "-" (SHA-256).
// A checksum whose length names another algorithm than ALGO is refused.
struct ClipboardChecksum {
    enum class Problem {
        none,            // `checksum` holds the checksum
        empty,           // nothing but blanks
        notHexadecimal,  // some character is neither a blank nor a hexadecimal digit
        wrongLength,     // hexadecimal digits, `digits` of them, which name no algorithm
        several,         // more than one checksum
        otherAlgorithm,  // `digits` digits, the length of another algorithm than `named`
    };
    Problem problem = Problem::empty;
    std::string checksum;    // upper-case digits, no blanks; "" unless problem is none
    std::size_t digits = 0;  // the hexadecimal digits the text holds, when it holds only those
    std::optional<ChecksumAlgorithm> named;  // the algorithm the text names beside the digits
};

ClipboardChecksum checksumOnClipboard(std::string_view text);
