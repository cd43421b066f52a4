#pragma once

#include <string>
#include <string_view>

#include "controller/counts.h"
#include "model/file_entry.h"
#include "model/record_list.h"

// A record in the words the batch mode's lines, its JSON and the exported report share.

// "computed", "verified", "failed" or "error".
std::string_view recordStateName(RecordState state);

// The expected checksum as a reader is shown it: "" for a computed record, which was
// compared with nothing (it keeps its own checksum there, for a saved list to write).
const std::string& recordExpectedShown(const TWFileEntry& record);

// The algorithm the record's checksum names by its length, titled as the pop-up titles it
// ("CRC32", "MD5", "SHA1", ...): the result's when there is one, else the expected
// checksum's; "" when the record holds neither (only sentinels or nothing).
std::string recordAlgorithmTitle(const TWFileEntry& record);

// What saving `records` as a list makes of the files that differ from their list or are
// missing: "2 files differ from their list and 1 is missing. The saved list will hold the
// differing files' current checksums and leave the missing one out." Only the clauses that
// apply; "" when no file differs and none is missing.
std::string saveChangesWarning(const RecordList& records);
