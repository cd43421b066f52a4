#pragma once

#include <cstddef>
#include <string>

#include "controller/counts.h"
#include "model/file_entry.h"
#include "model/record_list.h"

// How the batch mode writes its records and counts on stdout.
enum class OutputFormat {
    // One line per record, STATUS<TAB>EXPECTED<TAB>RESULT<TAB>PATH, each field escaped for
    // output (platform/output_text.h), EXPECTED empty for a computed record; then
    // "files: N computed: N verified: N failed: N errors: N".
    text,
    // JSON lines: one object per record, then one summary object; see recordObjectLine.
    json,
};

struct RecordOutput {
    OutputFormat format = OutputFormat::text;
    bool quiet = false;  // only failed records and those in error, then the counts
};

// The record as one JSON object and a line feed, its keys in this order:
//   status     "computed" (checksummed with nothing to compare it with), "verified",
//              "failed" or "error"
//   expected   the expected checksum; "" for a computed record and for a path at which
//              nothing exists; or "Unknown (not recognized)"
//   result     the computed checksum, "Missing", "Unreadable" or ""
//   path       the file's path
//   path_bytes only when the path is not valid UTF-8: its exact bytes as lower-case
//              hexadecimal, two digits a byte; "path" then holds the path with each invalid
//              byte replaced by U+FFFD, for showing only
//   algorithm  the algorithm the record's checksum names by its length, titled as in the
//              pop-up ("CRC32", "MD5", "SHA1", ...): the result's when there is one, else the
//              expected checksum's; null when the record holds neither
//   reason     why the file could not be checked, null for a file that was
// JSON's own escapes keep it one line: control characters, quote and backslash are escaped,
// every other character is written as UTF-8.
std::string recordObjectLine(const TWFileEntry& record);

// {"files":N,"computed":N,"verified":N,"failed":N,"errors":N} and a line feed.
std::string summaryObjectLine(const Counts& counts);

// Writes the records from `first` on (all of them, or with `quiet` only the failed and those
// in error) on stdout in the chosen format, and for each record that could not be checked
// "tallwick: PATH: REASON" on stderr; returns the number of records, where the next call
// goes on from.
std::size_t printRecordsFrom(const RecordList& records, std::size_t first,
                             const RecordOutput& output);
// Then the counts, in the same format.
void printCounts(const Counts& counts, const RecordOutput& output);
