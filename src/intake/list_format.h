#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checksum/checksum.h"
#include "model/file_entry.h"
#include "model/linked_list.h"
#include "model/record_sink.h"

// The kinds of checksum list, told by the file's name alone:
//   sfv      *.sfv
//   digests  *.md5, *.sha1, *.sha256, *.sha512, *.checksum, *-CHECKSUM (as Fedora names
//            its images' lists); MD5SUMS, SHA1SUMS, SHA256SUMS, SHA512SUMS, CHECKSUM (the
//            coreutils and BSD-tag lists)
// Extensions and names in any letter case. Any other name is no list.
enum class ListFormat { none, sfv, digests };
ListFormat listFormatOfName(std::string_view path);

// Reads the list at `path` with its format's reader; a name of no list format is read as SFV.
// `entryLines`, when given, gets the line number of each entry put into `pending`, in order.
void readChecksumList(const std::string& path, AIQueue<const TWFileEntry>& pending,
                      RecordSink& errors, std::vector<std::size_t>* entryLines = nullptr);

// The formats a list is saved in, in the order the save panel offers them: SFV (any
// algorithm's checksums), then the coreutils lists of one algorithm each.
enum class SaveFormat { sfv, sha256, sha512, sha1, md5 };
struct SaveFormatInfo {
    SaveFormat format;
    std::string_view extension;                  // without the dot
    std::string_view title;                      // "SHA-256 list"
    std::optional<ChecksumAlgorithm> algorithm;  // the one algorithm it holds; none for SFV
};
const std::array<SaveFormatInfo, 5>& saveFormats();
const SaveFormatInfo& saveFormatInfo(SaveFormat format);
// The list the tools of `algorithm` write: its coreutils list, or SFV for CRC-32.
SaveFormat saveFormatForAlgorithm(ChecksumAlgorithm algorithm);

// The format a saved list's extension names, in any letter case; none for another one.
std::optional<SaveFormat> saveFormatOfPath(std::string_view path);
