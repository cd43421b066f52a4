// The controller with its real worker thread and a queued main thread drained by the test.
#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "checksum/checksum.h"
#include "controller/tallwick.h"
#include "main_loop.h"
#include "platform/queued_main_thread.h"
#include "recording_window.h"
#include "scripted_files.h"
#include "temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(WorkerThread, StartUpRunsItsStepsInOrder) {
    RecordingWindow window;
    QueuedMainThread main;
    TWTallwick tallwick(window.outlets(), main);
    tallwick.applicationWillFinishLaunching();
    EXPECT_TRUE(tallwick.continueProcessing);
    EXPECT_TRUE(tallwick.records.empty());
    ASSERT_NE(tallwick.pendingFiles, nullptr);
    EXPECT_EQ(tallwick.pendingFiles->count(), 0U);
    const std::vector<std::string> expected{
        "window_main.setup_toolbar",
        "window_main.installStatusCell",
        "window_main.registerForDraggedTypes",
        "button_stop.setEnabled 0",
        "button_recalculate.setEnabled 0",
        "button_remove.setEnabled 0",
        "button_save.setEnabled 0",
        "textField_fileCount.setIntValue 0",
        "textField_computedCount.setIntValue 0",
        "textField_errorCount.setIntValue 0",
        "textField_failedCount.setIntValue 0",
        "textField_verifiedCount.setIntValue 0",
        "tableView_fileList.reloadData",
        "tableView_fileList.scrollRowToVisible -1",
        "window_main.showMainWindow",
    };
    EXPECT_EQ(window.log.calls, expected);
    tallwick.applicationWillTerminate();
}

TEST(WorkerThread, ChecksumsWhatIsEnqueuedWithinItsPasses) {
    TempDir dir;
    RecordingWindow window;
    QueuedMainThread main;
    TWTallwick tallwick(window.outlets(), main);
    tallwick.applicationWillFinishLaunching();
    std::vector<std::string> paths;
    for (int i = 0; i < 20; ++i) {
        paths.push_back(dir.write("f" + std::to_string(i), std::string(3000 + i, 'a')));
        tallwick.pendingFiles->enqueue(TWFileEntry::make(images::pending(), paths.back(), "", ""));
    }
    ASSERT_TRUE(runMainUntil(main, [&] { return tallwick.records.size() == paths.size(); }));
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const FileEntryRef& record = tallwick.records[paths.size() - 1 - i];
        EXPECT_EQ(record->filepath(), paths[i]);
        EXPECT_EQ(record->result(),
                  checksumOf(ChecksumAlgorithm::CRC32, std::string(3000 + i, 'a')));
    }
    // The pass ends with the display idle again.
    ASSERT_TRUE(runMainUntil(main, [&] { return window.popUpButton_checksum.isEnabled(); }));
    tallwick.applicationWillTerminate();
    EXPECT_FALSE(window.button_stop.isEnabled());
}

// Shut-down while a file is being read, with the main loop still draining hand-offs.
TEST(WorkerThread, TerminationStopsTheWorkerInTheMiddleOfAFile) {
    RecordingWindow window;
    QueuedMainThread main;
    ScriptedOpener opener;
    opener.serve("/endless", {.size = std::uint64_t{1} << 50U, .onPiece = nullptr});
    TWTallwick tallwick(window.outlets(), main);
    tallwick.setFileOpener(&opener);
    tallwick.applicationWillFinishLaunching();
    tallwick.pendingFiles->enqueue(TWFileEntry::make(images::pending(), "/endless", "", ""));
    tallwick.pendingFiles->enqueue(TWFileEntry::make(images::pending(), "/endless", "", ""));
    ASSERT_TRUE(runMainUntil(main, [&] { return window.button_stop.isEnabled(); }));
    tallwick.applicationWillTerminate();  // returns only once the worker has been joined
    EXPECT_TRUE(tallwick.records.empty());
    EXPECT_EQ(tallwick.pendingFiles->count(), 0U);
}

// Shut-down while what the worker handed over waits for a main loop that will never run it.
TEST(WorkerThread, TerminationDropsWhatTheWorkerHandedOver) {
    TempDir dir;
    RecordingWindow window;
    QueuedMainThread main;
    TWTallwick tallwick(window.outlets(), main);
    tallwick.applicationWillFinishLaunching();
    tallwick.pendingFiles->enqueue(
        TWFileEntry::make(images::pending(), dir.write("f", "x"), "", ""));
    tallwick.wakeWorker();
    // Wait until the worker has handed its record over; never run it.
    const auto limit = Clock::now() + std::chrono::seconds(20);
    while (main.pendingCount() < 3 && Clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(main.pendingCount(), 3U);  // the pop-up, the progress, the record
    window.log.calls.clear();
    tallwick.applicationWillTerminate();
    EXPECT_TRUE(tallwick.records.empty());
    EXPECT_TRUE(window.log.calls.empty());  // nothing handed over ran
    EXPECT_EQ(main.pendingCount(), 0U);
    EXPECT_FALSE(main.runAndWait([] {}));  // and none runs any more
}

// A drain cut short by its budget leaves the rest in front of what came meanwhile: the main
// thread runs every task once, in the order they were posted, over as many turns as it takes.
TEST(WorkerThread, ADrainWithinABudgetKeepsThePostedOrder) {
    QueuedMainThread main;
    std::vector<int> ran;
    int posted = 0;
    auto post = [&](int count) {
        for (int i = 0; i < count; ++i) {
            main.post([&ran, n = posted++] {
                ran.push_back(n);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            });
        }
    };
    post(50);
    int turns = 0;
    bool more = true;
    while (more) {
        more = main.runPendingWithin(std::chrono::milliseconds(1));
        ++turns;
        if (turns == 2) {
            post(20);  // comes while the first batch is still being worked off
        }
    }
    EXPECT_GT(turns, 3);
    std::vector<int> inOrder(70);
    std::iota(inOrder.begin(), inOrder.end(), 0);
    EXPECT_EQ(ran, inOrder);
    EXPECT_EQ(main.pendingCount(), 0U);
}

}  // namespace
