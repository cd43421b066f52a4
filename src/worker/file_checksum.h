#pragma once

#include <cstdint>
#include <functional>

#include "checksum/checksum.h"
#include "model/file_entry.h"
#include "worker/crc_in_parts.h"
#include "worker/file_reader.h"

// The work on one file, on whichever thread runs it: open, read, digest, and the record that
// results, compared with the entry's expected checksum.

struct FileOutcome {
    FileEntryRef record;     // the finished or error record; null when it leaves no row
    bool opened = false;     // the file was opened (and so its progress was shown)
    bool stopped = false;    // a Stop or shut-down came before its end: no record
    std::uint64_t size = 0;  // the file's size as far as known, a final link not followed
};

// What the work on one file tells as it goes; every member may be empty.
struct FileWatch {
    // Asked after every read; by several threads at once while a file is read in parts.
    std::function<bool()> goOn;
    std::function<void(std::uint64_t size)> opened;     // once the file is open, before reads
    std::function<void(std::uint64_t bytes)> progress;  // after every piece fed
    // Threads a large file's CRC-32 may be read in parts with; null: one reader always.
    HelperBudget* helpers = nullptr;
};

// The algorithm for `entry`: its expected checksum's length names it, otherwise `chosen`.
ChecksumAlgorithm algorithmForEntry(const TWFileEntry& entry, ChecksumAlgorithm chosen);

// Checksums the entry's file. A failure of a library on the way (the digest library refusing
// an algorithm, memory running out) costs this file an error record, nothing more.
FileOutcome checksumFile(const TWFileEntry& entry, ChecksumAlgorithm algorithm, FileOpener& opener,
                         const FileWatch& watch);
