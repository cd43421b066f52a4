// The worker: one checksum pass every half second, each emptying the pending queue.
#include <pthread.h>

#include <chrono>

#include "controller/tallwick.h"
#include "platform/path_text.h"

namespace {

const std::string kNoStatus;  // the status line stays as it is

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

// The record for a file that could not be checksummed: `why` is "Missing" or "Unreadable".
FileEntryRef errorRecord(const std::string& path, const std::string& expected,
                         std::string_view why) {
    return TWFileEntry::make(images::error(), path, uppercaseString(expected), std::string(why));
}

}  // namespace

void TWTallwick::fileAddingThread() {
    ::pthread_setname_np(::pthread_self(), "tallwick-worker");
    using Clock = std::chrono::steady_clock;
    const auto interval =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(passInterval_));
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

void TWTallwick::stopClicked() {
    continueProcessing = false;
}

bool TWTallwick::shouldGoOn() const {
    return continueProcessing && !terminating_;
}

bool TWTallwick::handToMainThread(std::function<void()> task) {
    return !terminating_ && mainThread_.runAndWait(std::move(task));
}

void TWTallwick::reportProgress(std::uint64_t bytes) {
    progressBytes_.store(bytes, std::memory_order_relaxed);
    // At most one update on its way: the main thread shows the latest count when it gets to
    // it, and hashing never waits for the display.
    if (progressInFlight_.load(std::memory_order_relaxed) ||
        progressInFlight_.exchange(true, std::memory_order_acq_rel)) {
        return;
    }
    mainThread_.post([this] {
        progressInFlight_.store(false, std::memory_order_release);
        updateProgress(static_cast<double>(progressBytes_.load(std::memory_order_acquire)),
                       kNoStatus);
    });
}

void TWTallwick::addFiles() {
    int openedCount = 0;
    bool disabledPopUp = false;
    bool stopped = false;
    while (!terminating_ && !stopped) {
        FileEntryRef entry = pendingFiles ? pendingFiles->dequeue() : nullptr;
        if (!entry) {
            break;
        }
        if (!continueProcessing) {
            stopped = true;  // the entry just taken goes with the rest of the queue
            break;
        }
        FileEntryRef finished = checksumEntry(*entry, openedCount, disabledPopUp, stopped);
        if (finished && !handToMainThread([this, &finished] {
                appendRecord(finished);
                updateUI();
            })) {
            return;
        }
    }
    if (terminating_) {
        return;
    }
    if (stopped || !continueProcessing) {
        pendingFiles->dump();
        handToMainThread([this] { updateUI(); });
        continueProcessing = true;
    }
    if (openedCount > 0) {
        handToMainThread([this] { endProgress(); });
    } else if (disabledPopUp) {
        handToMainThread([this] { popUpButton_checksum->setEnabled(true); });
    }
}

FileEntryRef TWTallwick::checksumEntry(const TWFileEntry& entry, int& openedCount,
                                       bool& disabledPopUp, bool& stopped) {
    const std::string& path = entry.filepath();
    const std::string& expected = entry.expected();
    const double size = static_cast<double>(fileSizeWithoutFollowingLink(path).value_or(0));
    FileEntryRef unread;  // the record of a file that cannot be read, if any
    FileOpener::Opened opened = fileOpener_.load()->open(path);
    if (opened.outcome == FileOpener::Outcome::missing) {
        // A file from a list has vanished; a plain path at which nothing exists leaves no row.
        if (!expected.empty()) {
            unread = errorRecord(path, expected, sentinels::missing);
        }
    } else if (opened.outcome == FileOpener::Outcome::unreadable) {
        unread = errorRecord(path, expected, sentinels::unreadable);
    }
    // One hand-off: the pop-up is disabled, the algorithm chosen (the length of the expected
    // checksum, or the pop-up's choice), and the progress display set up for the file.
    ChecksumAlgorithm algorithm = ChecksumAlgorithm::CRC32;
    const bool isOpen = opened.source != nullptr;
    if (!handToMainThread([this, isOpen, &algorithm, &expected, &path, size] {
            popUpButton_checksum->setEnabled(false);
            algorithm = expected.empty()
                            ? algorithmAtIndex(popUpButton_checksum->indexOfSelectedItem())
                            : algorithmForChecksum(expected);
            if (isOpen) {
                const std::string title =
                    popUpButton_checksum->itemTitleAtIndex(static_cast<int>(algorithm));
                initProgress("Performing " + title + " on " + lastPathComponent(path), 0, size);
            }
        })) {
        return nullptr;
    }
    disabledPopUp = true;
    if (!isOpen) {
        return unread;
    }
    ++openedCount;

    Digest digest(algorithm);
    std::uint64_t bytes = 0;
    FileSource::Read read = FileSource::Read::piece;
    const unsigned char* piece = nullptr;
    std::size_t length = 0;
    while ((read = opened.source->next(piece, length)) == FileSource::Read::piece) {
        if (!shouldGoOn()) {
            break;  // the bytes just read are not fed
        }
        digest.feed(piece, length);
        bytes += length;
        if (reportsProgress_) {
            reportProgress(bytes);
        }
    }
    opened.source.reset();  // closes the file
    if (!shouldGoOn()) {
        stopped = true;  // no record, even when every byte was read
        return nullptr;
    }
    if (read == FileSource::Read::error) {
        return errorRecord(path, expected, sentinels::unreadable);
    }
    return finishedRecord(path, expected, digest.finish());
}
