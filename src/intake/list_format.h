#pragma once

#include <string>
#include <string_view>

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
void readChecksumList(const std::string& path, AIQueue<const TWFileEntry>& pending,
                      RecordSink& errors);
