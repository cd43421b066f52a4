#include "worker/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_system.h"
#include "platform/path_text.h"

namespace {

// Reads a file through the opener's buffer: one read() fills it, pieces are handed out of it.
class PosixFileSource : public FileSource {
public:
    PosixFileSource(int fd, std::vector<unsigned char>& buffer) : fd_(fd), buffer_(buffer) {}
    ~PosixFileSource() override { ::close(fd_); }
    PosixFileSource(const PosixFileSource&) = delete;
    PosixFileSource& operator=(const PosixFileSource&) = delete;

    std::string errorReason() const override { return std::strerror(error_); }

    bool canReadAt() const override { return true; }
    std::int64_t readAt(std::uint64_t offset, unsigned char* into, std::size_t length,
                        int& error) const override {
        for (;;) {
            const ssize_t n = ::pread(fd_, into, length, static_cast<off_t>(offset));
            if (n >= 0) {
                return n;
            }
            if (errno != EINTR) {
                error = errno;
                return -1;
            }
        }
    }

    Read next(const unsigned char*& piece, std::size_t& length) override {
        if (position_ == filled_ && !refill()) {
            return failed_ ? Read::error : Read::end;
        }
        length = std::min(kPieceSize, filled_ - position_);
        piece = buffer_.data() + position_;
        position_ += length;
        return Read::piece;
    }

private:
    bool refill() {
        position_ = 0;
        filled_ = 0;
        for (;;) {
            const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
            if (n > 0) {
                filled_ = static_cast<std::size_t>(n);
                return true;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            failed_ = n < 0;
            error_ = failed_ ? errno : 0;
            return false;
        }
    }

    int fd_;
    std::vector<unsigned char>& buffer_;
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    bool failed_ = false;
    int error_ = 0;
};

FileOpener::Outcome outcomeOfOpenError(int error) {
    return error == ENOENT || error == ENOTDIR ? FileOpener::Outcome::missing
                                               : FileOpener::Outcome::unreadable;
}

FileOpener::Opened notOpened(int error) {
    return {outcomeOfOpenError(error), nullptr, std::strerror(error)};
}

}  // namespace

std::string FileSource::errorReason() const {
    return std::strerror(EIO);
}

std::int64_t FileSource::readAt(std::uint64_t, unsigned char*, std::size_t, int& error) const {
    error = ENOTSUP;
    return -1;
}

// One buffer for each thread that reads: a thread reads one file at a time, and the
// threads of the pool never share one.
std::vector<unsigned char>& PosixFileOpener::threadBuffer() {
    thread_local std::vector<unsigned char> buffer(kBufferSize);
    return buffer;
}

FileOpener::Opened PosixFileOpener::open(const std::string& path) {
    if (holdsNulByte(path)) {
        return notOpened(ENOENT);  // no file has such a name; the system would cut it short
    }
    struct stat seen {};
    if (::stat(path.c_str(), &seen) != 0) {
        return notOpened(errno);
    }
    if (!S_ISREG(seen.st_mode)) {
        return {Outcome::unreadable, nullptr, whatIsThere(seen.st_mode)};
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return notOpened(errno);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return {Outcome::unreadable, nullptr, std::strerror(error)};
    }
    if (!S_ISREG(info.st_mode) || info.st_dev != seen.st_dev || info.st_ino != seen.st_ino) {
        ::close(fd);  // something else took the file's place between the two looks
        return {Outcome::unreadable, nullptr,
                S_ISREG(info.st_mode) ? "Changed while it was opened" : whatIsThere(info.st_mode)};
    }
    // Reads of a regular file never block, O_NONBLOCK or not. The advice only helps the
    // kernel read ahead; whether it takes it changes nothing.
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return {Outcome::opened, std::make_unique<PosixFileSource>(fd, threadBuffer()), "",
            static_cast<std::uint64_t>(info.st_size)};
}
