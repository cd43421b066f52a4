#include "worker/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// Reads a file through the opener's buffer: one read() fills it, pieces are handed out of it.
class PosixFileSource : public FileSource {
public:
    PosixFileSource(int fd, std::vector<unsigned char>& buffer) : fd_(fd), buffer_(buffer) {}
    ~PosixFileSource() override { ::close(fd_); }
    PosixFileSource(const PosixFileSource&) = delete;
    PosixFileSource& operator=(const PosixFileSource&) = delete;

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
            return false;
        }
    }

    int fd_;
    std::vector<unsigned char>& buffer_;
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    bool failed_ = false;
};

FileOpener::Outcome outcomeOfOpenError(int error) {
    return error == ENOENT || error == ENOTDIR ? FileOpener::Outcome::missing
                                               : FileOpener::Outcome::unreadable;
}

}  // namespace

PosixFileOpener::PosixFileOpener() : buffer_(kBufferSize) {}

FileOpener::Opened PosixFileOpener::open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return {outcomeOfOpenError(errno), nullptr};
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return {Outcome::unreadable, nullptr};
    }
    // Reads of a regular file never block, O_NONBLOCK or not. The advice only helps the
    // kernel read ahead; whether it takes it changes nothing.
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return {Outcome::opened, std::make_unique<PosixFileSource>(fd, buffer_)};
}
