// The worker's pool: whatever the number of threads, the records come in the queue's order
// with the values one thread gives; a Stop at any moment drops exactly the unfinished files;
// files of a rotating disk are read one at a time.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/resource.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "checksum/checksum.h"
#include "controller/counts.h"
#include "controller/tallwick.h"
#include "main_loop.h"
#include "platform/main_thread.h"
#include "platform/queued_main_thread.h"
#include "platform/scheduler_turns.h"
#include "recording_window.h"
#include "temp_dir.h"
#include "worker/crc_in_parts.h"
#include "worker/disk_rule.h"
#include "worker/file_checksum.h"
#include "worker/read_ahead.h"
#include "worker/thread_pool.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kNeverByTimer = 3600;  // seconds: no pass comes by the timer in a test

struct Row {
    RecordState state;
    std::string expected;
    std::string result;
    std::string path;
    bool operator==(const Row&) const = default;
};

std::vector<Row> rowsOf(const RecordList& records) {
    std::vector<Row> rows;
    for (const FileEntryRef& record : records) {
        rows.push_back(
            {classify(*record), record->expected(), record->result(), record->filepath()});
    }
    return rows;
}

std::string bytesFor(int index, std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 31 + static_cast<std::size_t>(index) * 7) & 0xFF);
    }
    return bytes;
}

// 2,000 files in 40 folders of sizes from empty to a few hundred KiB, so that files finish
// out of their order on a pool; and a list naming each file once, half with the right CRC,
// a quarter with a wrong one, a quarter of names that do not exist.
class Fixture {
public:
    static constexpr int kFiles = 2000;

    Fixture() {
        std::mt19937 random(7);
        std::string list;
        for (int i = 0; i < kFiles; ++i) {
            const std::size_t size = i % 97 == 0 ? 300'000 + random() % 100'000 : random() % 9000;
            const std::string name = "f" + std::to_string(i) + ".bin";
            const std::string relative = "d" + std::to_string(i % 40) + "/" + name;
            const std::string bytes = bytesFor(i, size);
            dir.write("tree/" + relative, bytes);
            const std::string crc = checksumOf(ChecksumAlgorithm::CRC32, bytes);
            switch (i % 4) {
                case 0:
                case 1:
                    list += "tree/" + relative + " " + crc + "\n";
                    break;
                case 2:
                    list += "tree/" + relative + " 0BADF00D\n";
                    break;
                default:
                    list += "tree/gone" + std::to_string(i) + " " + crc + "\n";
            }
        }
        listPath = dir.write("all.sfv", list);
    }

    TempDir dir;
    std::string listPath;
};

Fixture& fixture() {
    static Fixture shared;
    return shared;
}

// Takes in the tree and the list, and runs passes on this thread until the queue is empty.
std::vector<Row> checkedInline(int threads) {
    RecordingWindow window;
    InlineMainThread main;
    TWTallwick tallwick(window.outlets(), main);
    tallwick.applicationWillFinishLaunching({.startWorker = false, .workerThreads = threads});
    tallwick.processFiles({fixture().dir / "tree", fixture().listPath});
    while (tallwick.pendingFiles->count() > 0) {
        tallwick.addFiles();
    }
    return rowsOf(tallwick.records);
}

// The same through the worker's own thread and the main thread's inbox, as the window runs.
std::vector<Row> checkedOnWorkerThread(int threads) {
    RecordingWindow window;
    QueuedMainThread main;
    TWTallwick tallwick(window.outlets(), main);
    // Only the wake-up at the end of intake starts the pass: the pending queue hands out its
    // newest entry first, so a pass that began during intake would see another order.
    tallwick.applicationWillFinishLaunching(
        {.passInterval = kNeverByTimer, .workerThreads = threads});
    tallwick.processFiles({fixture().dir / "tree", fixture().listPath});
    const std::size_t wanted = 2 * Fixture::kFiles;
    EXPECT_TRUE(runMainUntil(
        main, [&] { return tallwick.records.size() >= wanted; }, 60));
    tallwick.applicationWillTerminate();
    return rowsOf(tallwick.records);
}

