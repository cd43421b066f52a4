// The worker: passes that empty the pending queue, one file after the other or on a pool.
#include "worker/worker.h"

#include <pthread.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string_view>

#include "platform/parallel_for.h"
#include "worker/file_checksum.h"

namespace {

// Files in the window per thread of the pool: enough that no thread waits for the next file
// while the oldest is still being read, few enough that memory stays small.
constexpr std::size_t kWindowPerThread = 256;
// How often the progress of the oldest file in flight is shown while it is read.
constexpr std::chrono::milliseconds kProgressPeriod{15};
// How often the whole job's figures are told.
constexpr std::chrono::milliseconds kJobPeriod{100};
// Records handed on one after another without a wait between them, at most, before the pass
// reads the clock again: reading it costs a good part of a small file's hand-on.
constexpr int kRecordsPerLook = 64;
// The most folders whose disk a pass keeps in mind; past it, it starts afresh.
constexpr std::size_t kFoldersKept = 4096;

using Clock = std::chrono::steady_clock;

// The folder part of a path: all before its last "/".
std::string_view folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string_view()
                                      : std::string_view(path).substr(0, slash);
}

}  // namespace

// One file of the window: taken from the queue in its order, checksummed by whichever thread
// of the pool claims it, handed on by the pass when it and all before it are done.
struct alignas(64) Worker::Slot {
    FileEntryRef entry;
    // The algorithm chosen when the file entered the window; the thread that reads the file
    // settles it by the entry's own checksum, before it tells that the file is open.
    ChecksumAlgorithm algorithm = ChecksumAlgorithm::CRC32;
    bool rotating = false;
    bool shown = false;  // its fileOpened has been told
    // The file's path, written by the thread that reads it before `opened` is set: the entry
    // itself is let go by that thread, which touched it last (letting go of it here would
    // cost the pass the memory traffic of a record that another core holds).
    std::string path;
    // Set by the thread that reads the file, read by the pass as it shows progress.
    std::atomic<bool> opened{false};
    std::atomic<std::uint64_t> size{0};
    std::atomic<std::uint64_t> bytesRead{0};
    std::atomic<bool> done{false};  // then the outcome is there
    FileOutcome outcome;
};

// What one pass has done so far, and its window of files in flight. The window is a ring of
// slots: the pass fills it in queue order (`filled` files so far) and hands on from `head`;
// the threads of the pool claim files in the same order (`claimed` so far).
struct Worker::Pass {
    JobFigures job;
    std::uint64_t filesTaken = 0;  // from the queue, by this pass
    Clock::time_point startedAt;
    Clock::time_point jobToldAt;
    Clock::time_point fileToldAt;  // when a file not shown while read was shown last
    Clock::time_point lookedAt;    // when the pass last read the clock as it handed on
    int handedSinceLook = kRecordsPerLook;
    int openedCount = 0;
    bool started = false;
    bool stopped = false;
    bool broken = false;  // a file has left no record for a Stop: none after it may either

    std::unique_ptr<Slot[]> slots;
    std::size_t capacity = 0;
    std::uint64_t head = 0;
    std::atomic<std::uint64_t> filled{0};
    std::atomic<std::uint64_t> claimed{0};
    std::atomic<std::uint64_t> waitingFor{UINT64_MAX};  // the file the pass waits for
    FileEntryRef held;  // taken, but not yet in the window: the next fill begins with it
    bool heldRotating = false;
    bool rotatingInWindow = false;
    std::optional<bool> anyDiskRotates;  // asked once, at the pass's first file
    // Whether the disk of each folder met so far rotates, by the folder's path.
    std::map<std::string, bool, std::less<>> folders;

    std::mutex lock;
    std::condition_variable more;      // files to claim, or the window closes
    std::condition_variable finished;  // a file the pass waits for is done, or a drain ended
    int idle = 0;                      // threads of the pool waiting for files (under lock)
    int draining = 0;                  // threads of the pool at this pass (under lock)
    bool closing = false;              // under lock

    Slot& slot(std::uint64_t sequence) { return slots[sequence % capacity]; }
};

int Worker::defaultThreadCount() {
    return std::clamp(usableCores(), 1, kMostThreads);
}

Worker::Worker(Ports ports, Options options)
    : ports_(ports), options_(options), helpers_(std::max(1, options.threads) - 1) {
    options_.threads = std::max(1, options_.threads);
}

