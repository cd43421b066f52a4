// The whole job's progress: the figures the worker tells as it goes, and the line made of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller/job_progress.h"
#include "model/linked_list.h"
#include "temp_dir.h"
#include "worker/worker.h"

namespace {

TEST(JobProgress, SizesAndTimesReadAsAFileManagerWritesThem) {
    const std::pair<std::uint64_t, const char*> sizes[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {999, "999 bytes"},
        {1000, "1.0 KB"},
        {1949, "1.9 KB"},
        {999'949, "999.9 KB"},
        {999'950, "1.0 MB"},
        {3'400'000'000, "3.4 GB"},
        {5'000'000'000'000, "5.0 TB"},
    };
    for (const auto& [bytes, text] : sizes) {
        EXPECT_EQ(sizeText(bytes), text) << bytes;
    }
    const std::pair<double, const char*> times[] = {
        {0.2, "about 1 second left"},  {3.2, "about 4 seconds left"}, {12, "about 15 seconds left"},
        {59, "about 60 seconds left"}, {61, "about 1 minute left"},   {150, "about 3 minutes left"},
        {5400, "about 2 hours left"},
    };
    for (const auto& [seconds, text] : times) {
        EXPECT_EQ(timeLeftText(seconds), text) << seconds;
    }
}

TEST(JobProgress, TellsTimeLeftOnlyOnceThePaceIsKnown) {
    JobProgress progress;
    JobFigures f{.filesDone = 1,
                 .filesQueued = 4,
                 .filesSized = 4,
                 .bytesDone = 1000,
                 .bytesKnown = 4000,
                 .seconds = 1.0};
    EXPECT_EQ(progress.update(f), "1 of 4 files, 1.0 KB of 4.0 KB");  // too early to tell
    f.seconds = 2.0;
    f.bytesDone = 2000;
    // By bytes: half done in 2 s, so 2 s to go, at 1 KB a second.
    EXPECT_EQ(progress.update(f), "1 of 4 files, 2.0 KB of 4.0 KB, 1.0 KB/s, about 2 seconds left");
    ASSERT_TRUE(progress.secondsLeft());
    EXPECT_DOUBLE_EQ(*progress.secondsLeft(), 2.0);
    // A jump in pace moves the estimate only part of the way.
    f.seconds = 2.1;
    f.bytesDone = 3900;
    progress.update(f);
    EXPECT_GT(*progress.secondsLeft(), 0.1);
    EXPECT_LT(*progress.secondsLeft(), 2.0);
    // Sizes not all known: by files. Done: no time left is told.
    progress.reset();
    JobFigures byFiles{.filesDone = 10,
                       .filesQueued = 40,
                       .filesSized = 12,
                       .bytesDone = 100,
                       .bytesKnown = 120,
                       .seconds = 10};
    progress.update(byFiles);
    EXPECT_DOUBLE_EQ(*progress.secondsLeft(), 30.0);
    byFiles.filesDone = 40;
    EXPECT_EQ(progress.update(byFiles), "40 of 40 files, 100 bytes of 120 bytes");
    EXPECT_EQ(JobProgress().update({.filesDone = 0, .filesQueued = 1}), "0 of 1 file");
}

// The per cent the window's title shows: by bytes while every size is known, else by files;
// never past 100, and 0 for a job that has nothing yet.
TEST(JobProgress, PercentDoneGoesByBytesOrElseByFiles) {
    struct Case {
        JobFigures figures;
        int percent;
    };
    const Case cases[] = {
        {{.filesDone = 1, .filesQueued = 4, .filesSized = 4, .bytesDone = 420, .bytesKnown = 1000},
         42},
        {{.filesDone = 1, .filesQueued = 4, .filesSized = 2, .bytesDone = 990, .bytesKnown = 1000},
         25},
        {{.filesDone = 3, .filesQueued = 3, .filesSized = 3, .bytesDone = 0, .bytesKnown = 0}, 100},
        {{.filesDone = 2, .filesQueued = 2, .filesSized = 2, .bytesDone = 9, .bytesKnown = 5}, 100},
        {{}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JobProgress::percentDone(c.figures), c.percent)
            << c.figures.bytesDone << " / " << c.figures.filesDone;
    }
}

class FiguresSink : public ProgressSink, public RecordSink, public AlgorithmSource {
public:
    void passStarted() override {}
    void fileOpened(const std::string&, ChecksumAlgorithm, std::uint64_t) override {}
    void bytesRead(std::uint64_t) override {}
    void jobProgress(const JobFigures& figures) override { told.push_back(figures); }
    void stopped(std::uint64_t /*notChecked*/) override {}
    void passEnded(bool, bool) override {}
    void takeRecord(FileEntryRef) override { ++records; }
    ChecksumAlgorithm chosenAlgorithm() override { return ChecksumAlgorithm::MD5; }

    std::vector<JobFigures> told;
    int records = 0;
};

// Whatever the number of threads, the last figures of a pass count every file and byte, and
// the files done never go back.
TEST(JobProgress, TheWorkerCountsEveryFileAndByteOfThePass) {
    TempDir dir;
    std::uint64_t total = 0;
    std::vector<std::string> paths;
    for (int i = 0; i < 150; ++i) {
        const std::size_t size = static_cast<std::size_t>(i) * 997;
        paths.push_back(dir.write("f" + std::to_string(i), std::string(size, 'x')));
        total += size;
    }
    paths.push_back(dir / "not-there");  // taken and done, with no bytes: a Missing record
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        AIQueue<const TWFileEntry> queue;
        for (const std::string& path : paths) {
            queue.enqueue(TWFileEntry::make(images::pending(), path, "", ""));
        }
        FiguresSink sink;
        std::atomic<bool> goOn{true};
        Worker worker({queue, sink, sink, sink, goOn}, {.threads = threads});
        worker.addFiles();
        ASSERT_FALSE(sink.told.empty());
        const JobFigures& last = sink.told.back();
        EXPECT_EQ(sink.records, 151);
        EXPECT_EQ(last.filesDone, paths.size());
        EXPECT_EQ(last.filesQueued, paths.size());
        EXPECT_EQ(last.bytesDone, total);
        EXPECT_EQ(last.bytesKnown, total);
        for (std::size_t i = 1; i < sink.told.size(); ++i) {
            EXPECT_LE(sink.told[i - 1].filesDone, sink.told[i].filesDone);
        }
    }
}

}  // namespace
