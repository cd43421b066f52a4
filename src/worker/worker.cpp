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

// Tasks in flight per thread of the pool: enough that no thread waits for the next while the
// oldest is still being read, few enough that memory stays small.
constexpr std::size_t kTasksInFlightPerThread = 4;
// Small files go to the pool in runs, so that handing work over costs little beside reading:
// a run ends at this many files or bytes.
constexpr std::size_t kFilesPerRun = 32;
constexpr std::uint64_t kBytesPerRun = std::uint64_t{512} << 10;
// How often the progress of the oldest file in flight is shown while it is read.
constexpr std::chrono::milliseconds kProgressPeriod{15};
// How often the whole job's figures are told.
constexpr std::chrono::milliseconds kJobPeriod{100};

using Clock = std::chrono::steady_clock;

}  // namespace

// An entry taken from the queue, with what the pass needs to know of its file to hand it on.
struct Worker::Taken {
    FileEntryRef entry;
    std::uint64_t size = 0;  // as stat says; 0 when there is nothing to stat
    bool rotating = false;
};

// One file of a task, and how it ended.
struct Worker::Item {
    FileEntryRef entry;
    std::uint64_t size = 0;  // as stat said when it was taken
    ChecksumAlgorithm algorithm = ChecksumAlgorithm::CRC32;
    FileOutcome outcome;
};

// A run of consecutive files of the queue that one thread of the pool checksums in order: one
// file when it is large or on a rotating disk, several small ones otherwise.
struct Worker::Job {
    std::vector<Item> items;
    std::uint64_t bytes = 0;  // the files' sizes, as far as known
    bool rotating = false;
    // How far a job of one file has come, told while it is read.
    std::atomic<bool> opened{false};
    std::atomic<std::uint64_t> size{0};
    std::atomic<std::uint64_t> bytesRead{0};
    bool shown = false;  // its one file's fileOpened has been told
    bool done = false;   // under Pass::lock; then every item's outcome is there
};

// What one pass has done so far, and its tasks in flight, oldest first.
struct Worker::Pass {
    JobFigures job;
    std::uint64_t filesTaken = 0;  // from the queue, by this pass
    Clock::time_point startedAt;
    Clock::time_point jobToldAt;
    int openedCount = 0;
    bool started = false;
    bool stopped = false;
    bool broken = false;  // a file has left no record for a Stop: none after it may either
    Taken held;           // taken, but not yet in a task: the next one begins with it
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
    if (entry && !ports_.continueProcessing) {
        pass.stopped = true;  // the entry just taken goes with the rest of the queue
        return nullptr;
    }
    if (entry) {
        ++pass.filesTaken;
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
                tellJob(pass, bytes, false);
            };
        }
        FileOutcome outcome = checksumFile(*entry, algorithm, *fileOpener_.load(), watch);
        if (!outcome.stopped) {
            fileDone(pass, outcome.opened ? outcome.size : 0);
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
    while (fillWindow(pass)) {
        waitForHead(pass);
        handOnHead(pass);
    }
    dropInFlight(pass);
}

Worker::Taken Worker::takeForPool(Pass& pass) {
    if (pass.held.entry) {
        return std::exchange(pass.held, Taken{});
    }
    Taken taken;
    taken.entry = takeEntry(pass);
    if (taken.entry) {
        ++pass.job.filesSized;
        struct stat info {};
        const std::string& path = taken.entry->filepath();
        if (path.find('\0') == std::string::npos && ::stat(path.c_str(), &info) == 0) {
            taken.size = static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0));
            taken.rotating = diskRule_.load()->isRotating(static_cast<std::uint64_t>(info.st_dev));
        }
        pass.job.bytesKnown += taken.size;
    }
    return taken;
}

// Whether `taken` may join the run `job` is gathering.
bool Worker::joinsRun(const Job& job, const Taken& taken) {
    return !job.rotating && !taken.rotating && job.items.size() < kFilesPerRun &&
           job.bytes + taken.size <= kBytesPerRun;
}

bool Worker::fillWindow(Pass& pass) {
    const std::size_t window = kTasksInFlightPerThread * static_cast<std::size_t>(pool_->size());
    while (pass.inFlight.size() < window) {
        Taken taken = takeForPool(pass);
        if (!taken.entry) {
            break;
        }
        if (taken.rotating && pass.rotatingInFlight) {
            pass.held = std::move(taken);  // one file of a rotating disk at a time
            break;
        }
        auto job = std::make_unique<Job>();
        job->rotating = taken.rotating;
        addItem(*job, std::move(taken));
        while (!job->rotating) {
            Taken next = takeForPool(pass);
            if (!next.entry) {
                break;
            }
            if (!joinsRun(*job, next)) {
                pass.held = std::move(next);
                break;
            }
            addItem(*job, std::move(next));
        }
        submit(pass, std::move(job));
    }
    return !pass.inFlight.empty() && !pass.stopped && !terminating_;
}

void Worker::addItem(Job& job, Taken taken) {
    Item item;
    item.algorithm = algorithmForEntry(*taken.entry, ports_.algorithms.chosenAlgorithm());
    item.entry = std::move(taken.entry);
    item.size = taken.size;
    job.bytes += taken.size;
    job.items.push_back(std::move(item));
}

