#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "model/file_entry.h"
#include "model/linked_list.h"
#include "model/record_sink.h"
#include "worker/crc_in_parts.h"
#include "worker/disk_rule.h"
#include "worker/file_reader.h"
#include "worker/thread_pool.h"
#include "worker/worker_ports.h"

// The checksum worker: a pass every half second, or as soon as it is woken, on a thread of
// its own; each pass empties the pending queue. Files are checksummed by a pool of threads,
// several at once, and their records handed to the record sink in exactly the order the
// queue gave the files, each as soon as it and all before it are done; at most a window of
// files is in flight, however long the queue. Files on a rotating disk are read one at a
// time, in queue order. With one thread the pass reads one file after the other itself.
// Stop is the shared flag: the files not finished when it comes leave no record, and
// neither does any file after them.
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
        double passInterval = 0.5;   // seconds between two passes that nothing wakes
        bool reportProgress = true;  // false: bytesRead is never called
        int threads = 1;             // files checksummed at once
    };
    // The number of cores this process may use, at most kMostThreads.
    static int defaultThreadCount();
    static constexpr int kMostThreads = 16;

    Worker(Ports ports, Options options);
    // Ends the thread if it runs.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Starts the thread that runs the passes.
    void start();
    // A pass now (files were added), rather than at the next half second.
    void wake();
    // One pass, on the calling thread: empties the queue.
    void addFiles();
    // Stop: the pass at work drops what it has not finished. A Stop while no pass works
    // stops nothing, and drops nothing that is added afterwards.
    void stopClicked();
    // Ends the work for good: no further pass, the one at work ends at its next check, the
    // thread is joined. Whoever makes the sinks wait must release them first (shut-down).
    void requestTermination();
    void join();
    // Whether no pass works and none is due for a wake-up: all that was queued before is done.
    bool isIdle();

    // Seams for tests: how files are opened and which disks rotate; null restores the real.
    void setFileOpener(FileOpener* opener);
    void setDiskRule(DiskRule* rule);

private:
    struct Pass;
    struct Slot;
    void fileAddingThread();
    bool shouldGoOn() const;
    // The next entry of the pass, or null when the queue is empty or a Stop has come.
    FileEntryRef takeEntry(Pass& pass);
    void sequentialPass(Pass& pass);
    void pooledPass(Pass& pass);
    bool fillWindow(Pass& pass);
    bool isOnRotatingDisk(Pass& pass, const std::string& path);
    void publish(Pass& pass, std::uint64_t filled);
    void drain(Pass& pass);
    std::optional<std::uint64_t> claim(Pass& pass);
    void runSlot(Slot& slot);
    void waitForHead(Pass& pass);
    void showHeadProgress(Pass& pass, Slot& head);
    void handOnHead(Pass& pass);
    static std::chrono::steady_clock::time_point handOnTime(Pass& pass);
    static void clearSlot(Slot& slot);
    void closeWindow(Pass& pass);
    void endPass(Pass& pass);
    void fileDone(Pass& pass, std::uint64_t size, std::chrono::steady_clock::time_point at);
    void tellJob(Pass& pass, std::uint64_t reading, bool now,
                 std::chrono::steady_clock::time_point at);
    static void addSizesInWindow(Pass& pass, JobFigures& figures);

    Ports ports_;
    Options options_;
    PosixFileOpener posixOpener_;
    std::atomic<FileOpener*> fileOpener_{&posixOpener_};
    SysfsDiskRule sysfsDisks_;
    std::atomic<DiskRule*> diskRule_{&sysfsDisks_};
    std::unique_ptr<ThreadPool> pool_;
    HelperBudget helpers_;  // threads beyond the pool's that large files may be read with

    std::thread thread_;
    std::mutex timerLock_;
    std::condition_variable timerWake_;
    bool woken_ = false;  // under timerLock_
    std::atomic<bool> terminating_{false};
    // Whether a pass works, and so whether a Stop has anything to stop; changed with Stop's
    // flag under one lock, so that a Stop never outlives the pass it was meant for.
    std::mutex stopLock_;
    bool passWorking_ = false;
};
