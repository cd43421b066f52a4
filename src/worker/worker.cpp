// The worker: one checksum pass every half second, each emptying the pending queue.
#include "worker/worker.h"

#include <pthread.h>

#include <chrono>
#include <cstring>
#include <exception>

#include "platform/file_system.h"
#include "platform/path_text.h"

namespace {

// The record for a file whose checksum is `result`, compared with the entry's expectation.
FileEntryRef finishedRecord(const std::string& path, const std::string& expected,
                            std::string result) {
    if (expected.empty()) {
        return TWFileEntry::make(images::ok(), path, result, result);
    }
    std::string upper = uppercaseString(expected);
    const ImageName status = upper == result ? images::ok() : images::mismatch();
    return TWFileEntry::make(status, path, std::move(upper), std::move(result));
}

// The record for a file that could not be checksummed: `result` is "Missing" or
// "Unreadable", `reason` says why. The expected checksum stays as the list wrote it, as on
// the list reader's own error records.
FileEntryRef errorRecord(const std::string& path, const std::string& expected,
                         std::string_view result, std::string reason) {
    return TWFileEntry::make(images::error(), path, expected, std::string(result),
                             std::move(reason));
}

}  // namespace

// What one pass has done so far.
struct Worker::Pass {
    int openedCount = 0;
    bool choiceTaken = false;
    bool stopped = false;
};

Worker::Worker(Ports ports, Options options) : ports_(ports), options_(options) {}

Worker::~Worker() {
    requestTermination();
    join();
}

void Worker::start() {
    thread_ = std::thread(&Worker::fileAddingThread, this);
}

void Worker::requestTermination() {
    {
        std::lock_guard<std::mutex> guard(timerLock_);
        terminating_ = true;
    }
    timerWake_.notify_all();
}

void Worker::join() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void Worker::setFileOpener(FileOpener* opener) {
    fileOpener_ = opener == nullptr ? &posixOpener_ : opener;
}

void Worker::fileAddingThread() {
    ::pthread_setname_np(::pthread_self(), "tallwick-worker");
    using Clock = std::chrono::steady_clock;
    const auto interval = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(options_.passInterval));
    // Like a repeating timer: passes are due at fixed times; one that falls due while a
    // pass still runs comes right after it, and missed ones are not made up.
    auto due = Clock::now() + interval;
    std::unique_lock<std::mutex> lock(timerLock_);
    while (!terminating_) {
        if (timerWake_.wait_until(lock, due, [this] { return terminating_.load(); })) {
            break;
        }
        lock.unlock();
        addFiles();
        lock.lock();
        const auto now = Clock::now();
        due += interval;
        if (due < now) {
            due = now;
        }
    }
}

void Worker::stopClicked() {
    std::lock_guard<std::mutex> guard(stopLock_);
    if (passWorking_) {
        ports_.continueProcessing = false;
    }
}

bool Worker::shouldGoOn() const {
    return ports_.continueProcessing && !terminating_;
}

void Worker::addFiles() {
    {
        std::lock_guard<std::mutex> guard(stopLock_);
        passWorking_ = true;
    }
    Pass pass;
    while (!terminating_ && !pass.stopped) {
        FileEntryRef entry = ports_.queue.dequeue();
        if (!entry) {
            break;
        }
        if (!ports_.continueProcessing) {
            pass.stopped = true;  // the entry just taken goes with the rest of the queue
            break;
        }
        FileEntryRef finished;
        try {
            finished = checksumEntry(*entry, pass);
        } catch (const std::exception& failure) {
            // A library that fails (the digest library refusing an algorithm, memory running
            // out) costs this file its checksum, not the program its life.
            finished = errorRecord(entry->filepath(), entry->expected(), sentinels::unreadable,
                                   failure.what());
        }
        if (finished && !terminating_) {
            ports_.records.takeRecord(std::move(finished));
        }
    }
    endPass(pass);
}

void Worker::endPass(Pass& pass) {
    if (terminating_) {
        std::lock_guard<std::mutex> guard(stopLock_);
        passWorking_ = false;
        return;
    }
    if (pass.stopped || !ports_.continueProcessing) {
        ports_.queue.dump();
        ports_.progress.stopped();
    }
    {
        // A Stop that comes after the check above finds no work left to stop.
        std::lock_guard<std::mutex> guard(stopLock_);
        ports_.continueProcessing = true;
        passWorking_ = false;
    }
    ports_.progress.passEnded(pass.openedCount > 0, pass.choiceTaken);
}

FileEntryRef Worker::checksumEntry(const TWFileEntry& entry, Pass& pass) {
    const std::string& path = entry.filepath();
    const std::string& expected = entry.expected();
    // The choice is taken for every file, so that it cannot change while a pass works; only
    // a file that names no algorithm of its own uses it.
    const ChecksumAlgorithm chosen = ports_.algorithms.takeChoice();
    pass.choiceTaken = true;
    if (terminating_) {
        return nullptr;
    }
    const ChecksumAlgorithm algorithm = expected.empty() ? chosen : algorithmForChecksum(expected);
    const std::uint64_t size = fileSizeWithoutFollowingLink(path).value_or(0);
    FileOpener::Opened opened = fileOpener_.load()->open(path);
    if (opened.outcome == FileOpener::Outcome::missing) {
        // A file from a list has vanished; a plain path at which nothing exists leaves no row.
        return expected.empty()
                   ? nullptr
                   : errorRecord(path, expected, sentinels::missing, std::move(opened.reason));
    }
    if (opened.outcome == FileOpener::Outcome::unreadable || !opened.source) {
        return errorRecord(path, expected, sentinels::unreadable, std::move(opened.reason));
    }
    ++pass.openedCount;
    ports_.progress.fileOpened(path, algorithm, size);
    return readAndDigest(entry, std::move(opened.source), algorithm, pass);
}

FileEntryRef Worker::readAndDigest(const TWFileEntry& entry, std::unique_ptr<FileSource> source,
                                   ChecksumAlgorithm algorithm, Pass& pass) {
    Digest digest(algorithm);
    std::uint64_t bytes = 0;
    FileSource::Read read = FileSource::Read::piece;
    const unsigned char* piece = nullptr;
    std::size_t length = 0;
    while ((read = source->next(piece, length)) == FileSource::Read::piece) {
        if (!shouldGoOn()) {
            break;  // the bytes just read are not fed
        }
        digest.feed(piece, length);
        bytes += length;
        if (options_.reportProgress) {
            ports_.progress.bytesRead(bytes);
        }
    }
    std::string readError = read == FileSource::Read::error ? source->errorReason() : "";
    source.reset();  // closes the file
    if (!shouldGoOn()) {
        pass.stopped = true;  // no record, even when every byte was read
        return nullptr;
    }
    if (read == FileSource::Read::error) {
        return errorRecord(entry.filepath(), entry.expected(), sentinels::unreadable,
                           std::move(readError));
    }
    return finishedRecord(entry.filepath(), entry.expected(), digest.finish());
}
