#include "worker/read_ahead.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>

namespace {
// Buffers in the ring, and their size: enough that the reader is never waited for, small
// enough to stay in the cache of the core that checksums them.
constexpr std::size_t kBuffers = 4;
constexpr std::size_t kBufferBytes = std::size_t{256} << 10;
}  // namespace

ReadAheadSource::ReadAheadSource(const FileSource& inner) : inner_(inner), buffers_(kBuffers) {
    for (Buffer& buffer : buffers_) {
        buffer.bytes.resize(kBufferBytes);
    }
    reader_ = std::thread([this] {
        ::pthread_setname_np(::pthread_self(), "tallwick-ahead");
        readAll();
    });
}

ReadAheadSource::~ReadAheadSource() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        abandoned_ = true;
    }
    changed_.notify_all();
    reader_.join();
}

// The reader: fills the ring's buffers in turn, waiting while all are full, until the end of
// the file, a failure, or the checksummer's leaving.
void ReadAheadSource::readAll() {
    std::uint64_t offset = 0;
    for (std::uint64_t filled = 0;; ++filled) {
        {
            std::unique_lock<std::mutex> guard(lock_);
            changed_.wait(guard, [&] { return abandoned_ || filled - taken_ < kBuffers; });
            if (abandoned_) {
                return;
            }
        }
        Buffer& buffer = buffers_[filled % kBuffers];
        int error = 0;
        const std::int64_t got = inner_.readAt(offset, buffer.bytes.data(), kBufferBytes, error);
        std::lock_guard<std::mutex> guard(lock_);
        if (got <= 0) {
            ended_ = true;
            error_ = got < 0 ? error : 0;
            changed_.notify_all();
            return;
        }
        buffer.filled = static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
        ++read_;
        changed_.notify_all();
    }
}

// Hands the buffer just used back to the reader and waits for the next; false at the end of
// the reading.
bool ReadAheadSource::takeNextBuffer() {
    std::unique_lock<std::mutex> guard(lock_);
    if (current_ != nullptr) {
        current_ = nullptr;
        ++taken_;
        changed_.notify_all();
    }
    changed_.wait(guard, [this] { return read_ > taken_ || ended_; });
    if (read_ == taken_) {
        return false;
    }
    current_ = &buffers_[taken_ % kBuffers];
    position_ = 0;
    return true;
}

FileSource::Read ReadAheadSource::next(const unsigned char*& piece, std::size_t& length) {
    if ((current_ == nullptr || position_ == current_->filled) && !takeNextBuffer()) {
        std::lock_guard<std::mutex> guard(lock_);
        return error_ != 0 ? Read::error : Read::end;
    }
    length = std::min(kPieceSize, current_->filled - position_);
    piece = current_->bytes.data() + position_;
    position_ += length;
    return Read::piece;
}

std::string ReadAheadSource::errorReason() const {
    std::lock_guard<std::mutex> guard(lock_);
    return std::strerror(error_);
}
