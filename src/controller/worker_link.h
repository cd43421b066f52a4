#pragma once

#include <atomic>
#include <cstdint>

#include "model/record_sink.h"
#include "platform/main_thread.h"
#include "worker/worker_ports.h"

class TWTallwick;

// The worker's side of the window: each call comes on the worker's thread and is handed to
// the main thread, where the controller shows it. The choice of algorithm and every finished
// record are waited for; progress is posted, and only the latest byte count is shown.
class WorkerLink : public RecordSink, public ProgressSink, public AlgorithmSource {
public:
    WorkerLink(TWTallwick& tallwick, MainThread& mainThread)
        : tallwick_(tallwick), mainThread_(mainThread) {}

    void takeRecord(FileEntryRef record) override;
    ChecksumAlgorithm takeChoice() override;
    void fileOpened(const std::string& path, ChecksumAlgorithm algorithm,
                    std::uint64_t size) override;
    void bytesRead(std::uint64_t bytes) override;
    void stopped() override;
    void passEnded(bool openedAny, bool choiceTaken) override;

private:
    TWTallwick& tallwick_;
    MainThread& mainThread_;
    // Coalesced progress: the latest byte count and whether an update is on its way.
    std::atomic<std::uint64_t> progressBytes_{0};
    std::atomic<bool> progressInFlight_{false};
};
