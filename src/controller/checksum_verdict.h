#pragma once

#include <string>

#include "intake/clipboard_checksum.h"
#include "model/file_entry.h"

// What Verify Against a Checksum says: of the checksum the user typed before it is checked,
// and of the record that checking it gave.

// The outcome of one file checked against a typed checksum.
struct ChecksumVerdict {
    enum class Kind { matches, doesNotMatch, notChecked };
    Kind kind = Kind::notChecked;
    std::string algorithm;  // "SHA-256": the algorithm the expected checksum is of
    std::string expected;   // the typed checksum, upper-case digits
    std::string computed;   // the file's checksum; "" when it could not be read
    std::string reason;     // why it could not be checked ("No such file or directory")
};

// The verdict on a record compared with a typed checksum.
ChecksumVerdict verdictOf(const TWFileEntry& record);

// The name of the algorithm a typed checksum is of ("SHA-256"): the one a word before the
// digits names, which must agree with their length, or the one their length calls for. ""
// while the text holds no one checksum.
std::string typedAlgorithmName(const ClipboardChecksum& typed);

// Why a typed text is no one checksum, in a sentence for the dialog; "" when it is one.
std::string typedChecksumProblem(const ClipboardChecksum& typed);
