#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "model/record_sink.h"
#include "platform/main_thread.h"
#include "worker/worker_ports.h"

class TWTallwick;

// The worker's side of the window. Each call comes on the thread that runs a pass and is
// posted to the main thread's inbox, which the main thread drains in order, at most once per
// display frame: the worker never waits for the window. Finished records travel in batches,
// each appended by one task with one update of the summary; of the files opened and
// of the byte counts only the latest is shown. The algorithm choice is read from what the main
// thread published.
class WorkerLink : public RecordSink, public ProgressSink, public AlgorithmSource {
public:
    WorkerLink(TWTallwick& tallwick, MainThread& mainThread)
        : tallwick_(tallwick), mainThread_(mainThread) {}

    // Main thread: the pop-up's choice, for the files taken from now on.
    void publishAlgorithm(ChecksumAlgorithm algorithm) { published_.store(algorithm); }

    void takeRecord(FileEntryRef record) override;
    ChecksumAlgorithm chosenAlgorithm() override { return published_.load(); }
    void passStarted() override;
    void fileOpened(const std::string& path, ChecksumAlgorithm algorithm,
                    std::uint64_t size) override;
    void bytesRead(std::uint64_t bytes) override;
    void jobProgress(const JobFigures& figures) override;
    void stopped(std::uint64_t notChecked) override;
    void passEnded(bool openedAny, bool started) override;

private:
    void appendBatch();
    // Posts `task` behind the records taken so far.
    void post(std::function<void()> task);
    void showOpenedFile();

    TWTallwick& tallwick_;
    MainThread& mainThread_;
    std::atomic<ChecksumAlgorithm> published_{ChecksumAlgorithm::CRC32};
    // Records on their way to the main thread, in batches that one task each appends; the
    // last batch takes more records until another task is posted behind it.
    std::mutex recordsLock_;
    std::deque<std::vector<FileEntryRef>> recordBatches_;  // under recordsLock_
    bool batchOpen_ = false;                               // under recordsLock_
    // Coalesced progress: the latest byte count and whether an update is on its way.
    std::atomic<std::uint64_t> progressBytes_{0};
    std::atomic<bool> progressInFlight_{false};
    // Coalesced opened files: the latest, and whether its showing is on its way.
    std::mutex openedLock_;
    std::string openedPath_;  // under openedLock_, with the two below
    ChecksumAlgorithm openedAlgorithm_ = ChecksumAlgorithm::CRC32;
    std::uint64_t openedSize_ = 0;
    std::atomic<bool> openedInFlight_{false};
    // Coalesced job figures, the same way.
    std::mutex jobLock_;
    JobFigures jobFigures_;  // under jobLock_
    std::atomic<bool> jobInFlight_{false};
    // What the pass's Stop dropped, until the pass ends; the pass's thread alone uses it.
    std::optional<std::uint64_t> stoppedNotChecked_;
};
