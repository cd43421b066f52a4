// The two threads under a seeded random script: the main thread adds folders, reads lists,
// removes, sorts, recalculates and stops while the worker runs its passes over a real tree.
// Run under ThreadSanitizer by the test command. Every path's records are accounted for.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "checksum/checksum.h"
#include "controller/tallwick.h"
#include "platform/queued_main_thread.h"
#include "recording_window.h"
#include "temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Tree {
    std::vector<std::string> folders;                       // each holds the files below
    std::map<std::string, std::vector<std::string>> files;  // by folder
    std::string list;                                       // lists three files and one missing
    std::vector<std::string> listed;
    std::string missing;
};

Tree makeTree(const TempDir& dir) {
    Tree tree;
    for (int f = 0; f < 4; ++f) {
        const std::string folder = dir.mkdir("f" + std::to_string(f));
        tree.folders.push_back(folder);
        for (int i = 0; i < 5; ++i) {
            const std::string name = "file" + std::to_string(i);
            tree.files[folder].push_back(dir.write("f" + std::to_string(f) + "/" + name,
                                                   std::string(100 + 700 * i, 'a' + f)));
        }
    }
    std::string text;
    for (int i = 0; i < 3; ++i) {
        tree.listed.push_back(tree.files[tree.folders[0]][static_cast<std::size_t>(i)]);
        text += "f0/file" + std::to_string(i) + " 00000000\n";
    }
    text += "f0/gone 12345678\n";
    tree.missing = dir / "f0/gone";
    tree.list = dir.write("lists/list.sfv", text);
    // Names in the list are relative to the list's folder.
    tree.list = dir.write("list.sfv", text);
    return tree;
}

void runRandomScript(int threads) {
    TempDir dir;
    const Tree tree = makeTree(dir);
    RecordingWindow window;
    window.log.calls.reserve(1 << 20);
    QueuedMainThread mainThread;
    TWTallwick tallwick(window.outlets(), mainThread);
    std::map<std::string, int> enqueued;                // entries intake made for each path
    std::map<std::string, int> appended;                // records that arrived for each path
    std::vector<std::string>* recalculating = nullptr;  // what Recalculate takes, as it comes
    window.tableView_fileList.onRowsInserted = [&] {
        const std::string& path = tallwick.records[tallwick.records.size() - 1]->filepath();
        appended[path] += 1;
        if (recalculating != nullptr) {
            recalculating->push_back(path);
        }
    };
    TWTallwick::StartOptions start;
    start.passInterval = 0.001;
    start.workerThreads = threads;
    tallwick.applicationWillFinishLaunching(start);

    std::mt19937 random(20261222);
    auto addFolder = [&] {
        const std::string& folder = tree.folders[random() % tree.folders.size()];
        tallwick.processFiles({folder});
        for (const std::string& file : tree.files.at(folder)) {
            ++enqueued[file];
        }
    };
    auto readList = [&] {
        tallwick.processFiles({tree.list});
        for (const std::string& file : tree.listed) {
            ++enqueued[file];
        }
        ++enqueued[tree.missing];  // its error record arrives at once
    };
    auto recalculate = [&] {
        // Recalculate takes every record in the list and those the worker has handed over
        // but the main loop not yet appended.
        std::vector<std::string> taken;
        for (const FileEntryRef& record : tallwick.records) {
            taken.push_back(record->filepath());
        }
        recalculating = &taken;
        tallwick.recalculateClicked();
        recalculating = nullptr;
        for (const std::string& path : taken) {
            if (path != tree.missing) {
                ++enqueued[path];
            }
        }
    };
    auto removeSome = [&] {
        window.tableView_fileList.selection.clear();
        for (std::size_t row = 0; row < tallwick.records.size(); ++row) {
            if (random() % 4 == 0) {
                window.tableView_fileList.selection.push_back(row);
            }
        }
        tallwick.removeSelectedRecords();
    };
    const char* columns[] = {"status", "filepath", "expected", "result"};
    int stops = 0;
    for (int action = 0; action < 10000; ++action) {
        switch (random() % 16) {
            case 0:
            case 1:
            case 2:
                addFolder();
                break;
            case 3:
                readList();
                break;
            case 4:
                removeSome();
                break;
            case 5:
                tallwick.didClickTableColumn(columns[random() % 4]);
                break;
            case 6:
                recalculate();
                break;
            case 7:
                if (random() % 8 == 0) {
                    tallwick.stopClicked();
                    ++stops;
                }
                break;
            default:
                mainThread.runPending();  // the main loop answers the worker
                break;
        }
        for (const auto& [path, count] : appended) {
            ASSERT_LE(count, enqueued[path]) << "duplicated record for " << path;
        }
    }
    EXPECT_GT(stops, 0);

    // Wait until the last Stop has taken effect and the queue is empty.
    auto drain = [&] {
        const auto limit = Clock::now() + std::chrono::seconds(60);
        while ((!tallwick.continueProcessing || tallwick.pendingFiles->count() > 0 ||
                window.popUpButton_checksum.isEnabled() == false) &&
               Clock::now() < limit) {
            mainThread.waitAndRunPending(0.01);
        }
        // One more pass interval so that a pass in flight hands over its last record.
        for (int i = 0; i < 20; ++i) {
            mainThread.waitAndRunPending(0.01);
        }
    };
    drain();
    ASSERT_EQ(tallwick.pendingFiles->count(), 0U);

    // From here on nothing stops: every entry intake makes arrives exactly once.
    const std::map<std::string, int> before = appended;
    std::map<std::string, int> made;
    for (const std::string& folder : tree.folders) {
        tallwick.processFiles({folder});
        for (const std::string& file : tree.files.at(folder)) {
            ++made[file];
        }
    }
    tallwick.processFiles({tree.list});
    for (const std::string& file : tree.listed) {
        ++made[file];
    }
    ++made[tree.missing];
    const std::size_t expectedRows = 4 * 5 + 3 + 1;
    std::size_t arrived = 0;
    const auto limit = Clock::now() + std::chrono::seconds(60);
    while (arrived < expectedRows && Clock::now() < limit) {
        mainThread.waitAndRunPending(0.01);
        arrived = 0;
        for (const auto& [path, count] : appended) {
            const auto was = before.find(path);
            arrived += static_cast<std::size_t>(count - (was == before.end() ? 0 : was->second));
        }
    }
    for (const auto& [path, count] : made) {
        const auto was = before.find(path);
        const int now = appended.count(path) != 0 ? appended.at(path) : 0;
        EXPECT_EQ(now - (was == before.end() ? 0 : was->second), count) << path;
    }
    EXPECT_EQ(arrived, expectedRows);
    const Counts& counts = tallwick.counts();
    EXPECT_EQ(counts.files, tallwick.records.size());
    EXPECT_EQ(counts.files, counts.computed + counts.verified + counts.failed + counts.errors);
    tallwick.applicationWillTerminate();
}

// With one worker thread and with a pool.
TEST(Stress, RandomScriptLosesAndDuplicatesNothing) {
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(std::to_string(threads) + " worker threads");
        runRandomScript(threads);
    }
}

}  // namespace