TEST(WorkerPool, RecordsComeInTheQueuesOrderWithTheValuesOfOneThread) {
    const std::vector<Row> single = checkedInline(1);
    ASSERT_EQ(single.size(), 2U * Fixture::kFiles);
    // Every file of the tree is computed, with nothing to compare it with; of the list's lines
    // half are right, a quarter wrong and a quarter name nothing.
    std::map<RecordState, int> states;
    for (const Row& row : single) {
        ++states[row.state];
    }
    EXPECT_EQ(states[RecordState::computed], Fixture::kFiles);
    EXPECT_EQ(states[RecordState::verified], Fixture::kFiles / 2);
    EXPECT_EQ(states[RecordState::failed], Fixture::kFiles / 4);
    EXPECT_EQ(states[RecordState::error], Fixture::kFiles / 4);

    struct Case {
        int threads;
        bool onWorkerThread;
    };
    for (const Case& c : {Case{2, false}, Case{4, false}, Case{16, false}, Case{1, true},
                          Case{4, true}, Case{16, true}}) {
        SCOPED_TRACE(std::to_string(c.threads) +
                     (c.onWorkerThread ? " threads, worker thread" : " threads, inline"));
        const std::vector<Row> rows =
            c.onWorkerThread ? checkedOnWorkerThread(c.threads) : checkedInline(c.threads);
        ASSERT_EQ(rows.size(), single.size());
        const auto firstDifference = std::mismatch(rows.begin(), rows.end(), single.begin());
        EXPECT_TRUE(firstDifference.first == rows.end())
            << "row " << (firstDifference.first - rows.begin()) << " is "
            << firstDifference.first->path << ", one thread gives " << firstDifference.second->path;
    }
}

// Stop at a random moment while four threads work: what arrives is a beginning of what one
// thread gives, each record once and with its value, and nothing comes after the Stop's pass.
TEST(WorkerPool, AStopAtAnyMomentDropsExactlyTheUnfinishedFiles) {
    const std::vector<Row> all = checkedInline(1);
    std::mt19937 random(11);
    for (int round = 0; round < 8; ++round) {
        const int delayMs = static_cast<int>(random() % 60);
        SCOPED_TRACE("Stop after " + std::to_string(delayMs) + " ms");
        RecordingWindow window;
        QueuedMainThread main;
        TWTallwick tallwick(window.outlets(), main);
        tallwick.applicationWillFinishLaunching(
            {.passInterval = kNeverByTimer, .workerThreads = 4});
        tallwick.processFiles({fixture().dir / "tree", fixture().listPath});
        const auto stopAt = Clock::now() + std::chrono::milliseconds(delayMs);
        runMainUntil(main, [&] { return Clock::now() >= stopAt; });
        tallwick.stopClicked();
        // The pass ends: the queue is emptied and Stop is disabled again.
        ASSERT_TRUE(runMainUntil(main, [&] { return tallwick.pendingFiles->count() == 0; }));
        runMainUntil(
            main, [&] { return false; }, 0.3);
        tallwick.applicationWillTerminate();

        const std::vector<Row> rows = rowsOf(tallwick.records);
        ASSERT_LE(rows.size(), all.size());
        const auto firstDifference = std::mismatch(rows.begin(), rows.end(), all.begin());
        EXPECT_TRUE(firstDifference.first == rows.end())
            << "of " << rows.size() << " records, row " << (firstDifference.first - rows.begin())
            << " is " << firstDifference.first->path << " " << firstDifference.first->result
            << ", one thread gives " << firstDifference.second->path << " "
            << firstDifference.second->result;
        // The status line counts the files the Stop dropped: all the others.
        const std::string status = window.textField_status.stringValue();
        if (status.starts_with("Stopped: ")) {
            EXPECT_EQ(std::stoul(status.substr(9)) + rows.size(), all.size()) << status;
        }
    }
}

// Opens files through the real opener and keeps count of how many are open at once, and of
// the order in which they were opened.
class CountingOpener : public FileOpener {
public:
    // With `awaitCompany`, a file's first read waits (up to a few seconds) until two files
    // have been open at once: a pool that reads several files at once gets there at once.
    explicit CountingOpener(bool awaitCompany) : awaitCompany_(awaitCompany) {}

