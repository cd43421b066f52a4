#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "model/record_list.h"

// The text of a saved checksum list, and the names that could not be put in it.
struct SfvText {
    std::string text;
    std::size_t leftOutNames = 0;  // names holding a line feed or a carriage return
};
SfvText sfvTextOf(const RecordList& records, std::string_view version);

struct SaveOutcome {
    bool ok = false;
    std::string error;             // why the write failed, when it did
    std::size_t leftOutNames = 0;  // as in SfvText
};
// Builds the text and replaces the file at `path` with it atomically.
SaveOutcome saveSFVFile(const RecordList& records, std::string_view version,
                        const std::string& path);
