// The worker: passes that empty the pending queue, one file after the other or on a pool.
#include "worker/worker.h"

#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <deque>

#include "worker/file_checksum.h"

namespace {

// Files in flight per thread of the pool: enough that no thread waits for the next while the
// oldest file is still being read, few enough that memory stays small.
constexpr std::size_t kFilesInFlightPerThread = 4;
// How often the progress of the oldest file in flight is shown while it is read.
constexpr std::chrono::milliseconds kProgressPeriod{15};

}  // namespace

// One file handed to the pool.
struct Worker::Job {
    FileEntryRef entry;
    ChecksumAlgorithm algorithm = ChecksumAlgorithm::CRC32;
    bool rotating = false;
    std::atomic<bool> opened{false};
    std::atomic<std::uint64_t> size{0};
    std::atomic<std::uint64_t> bytes{0};
    bool shown = false;  // its fileOpened has been told
    bool done = false;   // under Pass::lock
    FileOutcome outcome;
};

// What one pass has done so far, and its files in flight, oldest first.
struct Worker::Pass {
    int openedCount = 0;
    bool started = false;
    bool stopped = false;
    bool broken = false;  // a file has left no record for a Stop: none after it may either
    FileEntryRef held;    // taken, but waiting for the rotating disk to be free
    std::deque<std::unique_ptr<Job>> inFlight;
    bool rotatingInFlight = false;
    std::mutex lock;
    std::condition_variable finished;
};

int Worker::defaultThreadCount() {
    // The cores this process may run on, which a container or taskset may make fewer than
    // the machine's.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    int cores = 0;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        cores = CPU_COUNT(&allowed);
    } else {
        cores = static_cast<int>(std::thread::hardware_concurrency());
    }
    return std::clamp(cores, 1, kMostThreads);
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

void Worker::setFileOpener(FileOpener* opener) {
    fileOpener_ = opener == nullptr ? &posixOpener_ : opener;
}

void Worker::setDiskRule(DiskRule* rule) {
    diskRule_ = rule == nullptr ? &sysfsDisks_ : rule;
}

void Worker::fileAddingThread() {
    ::pthread_setname_np(::pthread_self(), "tallwick-worker");
    using Clock = std::chrono::steady_clock;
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
    FileEntryRef entry = std::exchange(pass.held, nullptr);
    if (!entry) {
        entry = ports_.queue.dequeue();
    }
    if (entry && !ports_.continueProcessing) {
        pass.stopped = true;  // the entry just taken goes with the rest of the queue
        return nullptr;
    }
    if (entry && !pass.started) {
        pass.started = true;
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
            ports_.progress.fileOpened(entry->filepath(), algorithm, size);
        };
        if (options_.reportProgress) {
            watch.progress = [this](std::uint64_t bytes) { ports_.progress.bytesRead(bytes); };
        }
        FileOutcome outcome = checksumFile(*entry, algorithm, *fileOpener_.load(), watch);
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
    while (fillWindow(pass)) {
        waitForHead(pass);
        handOnHead(pass);
    }
    dropInFlight(pass);
}

bool Worker::fillWindow(Pass& pass) {
    const std::size_t window = kFilesInFlightPerThread * static_cast<std::size_t>(pool_->size());
    while (pass.inFlight.size() < window) {
        FileEntryRef entry = takeEntry(pass);
        if (!entry) {
            break;
        }
        const bool rotating = isOnRotatingDisk(entry->filepath());
        if (rotating && pass.rotatingInFlight) {
            pass.held = std::move(entry);  // one file of a rotating disk at a time
            break;
        }
        submit(pass, std::move(entry), rotating);
    }
    return !pass.inFlight.empty() && !pass.stopped && !terminating_;
}