void Worker::submit(Pass& pass, std::unique_ptr<Job> job) {
    pass.rotatingInFlight = pass.rotatingInFlight || job->rotating;
    Job* running = job.get();
    pass.inFlight.push_back(std::move(job));
    pool_->submit([this, &pass, running] {
        runJob(*running);
        // Told under the lock: once the pass sees its last task done it may end, and its
        // condition variable with it, which must not happen while this is still notifying.
        std::lock_guard<std::mutex> guard(pass.lock);
        running->done = true;
        pass.finished.notify_all();
    });
}

// Checksums the job's files in order, on a thread of the pool; a Stop ends it at the file
// it came in.
void Worker::runJob(Job& job) {
    FileWatch watch;
    watch.goOn = [this] { return shouldGoOn(); };
    if (job.items.size() == 1) {
        watch.opened = [&job](std::uint64_t size) {
            job.size.store(size, std::memory_order_relaxed);
            job.opened.store(true, std::memory_order_release);
        };
        watch.progress = [&job](std::uint64_t bytes) {
            job.bytesRead.store(bytes, std::memory_order_relaxed);
        };
        // A large file of a disk that does not rotate may be read in parts at once.
        watch.helpers = job.rotating ? nullptr : &helpers_;
    }
    for (Item& item : job.items) {
        item.outcome = checksumFile(*item.entry, item.algorithm, *fileOpener_.load(), watch);
        if (item.outcome.stopped) {
            break;  // the files after it are left as they are: not done
        }
    }
}

// Waits until the oldest task is done, showing how far its file has come meanwhile.
void Worker::waitForHead(Pass& pass) {
    Job& head = *pass.inFlight.front();
    std::unique_lock<std::mutex> guard(pass.lock);
    while (!pass.finished.wait_for(guard, kProgressPeriod, [&head] { return head.done; })) {
        guard.unlock();
        showHeadProgress(pass, head);
        guard.lock();
    }
}

void Worker::showHeadProgress(Pass& pass, Job& head) {
    if (!head.shown && head.opened.load(std::memory_order_acquire)) {
        head.shown = true;
        const Item& item = head.items.front();
        ports_.progress.fileOpened(item.entry->filepath(), item.algorithm,
                                   head.size.load(std::memory_order_relaxed));
    }
    const std::uint64_t bytes = head.bytesRead.load(std::memory_order_relaxed);
    if (head.shown && options_.reportProgress) {
        ports_.progress.bytesRead(bytes);
    }
    tellJob(pass, head.shown ? bytes : 0, false);
}

// Hands the oldest task's records on, as the single worker would have. A file that a Stop
// cut short leaves no record, and neither does any file after it.
void Worker::handOnHead(Pass& pass) {
    std::unique_ptr<Job> head = std::move(pass.inFlight.front());
    pass.inFlight.pop_front();
    if (head->rotating) {
        pass.rotatingInFlight = false;
    }
    const bool alone = head->items.size() == 1;
    for (Item& item : head->items) {
        FileOutcome& outcome = item.outcome;
        if (outcome.opened) {
            ++pass.openedCount;
            if (!head->shown) {
                ports_.progress.fileOpened(item.entry->filepath(), item.algorithm, outcome.size);
            }
            if (options_.reportProgress) {
                ports_.progress.bytesRead(alone ? head->bytesRead.load() : outcome.size);
            }
        }
        if (outcome.stopped) {
            pass.stopped = true;
            pass.broken = true;
            return;
        }
        fileDone(pass, item.size);
        if (outcome.record && !terminating_) {
            ports_.records.takeRecord(std::move(outcome.record));
        }
    }
}

// The tasks still in flight when the pass ends (a Stop, shut-down): the files finished before
// the Stop, with all before them, still get their records; the rest leave none. Each task is
// waited for, as a thread of the pool may still be at it.
void Worker::dropInFlight(Pass& pass) {
    while (!pass.inFlight.empty()) {
        waitForHead(pass);
        if (!pass.broken && !terminating_) {
            handOnHead(pass);
            continue;
        }
        pass.broken = true;
        if (pass.inFlight.front()->shown) {
            ++pass.openedCount;  // its progress was shown, and has to end
        }
        pass.inFlight.pop_front();
    }
    pass.held = Taken{};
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

void Worker::fileDone(Pass& pass, std::uint64_t size) {
    ++pass.job.filesDone;
    pass.job.bytesDone += size;
    tellJob(pass, 0, pass.job.filesDone == pass.filesTaken && ports_.queue.count() == 0);
}

// Tells the job's figures if it is time, or `now`; `reading` bytes of a file not yet done
// count as done.
void Worker::tellJob(Pass& pass, std::uint64_t reading, bool now) {
    const Clock::time_point at = Clock::now();
    if (!now && at - pass.jobToldAt < kJobPeriod) {
        return;
    }
    pass.jobToldAt = at;
    JobFigures figures = pass.job;
    figures.filesQueued = pass.filesTaken + ports_.queue.count();
    figures.bytesDone += reading;
    figures.seconds = std::chrono::duration<double>(at - pass.startedAt).count();
    ports_.progress.jobProgress(figures);
}
