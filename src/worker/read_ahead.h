#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "worker/file_reader.h"

// A file read from its start to its end by a thread of its own, a few buffers ahead of the
// one who checksums it: the kernel's copy of the next bytes is then made while the last ones
// are checksummed, rather than before. Pieces are handed out as the source's own are, up to
// kPieceSize bytes each, in the file's order; a file that grows is read to its new end. The
// reading thread stops and is joined when the source is destroyed, however far it has come.
class ReadAheadSource : public FileSource {
public:
    // Reads `inner` (which canReadAt) and outlives no reading of it.
    explicit ReadAheadSource(const FileSource& inner);
    ~ReadAheadSource() override;
    ReadAheadSource(const ReadAheadSource&) = delete;
    ReadAheadSource& operator=(const ReadAheadSource&) = delete;

    Read next(const unsigned char*& piece, std::size_t& length) override;
    std::string errorReason() const override;

private:
    struct Buffer {
        std::vector<unsigned char> bytes;
        std::size_t filled = 0;
    };
    void readAll();
    bool takeNextBuffer();

    const FileSource& inner_;
    std::vector<Buffer> buffers_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::uint64_t read_ = 0;   // buffers filled by the reader so far (under lock)
    std::uint64_t taken_ = 0;  // buffers handed back by the checksummer (under lock)
    bool ended_ = false;       // the reader is done: at the end, or failed (under lock)
    int error_ = 0;            // why it failed, 0 at the end (under lock)
    bool abandoned_ = false;   // the checksummer wants no more (under lock)
    Buffer* current_ = nullptr;
    std::size_t position_ = 0;
    std::thread reader_;
};

// A file is read ahead from this size up: below it, starting a thread does not pay.
inline constexpr std::uint64_t kReadAheadMinimum = std::uint64_t{8} << 20;
