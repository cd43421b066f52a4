#pragma once

#include <cstdint>
#include <string>

#include "checksum/checksum.h"

// What the worker needs of the program around it besides the pending queue and a record
// sink. Every call is made on the worker's thread; an implementation that shows something
// hands it to the main thread itself.

// The algorithm for files whose entry names none: the user's choice.
class AlgorithmSource {
public:
    virtual ~AlgorithmSource() = default;
    // Asked once for each file as it is taken. From then until the pass ends the choice is
    // the pass's own: the window stops offering it for change.
    virtual ChecksumAlgorithm takeChoice() = 0;
};

// How far the work has come.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // A file has been opened and is about to be read: `size` bytes (as far as known), with
    // `algorithm`.
    virtual void fileOpened(const std::string& path, ChecksumAlgorithm algorithm,
                            std::uint64_t size) = 0;
    // `bytes` of the open file have been read and fed so far.
    virtual void bytesRead(std::uint64_t bytes) = 0;
    // A Stop has emptied the queue.
    virtual void stopped() = 0;
    // The pass has ended. `openedAny`: it opened at least one file; `choiceTaken`: it asked
    // the algorithm source at least once.
    virtual void passEnded(bool openedAny, bool choiceTaken) = 0;
};
