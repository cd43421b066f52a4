#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "worker/file_reader.h"

struct FileWatch;

// Threads a worker may lend to the reading of large files, beyond the one that reads each
// file: shared by every file in flight, so that parts of files never outnumber the cores.
class HelperBudget {
public:
    explicit HelperBudget(int spare) : spare_(spare) {}
    // Up to `wanted` helpers, as many as are free (perhaps none).
    int take(int wanted);
    void giveBack(int helpers);

private:
    std::atomic<int> spare_;
};

// A large file's CRC-32 computed in parts on several threads and joined: CRC-32 is linear, so
// the CRCs of consecutive parts join into exactly the CRC of the whole. The calling thread
// reads parts too, and is the only one that tells the watch of progress (in whole pieces of
// FileSource::kPieceSize, the last perhaps shorter). Bytes found past `size` (a file that
// grew) are read after the parts, as one reader reading to the end would.
struct PartsOutcome {
    enum class Ending { done, failed, stopped };
    Ending ending = Ending::done;
    std::uint32_t crc = 0;
    std::uint64_t bytes = 0;  // read and checksummed
    std::string reason;       // why it failed
};

// A part is long enough that joining costs nothing beside reading it, short enough that the
// threads finish close together.
inline constexpr std::uint64_t kPartSize = std::uint64_t{4} << 20;
// Below this a file is read by one thread: parts would not pay for starting helpers.
inline constexpr std::uint64_t kPartsMinimum = std::uint64_t{32} << 20;

// Whether a file of `size` bytes is worth reading in parts.
bool worthReadingInParts(std::uint64_t size);

// Reads `source` (which canReadAt) in parts of `size` bytes in all, with up to the helpers
// the budget lends.
PartsOutcome crcInParts(const FileSource& source, std::uint64_t size, HelperBudget& budget,
                        const FileWatch& watch);
