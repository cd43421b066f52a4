#pragma once

#include <cstdint>
#include <string>

#include "checksum/checksum.h"

// What the worker needs of the program around it besides the pending queue and a record
// sink. Every call is made on the thread that runs the pass (the worker's own, or the batch
// mode's main thread), never on a thread of the pool; an implementation that shows
// something hands it to the main thread itself, and none of them waits for it.

// The algorithm for files whose entry names none: the user's choice as last published.
class AlgorithmSource {
public:
    virtual ~AlgorithmSource() = default;
    virtual ChecksumAlgorithm chosenAlgorithm() = 0;
};

// How far the whole job has come: the files of one pass, however many were added while it
// ran. Sizes are known for the files the pass has looked at so far (`filesSized` of them).
struct JobFigures {
    std::uint64_t filesDone = 0;
    std::uint64_t filesQueued = 0;  // done, in flight and waiting
    std::uint64_t filesSized = 0;
    std::uint64_t bytesDone = 0;
    std::uint64_t bytesKnown = 0;
    double seconds = 0;  // since the pass took its first file
};

// How far the work has come.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // The pass has taken its first file: from now until it ends, the choice of algorithm is
    // the pass's own and the window stops offering it for change.
    virtual void passStarted() = 0;
    // A file has been opened and is being read: `size` bytes (as far as known), with
    // `algorithm`. Files are shown in the order of their records.
    virtual void fileOpened(const std::string& path, ChecksumAlgorithm algorithm,
                            std::uint64_t size) = 0;
    // `bytes` of the file shown last have been read and fed so far.
    virtual void bytesRead(std::uint64_t bytes) = 0;
    // The whole job's figures, now and then while a pass works (a few times a second at most,
    // and once more as it ends its last file).
    virtual void jobProgress(const JobFigures& /*figures*/) {}
    // A Stop has emptied the queue: `notChecked` files were dropped, those of the queue and
    // those the pass had taken and not finished.
    virtual void stopped(std::uint64_t notChecked) = 0;
    // The pass has ended. `openedAny`: it opened at least one file; `started`: it took one.
    virtual void passEnded(bool openedAny, bool started) = 0;
};
