#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/file_entry.h"
#include "model/linked_list.h"
#include "model/record_sink.h"

// Reads a list of the kind md5sum, sha1sum, sha256sum and sha512sum write and check
// (MD5SUMS, *.sha256, ...) and of the BSD kind (CHECKSUM, *.CHECKSUM), the two kinds mixed
// in one list as they come. Lines:
//   HEX  NAME               a checksum, two blanks, the name
//   HEX *NAME               the same with the binary mark
//   TAG (NAME) = HEX        the BSD form; TAG is MD5, SHA1, SHA256, SHA512 or CRC32, and
//                           more blanks may stand before the "(" ("MD5   (NAME)")
//   \...                    either form with its name escaped: \\, \n and \r stand for a
//                           backslash, a line feed and a carriage return
//   # ...                   a comment
// Empty lines are skipped; a carriage return before a line feed is no part of the line. A
// clear-signed PGP message is read for the list it signs (the signature is not checked).
// A checksum whose length or characters name no algorithm, or a tag whose algorithm has
// another length, gives "Unknown (not recognized)"; a line of neither form gives an error
// record for the list saying which line, and reading goes on. Nothing is thrown. Main thread.
// `entryLines`: as ListRecords takes it (intake/list_records.h).
void readDigestList(const std::string& path, AIQueue<const TWFileEntry>& pending,
                    RecordSink& errors, std::vector<std::size_t>* entryLines = nullptr);