void Worker::submit(Pass& pass, FileEntryRef entry, bool rotating) {
    auto job = std::make_unique<Job>();
    job->algorithm = algorithmForEntry(*entry, ports_.algorithms.chosenAlgorithm());
    job->entry = std::move(entry);
    job->rotating = rotating;
    pass.rotatingInFlight = pass.rotatingInFlight || rotating;
    Job* running = job.get();
    pass.inFlight.push_back(std::move(job));
    pool_->submit([this, &pass, running] {
        FileWatch watch;
        watch.goOn = [this] { return shouldGoOn(); };
        watch.opened = [running](std::uint64_t size) {
            running->size.store(size, std::memory_order_relaxed);
            running->opened.store(true, std::memory_order_release);
        };
        watch.progress = [running](std::uint64_t bytes) {
            running->bytes.store(bytes, std::memory_order_relaxed);
        };
        // A large file of a disk that does not rotate may be read in parts at once.
        watch.helpers = running->rotating ? nullptr : &helpers_;
        FileOutcome outcome =
            checksumFile(*running->entry, running->algorithm, *fileOpener_.load(), watch);
        // Told under the lock: once the pass sees its last file done it may end, and its
        // condition variable with it, which must not happen while this is still notifying.
        std::lock_guard<std::mutex> guard(pass.lock);
        running->outcome = std::move(outcome);
        running->done = true;
        pass.finished.notify_all();
    });
}

// Waits until the oldest file in flight is done, showing how far it has come meanwhile.
void Worker::waitForHead(Pass& pass) {
    Job& head = *pass.inFlight.front();
    std::unique_lock<std::mutex> guard(pass.lock);
    while (!pass.finished.wait_for(guard, kProgressPeriod, [&head] { return head.done; })) {
        guard.unlock();
        if (!head.shown && head.opened.load(std::memory_order_acquire)) {
            head.shown = true;
            ports_.progress.fileOpened(head.entry->filepath(), head.algorithm,
                                       head.size.load(std::memory_order_relaxed));
        }
        if (head.shown && options_.reportProgress) {
            ports_.progress.bytesRead(head.bytes.load(std::memory_order_relaxed));
        }
        guard.lock();
    }
}

// Hands the oldest file's record on, as the single worker would have.
void Worker::handOnHead(Pass& pass) {
    std::unique_ptr<Job> head = std::move(pass.inFlight.front());
    pass.inFlight.pop_front();
    if (head->rotating) {
        pass.rotatingInFlight = false;
    }
    FileOutcome& outcome = head->outcome;
    if (outcome.opened) {
        ++pass.openedCount;
        if (!head->shown) {
            ports_.progress.fileOpened(head->entry->filepath(), head->algorithm, outcome.size);
        }
        if (options_.reportProgress) {
            ports_.progress.bytesRead(head->bytes.load(std::memory_order_relaxed));
        }
    }
    if (outcome.stopped) {
        pass.stopped = true;  // it and every file after it leave no record
        pass.broken = true;
    } else if (outcome.record && !terminating_) {
        ports_.records.takeRecord(std::move(outcome.record));
    }
}

// The files still in flight when the pass ends (a Stop, shut-down): the ones finished
// before the Stop, with all before them, still get their records; the rest leave none.
void Worker::dropInFlight(Pass& pass) {
    while (!pass.inFlight.empty()) {
        waitForHead(pass);
        Job& head = *pass.inFlight.front();
        if (!pass.broken && !terminating_ && !head.outcome.stopped) {
            handOnHead(pass);
            continue;
        }
        pass.broken = true;
        if (head.shown) {
            ++pass.openedCount;  // its progress was shown, and has to end
        }
        pass.inFlight.pop_front();
    }
    pass.held.reset();
}

bool Worker::isOnRotatingDisk(const std::string& path) {
    struct stat info {};
    if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &info) != 0) {
        return false;
    }
    return diskRule_.load()->isRotating(static_cast<std::uint64_t>(info.st_dev));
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
    ports_.progress.passEnded(pass.openedCount > 0, pass.started);
}
