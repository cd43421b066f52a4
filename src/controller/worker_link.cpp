#include "controller/worker_link.h"

#include <utility>

#include "controller/tallwick.h"
#include "platform/path_text.h"

namespace {

const std::string kNoStatus;  // the status line stays as it is
// The most records one task appends: short enough that the main thread's turns stay short.
constexpr std::size_t kRecordsABatch = 256;

}  // namespace

void WorkerLink::takeRecord(FileEntryRef record) {
    bool opened = false;
    {
        std::lock_guard<std::mutex> guard(recordsLock_);
        if (!batchOpen_ || recordBatches_.back().size() >= kRecordsABatch) {
            recordBatches_.emplace_back();
            batchOpen_ = true;
            opened = true;
        }
        recordBatches_.back().push_back(std::move(record));
    }
    if (opened) {
        mainThread_.post([this] { appendBatch(); });
    }
}

// Main thread: the oldest batch's records, then one update of the summary for them all.
void WorkerLink::appendBatch() {
    std::vector<FileEntryRef> batch;
    {
        std::lock_guard<std::mutex> guard(recordsLock_);
        batch = std::move(recordBatches_.front());
        recordBatches_.pop_front();
        if (recordBatches_.empty()) {
            batchOpen_ = false;  // it was the open one: later records need a task of their own
        }
    }
    for (FileEntryRef& record : batch) {
        tallwick_.appendRecord(std::move(record));
    }
    tallwick_.updateUI();
}

void WorkerLink::post(std::function<void()> task) {
    {
        // Records taken after this task come after it.
        std::lock_guard<std::mutex> guard(recordsLock_);
        batchOpen_ = false;
    }
    mainThread_.post(std::move(task));
}

void WorkerLink::passStarted() {
    post([this] { tallwick_.popUpButton_checksum->setEnabled(false); });
}

void WorkerLink::fileOpened(const std::string& path, ChecksumAlgorithm algorithm,
                            std::uint64_t size) {
    {
        std::lock_guard<std::mutex> guard(openedLock_);
        openedPath_ = path;
        openedAlgorithm_ = algorithm;
        openedSize_ = size;
    }
    // Of files opened faster than the main thread gets to them, the latest is shown.
    if (openedInFlight_.load(std::memory_order_relaxed) ||
        openedInFlight_.exchange(true, std::memory_order_acq_rel)) {
        return;
    }
    post([this] { showOpenedFile(); });
}

void WorkerLink::showOpenedFile() {
    openedInFlight_.store(false, std::memory_order_release);
    std::string name;
    ChecksumAlgorithm algorithm = ChecksumAlgorithm::CRC32;
    std::uint64_t size = 0;
    {
        std::lock_guard<std::mutex> guard(openedLock_);
        name = lastPathComponent(openedPath_);
        algorithm = openedAlgorithm_;
        size = openedSize_;
    }
    const std::string title =
        tallwick_.popUpButton_checksum->itemTitleAtIndex(static_cast<int>(algorithm));
    tallwick_.initProgress("Performing " + title + " on " + name, 0, static_cast<double>(size));
}

void WorkerLink::bytesRead(std::uint64_t bytes) {
    progressBytes_.store(bytes, std::memory_order_relaxed);
    // At most one update on its way: the main thread shows the latest count when it gets to
    // it, and hashing never waits for the display.
    if (progressInFlight_.load(std::memory_order_relaxed) ||
        progressInFlight_.exchange(true, std::memory_order_acq_rel)) {
        return;
    }
    post([this] {
        progressInFlight_.store(false, std::memory_order_release);
        tallwick_.updateProgress(
            static_cast<double>(progressBytes_.load(std::memory_order_acquire)), kNoStatus);
    });
}

void WorkerLink::jobProgress(const JobFigures& figures) {
    {
        std::lock_guard<std::mutex> guard(jobLock_);
        jobFigures_ = figures;
    }
    if (jobInFlight_.load(std::memory_order_relaxed) ||
        jobInFlight_.exchange(true, std::memory_order_acq_rel)) {
        return;
    }
    post([this] {
        jobInFlight_.store(false, std::memory_order_release);
        JobFigures latest;
        {
            std::lock_guard<std::mutex> guard(jobLock_);
            latest = jobFigures_;
        }
        tallwick_.showJobProgress(latest);
    });
}

void WorkerLink::stopped(std::uint64_t notChecked) {
    stoppedNotChecked_ = notChecked;
    post([this] { tallwick_.updateUI(); });
}

void WorkerLink::passEnded(bool openedAny, bool started) {
    if (openedAny) {
        post([this] { tallwick_.endProgress(); });
    } else if (started) {
        post([this] {
            tallwick_.endJobProgress();
            tallwick_.popUpButton_checksum->setEnabled(true);
        });
    }
    // After the progress has gone, the status line says what the Stop left.
    if (const std::optional<std::uint64_t> notChecked = std::exchange(stoppedNotChecked_, {})) {
        post([this, files = *notChecked] { tallwick_.showStopped(files); });
    }
}