Worker::~Worker() {
    requestTermination();
    join();
}

void Worker::start() {
    thread_ = std::thread(&Worker::fileAddingThread, this);
}

void Worker::wake() {
    {
        std::lock_guard<std::mutex> guard(timerLock_);
        woken_ = true;
    }
    timerWake_.notify_all();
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

bool Worker::isIdle() {
    {
        std::lock_guard<std::mutex> guard(timerLock_);
        if (woken_) {
            return false;
        }
    }
    std::lock_guard<std::mutex> guard(stopLock_);
    return !passWorking_;
}

void Worker::setFileOpener(FileOpener* opener) {
    fileOpener_ = opener == nullptr ? &posixOpener_ : opener;
}

void Worker::setDiskRule(DiskRule* rule) {
    diskRule_ = rule == nullptr ? &sysfsDisks_ : rule;
}

void Worker::fileAddingThread() {
    ::pthread_setname_np(::pthread_self(), "tallwick-worker");
    if (options_.threads > 1) {
        // Started before the first add comes, so that its pass need not wait for them.
        pool_ = std::make_unique<ThreadPool>(options_.threads);
    }
    const auto interval = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(options_.passInterval));
    // Like a repeating timer: passes are due at fixed times; one that falls due while a
    // pass still runs comes right after it, and missed ones are not made up. A wake-up
    // brings the next pass forward.
    auto due = Clock::now() + interval;
    std::unique_lock<std::mutex> lock(timerLock_);
    while (!terminating_) {
        timerWake_.wait_until(lock, due, [this] { return terminating_ || woken_; });
        if (terminating_) {
            break;
        }
        const bool wasWoken = woken_;
        woken_ = false;
        lock.unlock();
        addFiles();
        lock.lock();
        const auto now = Clock::now();
        if (!wasWoken || due <= now) {
            due += interval;
        }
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
    if (options_.threads == 1) {
        sequentialPass(pass);
    } else {
        pooledPass(pass);
    }
    endPass(pass);
}

FileEntryRef Worker::takeEntry(Pass& pass) {
    if (terminating_ || pass.stopped) {
        return nullptr;
    }
    FileEntryRef entry = ports_.queue.dequeue();
    if (entry) {
        ++pass.filesTaken;
    }
    if (entry && !ports_.continueProcessing) {
        pass.stopped = true;  // the entry just taken goes with the rest of the queue
        return nullptr;
    }
    if (entry && !pass.started) {
        pass.started = true;
        pass.startedAt = Clock::now();
        ports_.progress.passStarted();
    }
    return entry;
}

void Worker::sequentialPass(Pass& pass) {
    while (FileEntryRef entry = takeEntry(pass)) {
        const ChecksumAlgorithm algorithm =
            algorithmForEntry(*entry, ports_.algorithms.chosenAlgorithm());
        FileWatch watch;
        watch.goOn = [this] { return shouldGoOn(); };
        watch.opened = [this, &entry, algorithm, &pass](std::uint64_t size) {
            ++pass.openedCount;
            ++pass.job.filesSized;
            pass.job.bytesKnown += size;
            ports_.progress.fileOpened(entry->filepath(), algorithm, size);
        };
        if (options_.reportProgress) {
            watch.progress = [this, &pass](std::uint64_t bytes) {
                ports_.progress.bytesRead(bytes);
                tellJob(pass, bytes, false, Clock::now());
            };
        }
        FileOutcome outcome = checksumFile(*entry, algorithm, *fileOpener_.load(), watch);
        if (!outcome.stopped) {
            fileDone(pass, outcome.opened ? outcome.size : 0, Clock::now());
        }
        if (outcome.stopped) {
            pass.stopped = true;
        } else if (outcome.record && !terminating_) {
            ports_.records.takeRecord(std::move(outcome.record));
        }
    }
}

void Worker::pooledPass(Pass& pass) {
    if (!pool_) {
        pool_ = std::make_unique<ThreadPool>(options_.threads);
    }
    pass.capacity = kWindowPerThread * static_cast<std::size_t>(pool_->size());
    pass.slots = std::make_unique<Slot[]>(pass.capacity);
    while (fillWindow(pass)) {
        waitForHead(pass);
        handOnHead(pass);
    }
    closeWindow(pass);
}

// Takes files from the queue into the window once half of it is free, and lets the pool
// claim them; false when nothing is left in flight, or the pass has to end.
bool Worker::fillWindow(Pass& pass) {
    const std::uint64_t before = pass.filled.load(std::memory_order_relaxed);
    std::uint64_t filled = before;
    if (filled - pass.head <= pass.capacity / 2) {
        const ChecksumAlgorithm chosen = ports_.algorithms.chosenAlgorithm();
        while (filled - pass.head < pass.capacity) {
            FileEntryRef entry = std::exchange(pass.held, nullptr);
            bool rotating = pass.heldRotating;
            if (!entry) {
                entry = takeEntry(pass);
                if (!entry) {
                    break;
                }
                rotating = isOnRotatingDisk(pass, entry->filepath());
            }
            if (rotating && pass.rotatingInWindow) {
                pass.held = std::move(entry);  // one file of a rotating disk at a time
                pass.heldRotating = true;
                break;
            }
            pass.rotatingInWindow = pass.rotatingInWindow || rotating;
            Slot& slot = pass.slot(filled++);
            slot.algorithm = chosen;
            slot.entry = std::move(entry);
            slot.rotating = rotating;
        }
        if (filled != before) {
            publish(pass, filled);
        }
    }
    return pass.head < filled && !pass.stopped && !terminating_;
}

// Whether the file at `path` lies on a rotating disk, decided by its folder's device: files
// of one folder lie on one disk, so that a walk asks once per folder.
bool Worker::isOnRotatingDisk(Pass& pass, const std::string& path) {
    if (!pass.anyDiskRotates) {
        pass.anyDiskRotates = diskRule_.load()->anyDiskRotates();
    }
    if (!*pass.anyDiskRotates) {
        return false;
    }
    const std::string_view folder = folderOf(path);
    const auto known = pass.folders.find(folder);
    if (known != pass.folders.end()) {
        return known->second;
    }
    if (pass.folders.size() >= kFoldersKept) {
        pass.folders.clear();
    }
    const std::string asked = folder.empty() ? std::string("/") : std::string(folder);
    struct stat info {};
    const bool rotating = asked.find('\0') == std::string::npos &&
                          ::stat(asked.c_str(), &info) == 0 &&
                          diskRule_.load()->isRotating(static_cast<std::uint64_t>(info.st_dev));
    pass.folders.emplace(folder, rotating);
    return rotating;
}

// Makes the window's files up to `filled` claimable, starting the pass's threads of the pool
// the first time.
void Worker::publish(Pass& pass, std::uint64_t filled) {
    pass.filled.store(filled, std::memory_order_release);
    bool startThreads = false;
    {
        std::lock_guard<std::mutex> guard(pass.lock);
        startThreads = pass.draining == 0 && !pass.closing && filled > 0;
        if (startThreads) {
            pass.draining = pool_->size();
        }
        if (pass.idle > 0) {
            pass.more.notify_all();
        }
    }
    if (startThreads) {
        for (int i = 0; i < pool_->size(); ++i) {
            pool_->submit([this, &pass] { drain(pass); });
        }
    }
}

// A thread of the pool at the pass: checksums the files it claims until the window closes.
void Worker::drain(Pass& pass) {
    while (const std::optional<std::uint64_t> sequence = claim(pass)) {
        runSlot(pass.slot(*sequence));
        pass.slot(*sequence).done.store(true);
        if (pass.waitingFor.load() == *sequence) {
            std::lock_guard<std::mutex> guard(pass.lock);
            pass.finished.notify_all();
        }
    }
    // Told under the lock: once the pass sees no thread left at it, it may end, and its
    // condition variable with it, which must not happen while this is still notifying.
    std::lock_guard<std::mutex> guard(pass.lock);
    --pass.draining;
    pass.finished.notify_all();
}

// The next file of the window no thread has claimed, waiting until there is one; nothing once
// the window closes.
std::optional<std::uint64_t> Worker::claim(Pass& pass) {
    std::uint64_t next = pass.claimed.load();
    for (;;) {
        while (next < pass.filled.load(std::memory_order_acquire)) {
            if (pass.claimed.compare_exchange_weak(next, next + 1)) {
                return next;
            }
        }
        std::unique_lock<std::mutex> guard(pass.lock);
        ++pass.idle;
        pass.more.wait(
            guard, [&pass] { return pass.closing || pass.claimed.load() < pass.filled.load(); });
        --pass.idle;
        next = pass.claimed.load();
        if (pass.closing && next >= pass.filled.load()) {
            return std::nullopt;
        }
    }
}

// Checksums one file of the window; after a Stop, a file not yet begun is not opened.
void Worker::runSlot(Slot& slot) {
    if (!shouldGoOn()) {
        slot.outcome.stopped = true;
        slot.entry = nullptr;
        return;
    }
    slot.algorithm = algorithmForEntry(*slot.entry, slot.algorithm);
    FileWatch watch;
    watch.goOn = [this] { return shouldGoOn(); };
    watch.opened = [&slot](std::uint64_t size) {
        slot.path.assign(slot.entry->filepath());
        slot.size.store(size, std::memory_order_relaxed);
        slot.opened.store(true, std::memory_order_release);
    };
    watch.progress = [&slot](std::uint64_t bytes) {
        slot.bytesRead.store(bytes, std::memory_order_relaxed);
    };
    // A large file of a disk that does not rotate may be read in parts at once.
    watch.helpers = slot.rotating ? nullptr : &helpers_;
    slot.outcome = checksumFile(*slot.entry, slot.algorithm, *fileOpener_.load(), watch);
    slot.entry = nullptr;
}

// Waits until the oldest file in flight is done, showing how far it has come meanwhile.
void Worker::waitForHead(Pass& pass) {
    Slot& head = pass.slot(pass.head);
    if (head.done.load(std::memory_order_acquire)) {
        return;
    }
    pass.waitingFor.store(pass.head);
    pass.handedSinceLook = kRecordsPerLook;  // time passes: the hand-on looks at the clock
    std::unique_lock<std::mutex> guard(pass.lock);
    while (!pass.finished.wait_for(guard, kProgressPeriod, [&head] { return head.done.load(); })) {
        guard.unlock();
        showHeadProgress(pass, head);
        guard.lock();
    }
    pass.waitingFor.store(UINT64_MAX);
}

void Worker::showHeadProgress(Pass& pass, Slot& head) {
    if (!head.shown && head.opened.load(std::memory_order_acquire)) {
        head.shown = true;
        ports_.progress.fileOpened(head.path, head.algorithm,
                                   head.size.load(std::memory_order_relaxed));
    }
    const std::uint64_t bytes = head.bytesRead.load(std::memory_order_relaxed);
    if (head.shown && options_.reportProgress) {
        ports_.progress.bytesRead(bytes);
    }
    tellJob(pass, head.shown ? bytes : 0, false, Clock::now());
}

// Hands the oldest file's record on, as the single worker would have, and frees its slot. A
// file that a Stop cut short leaves no record, and neither does any file after it.
void Worker::handOnHead(Pass& pass) {
    Slot& head = pass.slot(pass.head++);
    if (head.rotating) {
        pass.rotatingInWindow = false;
    }
    FileOutcome outcome = std::move(head.outcome);
    const Clock::time_point at = handOnTime(pass);
    if (outcome.opened) {
        ++pass.openedCount;
        // Of files done faster than anyone could read their names, some are shown: a few
        // a second are as many as the eye takes in.
        const bool show = !head.shown && at - pass.fileToldAt >= kProgressPeriod;
        if (show) {
            pass.fileToldAt = at;
            ports_.progress.fileOpened(head.path, head.algorithm, outcome.size);
        }
        if (options_.reportProgress && (show || head.shown)) {
            ports_.progress.bytesRead(head.shown ? head.bytesRead.load(std::memory_order_relaxed)
                                                 : outcome.size);
        }
    }
    clearSlot(head);
    if (outcome.stopped) {
        pass.stopped = true;
        pass.broken = true;
        return;
    }
    ++pass.job.filesSized;
    pass.job.bytesKnown += outcome.size;
    fileDone(pass, outcome.opened ? outcome.size : 0, at);
    if (outcome.record && !terminating_) {
        ports_.records.takeRecord(std::move(outcome.record));
    }
}

// The time of a hand-on: the clock's, after a wait for the head or every so many records;
// else that of the hand-on just before, microseconds ago.
Clock::time_point Worker::handOnTime(Pass& pass) {
    if (++pass.handedSinceLook >= kRecordsPerLook) {
        pass.handedSinceLook = 0;
        pass.lookedAt = Clock::now();
    }
    return pass.lookedAt;
}

void Worker::clearSlot(Slot& slot) {
    slot.entry = nullptr;
    slot.outcome = FileOutcome{};
    slot.rotating = false;
    slot.shown = false;
    slot.opened.store(false, std::memory_order_relaxed);
    slot.size.store(0, std::memory_order_relaxed);
    slot.bytesRead.store(0, std::memory_order_relaxed);
    slot.done.store(false, std::memory_order_relaxed);
}

// Ends the pass's window (a Stop, shut-down, or nothing left): the files no thread has
// claimed are never begun; of those claimed, the ones finished before the Stop, with all
// before them, still get their records; the rest leave none. Every claimed file is waited
// for, and every thread of the pool, as they still work on the pass's slots.
void Worker::closeWindow(Pass& pass) {
    const std::uint64_t filled = pass.filled.load();
    std::uint64_t firstUnclaimed = pass.claimed.load();
    while (firstUnclaimed < filled && !pass.claimed.compare_exchange_weak(firstUnclaimed, filled)) {
    }
    {
        std::lock_guard<std::mutex> guard(pass.lock);
        pass.closing = true;
        pass.more.notify_all();
    }
    while (pass.head < filled) {
        if (pass.head >= firstUnclaimed) {
            pass.broken = true;
            clearSlot(pass.slot(pass.head++));
            continue;
        }
        waitForHead(pass);
        if (!pass.broken && !terminating_) {
            handOnHead(pass);
            continue;
        }
        pass.broken = true;
        Slot& dropped = pass.slot(pass.head++);
        if (dropped.shown) {
            ++pass.openedCount;  // its progress was shown, and has to end
        }
        clearSlot(dropped);
    }
    pass.held = nullptr;
    std::unique_lock<std::mutex> guard(pass.lock);
    pass.finished.wait(guard, [&pass] { return pass.draining == 0; });
}

void Worker::endPass(Pass& pass) {
    if (terminating_) {
        std::lock_guard<std::mutex> guard(stopLock_);
        passWorking_ = false;
        return;
    }
    if (pass.stopped || !ports_.continueProcessing) {
        // Every file taken and not done was dropped, as is everything still queued.
        const std::uint64_t dropped = pass.filesTaken - pass.job.filesDone;
        ports_.progress.stopped(dropped + ports_.queue.dump());
    }
    {
        // A Stop that comes after the check above finds no work left to stop.
        std::lock_guard<std::mutex> guard(stopLock_);
        ports_.continueProcessing = true;
        passWorking_ = false;
    }
    ports_.progress.passEnded(pass.openedCount > 0, pass.started);
}

void Worker::fileDone(Pass& pass, std::uint64_t size, Clock::time_point at) {
    ++pass.job.filesDone;
    pass.job.bytesDone += size;
    tellJob(pass, 0, pass.job.filesDone == pass.filesTaken && ports_.queue.count() == 0, at);
}

// Tells the job's figures if it is time, or `now`; `reading` bytes of a file not yet done
// count as done.
void Worker::tellJob(Pass& pass, std::uint64_t reading, bool now, Clock::time_point at) {
    if (!now && at - pass.jobToldAt < kJobPeriod) {
        return;
    }
    pass.jobToldAt = at;
    JobFigures figures = pass.job;
    figures.filesQueued = pass.filesTaken + ports_.queue.count();
    figures.bytesDone += reading;
    addSizesInWindow(pass, figures);
    figures.seconds = std::chrono::duration<double>(at - pass.startedAt).count();
    ports_.progress.jobProgress(figures);
}

// The sizes the pool has found so far of the files in the window.
void Worker::addSizesInWindow(Pass& pass, JobFigures& figures) {
    const std::uint64_t filled = pass.filled.load(std::memory_order_relaxed);
    for (std::uint64_t sequence = pass.head; sequence < filled; ++sequence) {
        const Slot& slot = pass.slot(sequence);
        if (slot.opened.load(std::memory_order_acquire)) {
            ++figures.filesSized;
            figures.bytesKnown += slot.size.load(std::memory_order_relaxed);
        }
    }
}
