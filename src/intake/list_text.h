#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/record_sink.h"

// The largest checksum list that is read: far beyond any real one (a million entries take
// some 50 MB), and little enough to be held in memory whole. A larger file, or one whose
// size cannot be trusted (a sparse file reports what it never stored), is not a list.
inline constexpr std::uint64_t kLargestChecksumList = std::uint64_t{1} << 30;  // 1 GiB

// The text of a checksum list as its readers take it: UTF-8 without a byte-order mark. A list
// that begins with the byte-order mark of UTF-16 (little or big endian) is decoded from
// UTF-16 first; a unit that names no character (an unpaired surrogate, an odd byte at the end)
// becomes U+FFFD. Any other list is taken as it is, byte for byte.
std::string decodedListText(std::string bytes);

// The list at `path`, read whole and decoded, and of a clear-signed list the text it signs
// (see withoutSignatureArmour), whatever its format; none when it cannot be read, and then
// `errors` has had its "Unreadable" record with the reason.
std::optional<std::string> readListText(const std::string& path, RecordSink& errors);

// The signed text of a clear-signed PGP message ("-----BEGIN PGP SIGNED MESSAGE-----", its
// armour headers up to an empty line, the text, "-----BEGIN PGP SIGNATURE-----" and the
// signature), its dash-escaped lines ("- -...") restored and each line of the armour before
// it left as an empty line, so that the lines keep their numbers; `text` itself when it is no
// such message. The signature is not checked.
std::string withoutSignatureArmour(std::string_view text);
bool isClearSigned(std::string_view text);