    Opened open(const std::string& path) override {
        Opened opened = real_.open(path);
        if (opened.outcome != Outcome::opened) {
            return opened;
        }
        {
            std::lock_guard<std::mutex> guard(lock_);
            order.push_back(path);
            ++open_;
            mostOpen = std::max(mostOpen, open_);
            sawCompany_ = sawCompany_ || open_ > 1;
        }
        changed_.notify_all();
        opened.source = std::make_unique<Counted>(*this, std::move(opened.source));
        return opened;
    }

    std::vector<std::string> order;  // read after the work
    int mostOpen = 0;

private:
    class Counted : public FileSource {
    public:
        Counted(CountingOpener& owner, std::unique_ptr<FileSource> inner)
            : owner_(owner), inner_(std::move(inner)) {}
        ~Counted() override { owner_.closed(); }
        Read next(const unsigned char*& piece, std::size_t& length) override {
            if (first_) {
                first_ = false;
                owner_.firstRead();
            }
            return inner_->next(piece, length);
        }

    private:
        CountingOpener& owner_;
        std::unique_ptr<FileSource> inner_;
        bool first_ = true;
    };

    void firstRead() {
        std::unique_lock<std::mutex> guard(lock_);
        if (awaitCompany_) {
            changed_.wait_for(guard, std::chrono::seconds(3), [this] { return sawCompany_; });
        } else {
            // Long enough that a second reader, were there one, would be seen.
            guard.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void closed() {
        std::lock_guard<std::mutex> guard(lock_);
        --open_;
    }

    bool awaitCompany_;
    PosixFileOpener real_;
    std::mutex lock_;
    std::condition_variable changed_;
    int open_ = 0;
    bool sawCompany_ = false;  // two files were open at once
};

std::vector<std::string> recordedPaths(const RecordList& records) {
    std::vector<std::string> paths;
    for (const FileEntryRef& record : records) {
        paths.push_back(record->filepath());
    }
    return paths;
}

class FixedDisks : public DiskRule {
public:
    explicit FixedDisks(bool rotating) : rotating_(rotating) {}
    bool isRotating(std::uint64_t) override { return rotating_; }

private:
    bool rotating_;
};

TEST(WorkerPool, FilesOfARotatingDiskAreReadOneAtATimeInQueueOrder) {
    TempDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 24; ++i) {
        // Large enough that the pool takes each file on its own, not in a run of small ones.
        paths.push_back(dir.write("f" + std::to_string(100 + i), bytesFor(i, 300'000)));
    }
    for (const bool rotating : {true, false}) {
        SCOPED_TRACE(rotating ? "rotating" : "not rotating");
        CountingOpener opener(!rotating);
        FixedDisks disks(rotating);
        RecordingWindow window;
        InlineMainThread main;
        TWTallwick tallwick(window.outlets(), main);
        tallwick.applicationWillFinishLaunching({.startWorker = false, .workerThreads = 8});
        tallwick.setFileOpener(&opener);
        tallwick.setDiskRule(&disks);
        tallwick.processFiles({dir.path()});
        tallwick.addFiles();
        ASSERT_EQ(tallwick.records.size(), paths.size());
        if (rotating) {
            EXPECT_EQ(opener.mostOpen, 1);
            EXPECT_EQ(opener.order, recordedPaths(tallwick.records));  // in the queue's order
        } else {
            EXPECT_GT(opener.mostOpen, 1);
        }
        std::vector<std::string> recorded = recordedPaths(tallwick.records);
        std::sort(recorded.begin(), recorded.end());
        EXPECT_EQ(recorded, paths);
    }
}

// A file in memory that may be read at offsets, as a large file is read in parts; it can fail
// at an offset, and end early (a file cut short as it is read) or late (one that grew).
class MemorySource : public FileSource {
public:
    explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t failAt = UINT64_MAX;  // a read reaching this offset fails with EIO
    Read next(const unsigned char*&, std::size_t&) override { return Read::error; }
    bool canReadAt() const override { return true; }
    std::int64_t readAt(std::uint64_t offset, unsigned char* into, std::size_t length,
                        int& error) const override {
        if (offset + length > failAt) {
            error = EIO;
            return -1;
        }
        if (offset >= bytes_.size()) {
            return 0;
        }
        const std::size_t count = std::min<std::size_t>(length, bytes_.size() - offset);
        std::memcpy(into, bytes_.data() + offset, count);
        return static_cast<std::int64_t>(count);
    }

private:
    std::string bytes_;
};

std::string patternOf(std::size_t size) {
    std::string bytes(size, '\0');
    std::mt19937 random(3);
    for (char& byte : bytes) {
        byte = static_cast<char>(random());
    }
    return bytes;
}

// The parts' CRCs joined give the CRC of the whole, for sizes on both sides of every kind of
// boundary: a part's, a read's, a piece's, and none at all.
TEST(CrcInParts, TheJoinedCrcIsTheCrcOfTheWhole) {
    const std::string all = patternOf(3 * kPartSize + 2);
    const std::uint64_t sizes[] = {0,
                                   1,
                                   1023,
                                   1024,
                                   1025,
                                   kPartSize - 1,
                                   kPartSize,
                                   kPartSize + 1,
                                   2 * kPartSize + 262'145,
                                   3 * kPartSize,
                                   3 * kPartSize + 2};
    for (const std::uint64_t size : sizes) {
        SCOPED_TRACE(size);
        const std::string bytes = all.substr(0, size);
        MemorySource source(bytes);
        HelperBudget budget(3);
        std::uint64_t lastProgress = 0;
        FileWatch watch;
        watch.progress = [&](std::uint64_t done) {
            EXPECT_GE(done, lastProgress);
            lastProgress = done;
        };
        const PartsOutcome outcome = crcInParts(source, size, budget, watch);
        ASSERT_EQ(outcome.ending, PartsOutcome::Ending::done);
        EXPECT_EQ(crc32Text(outcome.crc), checksumOf(ChecksumAlgorithm::CRC32, bytes));
        EXPECT_EQ(outcome.bytes, size);
        EXPECT_EQ(lastProgress, size);
        EXPECT_EQ(budget.take(99), 3) << "every helper is given back";
    }
}

TEST(CrcInParts, AFileThatChangesFailsOrStopsAsItShould) {
    const std::uint64_t size = 5 * kPartSize + 77;
    const std::string bytes = patternOf(size);
    HelperBudget budget(4);
    FileWatch plain;

    MemorySource failing(bytes);
    failing.failAt = 3 * kPartSize + 5;
    PartsOutcome failed = crcInParts(failing, size, budget, plain);
    EXPECT_EQ(failed.ending, PartsOutcome::Ending::failed);
    EXPECT_EQ(failed.reason, std::strerror(EIO));

    MemorySource shorter(bytes.substr(0, size - 100));  // cut short after it was opened
    PartsOutcome cut = crcInParts(shorter, size, budget, plain);
    EXPECT_EQ(cut.ending, PartsOutcome::Ending::failed);
    EXPECT_EQ(cut.reason, "Changed while it was read");

    const std::string grown = bytes + "written after the file was opened";
    MemorySource longer(grown);
    PartsOutcome whole = crcInParts(longer, size, budget, plain);
    EXPECT_EQ(whole.ending, PartsOutcome::Ending::done);
    EXPECT_EQ(crc32Text(whole.crc), checksumOf(ChecksumAlgorithm::CRC32, grown));

    std::atomic<int> asked{0};
    FileWatch stopping;
    stopping.goOn = [&asked] { return ++asked < 40; };  // Stop comes while the parts are read
    MemorySource stopped(bytes);
    EXPECT_EQ(crcInParts(stopped, size, budget, stopping).ending, PartsOutcome::Ending::stopped);
    EXPECT_EQ(budget.take(99), 4);
}

// All that a source read ahead hands out, in pieces of 1 to kPieceSize bytes, with how it
// ended.
std::pair<std::string, FileSource::Read> readWhole(FileSource& source) {
    std::string bytes;
    const unsigned char* piece = nullptr;
    std::size_t length = 0;
    FileSource::Read read = FileSource::Read::piece;
    while ((read = source.next(piece, length)) == FileSource::Read::piece) {
        EXPECT_GE(length, 1u);
        EXPECT_LE(length, FileSource::kPieceSize);
        bytes.append(reinterpret_cast<const char*>(piece), length);
    }
    return {bytes, read};
}

// The bytes come whole and in order for sizes around the read-ahead's buffers (256 KiB, four
// in the ring), a failed read ends them with the system's reason, and a reader left half way
// stops.
TEST(ReadAhead, HandsOutTheFileInOrderThenItsEndOrItsFailure) {
    constexpr std::uint64_t kBuffer = 256 << 10;
    const std::string all = patternOf(9 * kBuffer + 3);
    for (const std::uint64_t size :
         {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{1024}, kBuffer - 1, kBuffer,
          kBuffer + 1, 4 * kBuffer, 9 * kBuffer + 3}) {
        SCOPED_TRACE(size);
        MemorySource memory(all.substr(0, size));
        ReadAheadSource ahead(memory);
        const auto [bytes, read] = readWhole(ahead);
        EXPECT_EQ(read, FileSource::Read::end);
        EXPECT_TRUE(bytes == all.substr(0, size));
    }
    MemorySource failing(all);
    failing.failAt = 3 * kBuffer + 5;
    {
        ReadAheadSource ahead(failing);
        const auto [bytes, read] = readWhole(ahead);
        EXPECT_EQ(read, FileSource::Read::error);
        EXPECT_EQ(ahead.errorReason(), std::strerror(EIO));
        EXPECT_TRUE(bytes == all.substr(0, 3 * kBuffer));
    }
    MemorySource left(all);
    ReadAheadSource ahead(left);
    const unsigned char* piece = nullptr;
    std::size_t length = 0;
    ASSERT_EQ(ahead.next(piece, length), FileSource::Read::piece);  // then it goes away
}

// A large file read ahead on a helper gives the checksum of its bytes, in each algorithm.
TEST(ReadAhead, ALargeFileReadAheadHasTheChecksumOfItsBytes) {
    TempDir dir;
    const std::string bytes = patternOf(static_cast<std::size_t>(kReadAheadMinimum) + 4099);
    const std::string path = dir.write("large.bin", bytes);
    PosixFileOpener opener;
    for (const ChecksumAlgorithm algorithm :
         {ChecksumAlgorithm::CRC32, ChecksumAlgorithm::MD5, ChecksumAlgorithm::SHA1}) {
        HelperBudget budget(1);
        FileWatch watch;
        watch.helpers = &budget;
        const FileOutcome outcome = checksumFile(
            *TWFileEntry::make(images::pending(), path, "", ""), algorithm, opener, watch);
        ASSERT_NE(outcome.record, nullptr);
        EXPECT_EQ(outcome.record->result(), checksumOf(algorithm, bytes));
        EXPECT_EQ(budget.take(9), 1) << "the helper is given back";
    }
}

// The kernel's word on rotation, read from a folder laid out as /sys is.
TEST(SysfsDiskRule, ReadsTheDisksFlagAndTrustsNoVirtualDisk) {
    TempDir sys;
    auto disk = [&](const std::string& device, const std::string& id, const char* rotational) {
        sys.write(device + "/queue/rotational", rotational);
        sys.mkdir("dev/block");
        std::filesystem::create_directory_symlink(sys / device, sys / ("dev/block/" + id));
    };
    disk("devices/pci0000:00/0000:00:1f.2/ata1/host0/block/sda", "8:0", "1\n");
    disk("devices/pci0000:00/0000:00:1d.0/nvme/nvme0/nvme0n1", "259:0", "0\n");
    disk("devices/pci0000:00/0000:00:02.0/virtio1/block/vda", "254:0", "1\n");
    // A partition: its queue is its disk's.
    const std::string partition =
        sys.mkdir("devices/pci0000:00/0000:00:1f.2/ata1/host0/block/sda/sda1");
    std::filesystem::create_directory_symlink(partition, sys / "dev/block/8:1");
    struct Case {
        unsigned major, minor;
        bool rotating;
    };
    SysfsDiskRule rule(sys.path());
    for (const Case& c : {Case{8, 0, true}, Case{8, 1, true}, Case{259, 0, false},
                          Case{254, 0, false}, Case{0, 45, false}}) {
        SCOPED_TRACE(std::to_string(c.major) + ":" + std::to_string(c.minor));
        EXPECT_EQ(rule.isRotating(makedev(c.major, c.minor)), c.rotating);
    }
}

// /sys/block lists the machine's disks: one that rotates makes the rule ask each file's
// device; a virtual disk that calls itself rotating does not.
TEST(SysfsDiskRule, TellsWhetherAnyDiskOfTheMachineRotates) {
    TempDir sys;
    EXPECT_FALSE(SysfsDiskRule(sys.path()).anyDiskRotates());  // no /sys/block at all
    sys.mkdir("block");
    auto disk = [&](const std::string& device, const std::string& name, const char* rotational) {
        sys.write(device + "/queue/rotational", rotational);
        std::filesystem::create_directory_symlink(sys / device, sys / ("block/" + name));
    };
    disk("devices/pci0000:00/0000:00:1d.0/nvme/nvme0/nvme0n1", "nvme0n1", "0\n");
    disk("devices/pci0000:00/0000:00:02.0/virtio1/block/vda", "vda", "1\n");
    EXPECT_FALSE(SysfsDiskRule(sys.path()).anyDiskRotates());
    disk("devices/pci0000:00/0000:00:1f.2/ata1/host0/block/sda", "sda", "1\n");
    EXPECT_TRUE(SysfsDiskRule(sys.path()).anyDiskRotates());
}

// The pool's threads read files through a descriptor table of their own; it must hold none
// of the program's other descriptors, or a pipe whose writing end the program closes would
// never tell its reader the end while the pool lives.
TEST(ThreadPool, HoldsNoDescriptorOfTheRestOfTheProgram) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ThreadPool pool(2);
    std::mutex lock;
    std::condition_variable ran;
    int started = 0;
    for (int i = 0; i < 2; ++i) {
        pool.submit([&] {  // each task waits for the other: each thread runs one
            std::unique_lock<std::mutex> guard(lock);
            ++started;
            ran.notify_all();
            ran.wait(guard, [&] { return started == 2; });
        });
    }
    {
        std::unique_lock<std::mutex> guard(lock);
        ran.wait(guard, [&] { return started == 2; });  // both threads are past their set-up
    }
    ::close(ends[1]);
    pollfd reading{ends[0], POLLIN, 0};
    ASSERT_EQ(::poll(&reading, 1, 10000), 1) << "the writing end is still held open";
    char byte = 0;
    EXPECT_EQ(::read(ends[0], &byte, 1), 0);
    ::close(ends[0]);
}

// The pool's threads give way to the rest of the program: they run nicer than the thread
// that made them.
TEST(ThreadPool, ItsThreadsRunNicerThanTheThreadThatMadeThem) {
    errno = 0;
    const int own = ::getpriority(PRIO_PROCESS, 0);
    ASSERT_EQ(errno, 0);
    std::atomic<int> seen{-100};
    {
        ThreadPool pool(1);
        pool.submit([&seen] { seen = ::getpriority(PRIO_PROCESS, 0); });
    }
    EXPECT_EQ(seen.load(), std::min(own + ThreadPool::kNicer, 19));
    EXPECT_EQ(::getpriority(PRIO_PROCESS, 0), own) << "the test's own thread is as it was";
}

// The window's thread asks for short turns, which the threads it makes inherit; the pool's
// threads take the default ones back (else each would take the core from the window at once
// whenever it woke). Asking keeps the thread's nice value.
TEST(ThreadPool, ItsThreadsTakeTheDefaultTurnsThoughTheirMakerAskedForShortOnes) {
    std::uint64_t defaultTurn = 0;
    std::uint64_t shortTurn = 0;
    std::uint64_t poolTurn = 0;
    int niceBefore = 0;
    int niceAfter = 0;
    std::thread maker([&] {
        defaultTurn = turnNanoseconds();
        (void)::setpriority(PRIO_PROCESS, 0, std::min(::getpriority(PRIO_PROCESS, 0) + 3, 19));
        niceBefore = ::getpriority(PRIO_PROCESS, 0);
        askForShortTurns();
        niceAfter = ::getpriority(PRIO_PROCESS, 0);
        shortTurn = turnNanoseconds();
        ThreadPool pool(1);
        pool.submit([&poolTurn] { poolTurn = turnNanoseconds(); });
    });
    maker.join();
    EXPECT_EQ(niceAfter, niceBefore);
    if (shortTurn == defaultTurn) {
        GTEST_SKIP() << "this kernel keeps no turn length per thread";
    }
    EXPECT_LT(shortTurn, defaultTurn);
    EXPECT_EQ(poolTurn, defaultTurn);
}

}  // namespace
