#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "model/file_entry.h"
#include "model/linked_list.h"
#include "model/record_sink.h"
#include "worker/file_reader.h"
#include "worker/worker_ports.h"

// The checksum worker: one pass every half second on a thread of its own, each emptying the
// pending queue. Every finished record goes to the record sink, every step of the work to
// the progress sink; neither is called on the main thread. Stop is the shared flag.
class Worker {
public:
    struct Ports {
        AIQueue<const TWFileEntry>& queue;
        RecordSink& records;
        ProgressSink& progress;
        AlgorithmSource& algorithms;
        std::atomic<bool>& continueProcessing;
    };
    struct Options {
        double passInterval = 0.5;   // seconds between two passes
        bool reportProgress = true;  // false: bytesRead is never called
    };

    Worker(Ports ports, Options options);
    // Ends the thread if it runs.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Starts the thread that runs a pass every passInterval.
    void start();
    // One pass, on the calling thread: empties the queue.
    void addFiles();
    // Stop: the pass at work drops what it has not finished. A Stop while no pass works
    // stops nothing, and drops nothing that is added afterwards.
    void stopClicked();
    // Ends the work for good: no further pass, the one at work ends at its next check, the
    // thread is joined. Whoever makes the sinks wait must release them first (shut-down).
    void requestTermination();
    void join();
    bool isTerminating() const { return terminating_; }

    // Replaces how files are opened (tests make it fail); null restores the real one.
    void setFileOpener(FileOpener* opener);

private:
    struct Pass;
    void fileAddingThread();
    bool shouldGoOn() const;
    // Checksums one entry: its finished record, an error record, or null when it leaves no
    // row (nothing at a plain path, a Stop, shut-down).
    FileEntryRef checksumEntry(const TWFileEntry& entry, Pass& pass);
    FileEntryRef readAndDigest(const TWFileEntry& entry, std::unique_ptr<FileSource> source,
                               ChecksumAlgorithm algorithm, Pass& pass);
    void endPass(Pass& pass);

    Ports ports_;
    Options options_;
    PosixFileOpener posixOpener_;
    std::atomic<FileOpener*> fileOpener_{&posixOpener_};

    std::thread thread_;
    std::mutex timerLock_;
    std::condition_variable timerWake_;
    std::atomic<bool> terminating_{false};
    // Whether a pass works, and so whether a Stop has anything to stop; changed with Stop's
    // flag under one lock, so that a Stop never outlives the pass it was meant for.
    std::mutex stopLock_;
    bool passWorking_ = false;
};
