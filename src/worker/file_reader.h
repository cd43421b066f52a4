#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// How the worker reads a file: the one seam between the checksum pass and the file system,
// so that a test can make opening or reading fail in any way a disk can.

// A file open for reading, handed out in pieces of up to kPieceSize bytes.
class FileSource {
public:
    static constexpr std::size_t kPieceSize = 1024;

    enum class Read { piece, end, error };

    virtual ~FileSource() = default;
    // The next piece of the file: `piece` then points at `length` bytes (1 to kPieceSize),
    // valid until the next call. `end` at the end of the file, `error` when the read failed.
    virtual Read next(const unsigned char*& piece, std::size_t& length) = 0;
    // Why the last read failed; a source that knows no better says "Input/output error".
    virtual std::string errorReason() const;

    // Reading at an offset, for a large file read in parts on several threads at once; several
    // threads may call readAt together, but not while next() is used. A source that cannot
    // read so says false to canReadAt() and is read with next() alone.
    virtual bool canReadAt() const { return false; }
    // Up to `length` bytes at `offset` into `into`: the count read, 0 at the end of the file,
    // -1 when the read failed (then `error` is the system's error number).
    virtual std::int64_t readAt(std::uint64_t offset, unsigned char* into, std::size_t length,
                                int& error) const;
};

class FileOpener {
public:
    enum class Outcome {
        opened,      // a regular file, ready to be read
        missing,     // nothing at the path
        unreadable,  // something is there, but it may not be read or is no regular file
    };
    struct Opened {
        Outcome outcome = Outcome::missing;
        std::unique_ptr<FileSource> source;  // set when opened
        std::string reason;                  // why it was not opened, when it was not
        std::uint64_t size = 0;              // the opened file's size, 0 when not known
    };

    virtual ~FileOpener() = default;
    virtual Opened open(const std::string& path) = 0;
};

// The real thing: what is at the path is looked at first, and only a regular file is opened:
// opening a FIFO would release a writer waiting on it, and opening a device may act on it.
// The file is opened without blocking, checked again to be that same regular file (against
// a swap in between), and read through one buffer per reading thread
// that every file it reads reuses; pieces are handed out of it without copying. The buffer is as
// large as pays: large enough to need few reads, small enough that the kernel's copy into it and
// the checksum's reading of it stay within the core's own cache.
class PosixFileOpener : public FileOpener {
public:
    static constexpr std::size_t kBufferSize = std::size_t{64} << 10;

    Opened open(const std::string& path) override;

private:
    static std::vector<unsigned char>& threadBuffer();
};
