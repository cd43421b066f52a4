#pragma once

#include <cstdint>
#include <string>

#include "model/file_entry.h"
#include "model/linked_list.h"
#include "model/record_sink.h"

// The largest checksum list that is read: far beyond any real one (a million entries take
// some 50 MB), and little enough to be held in memory whole. A larger file, or one whose
// size cannot be trusted (a sparse file reports what it never stored), is not a list.
inline constexpr std::uint64_t kLargestChecksumList = std::uint64_t{1} << 30;  // 1 GiB

// Reads the SFV list at `path`: each entry line becomes an entry in `pending` that carries
// its expected checksum, or an error record handed to `errors` (a listed file that is
// missing, a checksum that is not recognized). A list that cannot be read whole gives one
// "Unreadable" record for itself, with the reason. Nothing is thrown. Main thread.
void readSFVFile(const std::string& path, AIQueue<const TWFileEntry>& pending, RecordSink& errors);
