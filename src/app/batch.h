#pragma once

#include <string>
#include <vector>

#include "app/record_output.h"

// The headless front end: `tallwick --batch [--algorithm A] [--save FILE] [--format F] [--quiet]
// PATH...`. FILE's extension chooses the list's format (.sha256, .sha512, .sha1, .md5; SFV for
// any other) and, without --algorithm, the algorithm of a coreutils list.
struct BatchOptions {
    int algorithmIndex = 0;  // stands in for the pop-up: 0 CRC32, 1 MD5, 2 SHA1, 3 SHA256, 4 SHA512
    bool algorithmGiven = false;     // --algorithm was given; else a --save list's chooses
    std::string saveTo;              // empty: save nothing
    int jobs = 0;                    // files checksummed at once; 0: one per core
    std::vector<std::string> paths;  // as given: none empty, relative ones need the folder
    std::string workingFolder;       // what relative paths are resolved against
    RecordOutput output;             // --format and --quiet
};

// Exit statuses of the batch mode.
namespace batch_exit {
constexpr int ok = 0;     // records were made and none failed or is in error
constexpr int notOk = 1;  // something failed or is in error, there was nothing, or stdout failed
constexpr int usage = 2;  // the command line was wrong
constexpr int saveFailed = 3;  // --save could not write
}  // namespace batch_exit

// Checksums and verifies the paths as a drop on the window would, a path at which nothing
// exists giving a "Missing" record; prints the records and the counts on stdout as
// `options.output` asks, and why each missing or unreadable file could not be checked on
// stderr; returns the exit status.
int runBatch(const BatchOptions& options);
