#include "controller/worker_link.h"

#include "controller/tallwick.h"
#include "platform/path_text.h"

namespace {

const std::string kNoStatus;  // the status line stays as it is

}  // namespace

void WorkerLink::takeRecord(FileEntryRef record) {
    mainThread_.runAndWait([this, &record] {
        tallwick_.appendRecord(std::move(record));
        tallwick_.updateUI();
    });
}

ChecksumAlgorithm WorkerLink::takeChoice() {
    ChecksumAlgorithm algorithm = ChecksumAlgorithm::CRC32;
    mainThread_.runAndWait([this, &algorithm] {
        tallwick_.popUpButton_checksum->setEnabled(false);
        algorithm = algorithmAtIndex(tallwick_.popUpButton_checksum->indexOfSelectedItem());
    });
    return algorithm;
}

void WorkerLink::fileOpened(const std::string& path, ChecksumAlgorithm algorithm,
                            std::uint64_t size) {
    mainThread_.post([this, name = lastPathComponent(path), algorithm, size] {
        const std::string title =
            tallwick_.popUpButton_checksum->itemTitleAtIndex(static_cast<int>(algorithm));
        tallwick_.initProgress("Performing " + title + " on " + name, 0, static_cast<double>(size));
    });
}

void WorkerLink::bytesRead(std::uint64_t bytes) {
    progressBytes_.store(bytes, std::memory_order_relaxed);
    // At most one update on its way: the main thread shows the latest count when it gets to
    // it, and hashing never waits for the display.
    if (progressInFlight_.load(std::memory_order_relaxed) ||
        progressInFlight_.exchange(true, std::memory_order_acq_rel)) {
        return;
    }
    mainThread_.post([this] {
        progressInFlight_.store(false, std::memory_order_release);
        tallwick_.updateProgress(
            static_cast<double>(progressBytes_.load(std::memory_order_acquire)), kNoStatus);
    });
}

void WorkerLink::stopped() {
    mainThread_.runAndWait([this] { tallwick_.updateUI(); });
}

void WorkerLink::passEnded(bool openedAny, bool choiceTaken) {
    if (openedAny) {
        mainThread_.runAndWait([this] { tallwick_.endProgress(); });
    } else if (choiceTaken) {
        mainThread_.runAndWait([this] { tallwick_.popUpButton_checksum->setEnabled(true); });
    }
}
