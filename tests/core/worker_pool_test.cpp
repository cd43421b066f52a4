// The worker's pool: whatever the number of threads, the records come in the queue's order
// with the values one thread gives; a Stop at any moment drops exactly the unfinished files;
// files of a rotating disk are read one at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "checksum/checksum.h"
#include "controller/counts.h"
#include "controller/tallwick.h"
#include "platform/main_thread.h"
#include "platform/queued_main_thread.h"
#include "recording_window.h"
#include "temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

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

template <typename Predicate>
bool runMainUntil(QueuedMainThread& main, Predicate done, double seconds = 60) {
    const auto limit = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > limit) {
            return false;
        }
        main.waitAndRunPending(0.02);
    }
    return true;
}

// The same through the worker's own thread and the main thread's inbox, as the window runs.
std::vector<Row> checkedOnWorkerThread(int threads) {
    RecordingWindow window;
    QueuedMainThread main;
    TWTallwick tallwick(window.outlets(), main);
    tallwick.applicationWillFinishLaunching({.workerThreads = threads});
    tallwick.processFiles({fixture().dir / "tree", fixture().listPath});
    const std::size_t wanted = 2 * Fixture::kFiles;
    EXPECT_TRUE(runMainUntil(main, [&] { return tallwick.records.size() >= wanted; }));
    tallwick.applicationWillTerminate();
    return rowsOf(tallwick.records);
}

TEST(WorkerPool, RecordsComeInTheQueuesOrderWithTheValuesOfOneThread) {
    const std::vector<Row> single = checkedInline(1);
    ASSERT_EQ(single.size(), 2U * Fixture::kFiles);
    // Every file of the tree is verified by its own computed value; of the list's lines half
    // are right, a quarter wrong and a quarter name nothing.
    std::map<RecordState, int> states;
    for (const Row& row : single) {
        ++states[row.state];
    }
    EXPECT_EQ(states[RecordState::verified], Fixture::kFiles + Fixture::kFiles / 2);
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
        tallwick.applicationWillFinishLaunching({.workerThreads = 4});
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
        EXPECT_TRUE(std::equal(rows.begin(), rows.end(), all.begin()))
            << rows.size() << " records are not the first ones of one thread's list";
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
        paths.push_back(dir.write("f" + std::to_string(100 + i), bytesFor(i, 5000)));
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

}  // namespace
