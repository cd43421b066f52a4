// The summary counts and the progress display.
#include "controller/counts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "controller/tallwick.h"
#include "platform/main_thread.h"
#include "recording_window.h"

namespace {

// Checks how records are sorted into states and counted, how a list is reordered, and what the
// window shows of the counts and of progress. The entries come from record, with status ok unless
// a test says otherwise. The counting tests hold classify to a table, then compare a RecordCounter
// used through many edits with a recount from nothing. The display tests drive a TWTallwick over a
// RecordingWindow and read its controls and its log of calls, which is emptied first where the
// exact calls matter.
FileEntryRef record(const std::string& expected, const std::string& result,
                    ImageName status = images::ok()) {
    return TWFileEntry::make(status, "/f", expected, result);
}

// Together the rows fix the order of the rules. A result of Missing or Unreadable is an error even
// with status computed, so that comes first. Status computed comes before the comparison, since
// ABCD1234 twice is then not verified. Only after that are equal texts verified and different ones
// failed.
TEST(Counts, FirstRuleThatAppliesCountsTheRecord) {
    struct Case {
        const char* expected;
        const char* result;
        RecordState state;
        ImageName status = images::ok();
    };
    const Case cases[] = {
        {"Unknown (not recognized)", "Missing", RecordState::error},
        {"ABCD1234", "Missing", RecordState::error},
        {"Unknown (not recognized)", "", RecordState::error},
        {"", "Unreadable", RecordState::error},
        {"ABCD1234", "ABCD1234", RecordState::verified},
        {"abcd1234", "ABCD1234", RecordState::failed},  // case counts
        {"ABCD1234", "ABCD1235", RecordState::failed},
        {"", "", RecordState::verified},
        {"missing", "missing", RecordState::verified},  // only the exact sentinel
        // Checksummed with nothing to compare it with: computed, never verified.
        {"ABCD1234", "ABCD1234", RecordState::computed, images::computed()},
        {"", "Missing", RecordState::error, images::computed()},
        {"", "Unreadable", RecordState::error, images::computed()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(classify(*record(c.expected, c.result, c.status)), c.state)
            << c.expected << " / " << c.result;
    }
}

// The reference for the kept counts: it classifies every record anew. `files` comes from the
// list's size and not from the switch, so the sum of the four states can be checked against it.
Counts recount(const RecordList& records) {
    Counts counts;
    counts.files = records.size();
    for (const FileEntryRef& r : records) {
        switch (classify(*r)) {
            case RecordState::computed:
                ++counts.computed;
                break;
            case RecordState::verified:
                ++counts.verified;
                break;
            case RecordState::failed:
                ++counts.failed;
                break;
            case RecordState::error:
                ++counts.errors;
                break;
        }
    }
    return counts;
}

TEST(Counts, KeptCountsEqualAFullRecountThroughEveryKindOfChange) {
    const FileEntryRef kinds[] = {record("A", "A"), record("A", "B"), record("", "Missing"),
                                  record("Unknown (not recognized)", ""),
                                  record("C", "C", images::computed())};
    // A fixed seed repeats the same edits in each run, so a failing step can be reached again.
    std::mt19937 random(7);
    RecordList records;
    RecordCounter counter;
    for (int step = 0; step < 2000; ++step) {
        // 0 to 6 append, 7 removes and 8 sorts; 9, or 7 on an empty list, clears it one time in
        // 20. Steps that change nothing are compared too.
        const unsigned action = random() % 10;
        if (action < 7) {
            records.append(kinds[random() % std::size(kinds)]);
        } else if (action == 7 && !records.empty()) {
            // The two rows are drawn separately, so they may come in either order or be the same
            // one, as they must be when a single record is left.
            records.removeRows({random() % records.size(), random() % records.size()});
        } else if (action == 8) {
            records.sort(
                [](const TWFileEntry& a, const TWFileEntry& b) { return a.result() < b.result(); });
        } else if (random() % 20 == 0) {
            records.clear();
        }
        const Counts kept = counter.update(records);
        const Counts full = recount(records);
        ASSERT_EQ(kept.files, full.files) << "step " << step;
        ASSERT_EQ(kept.computed, full.computed) << "step " << step;
        ASSERT_EQ(kept.verified, full.verified) << "step " << step;
        ASSERT_EQ(kept.failed, full.failed) << "step " << step;
        ASSERT_EQ(kept.errors, full.errors) << "step " << step;
        ASSERT_EQ(kept.files, kept.computed + kept.verified + kept.failed + kept.errors);
    }
}

// Reordering takes a permutation of the rows; anything else (a row twice, one past the end,
// too few) leaves the list and its revision as they were.
TEST(RecordList, ReorderPutsTheRowsInTheOrderGivenAndRefusesAnythingElse) {
    const struct {
        // order[i] is the old row that moves to place i: {2, 0, 1} on A, B, C takes C, then A,
        // then B. Read as the new place of row i it would give BCA.
        std::vector<std::size_t> order;
        std::string expected;  // the results in the new order
        // Whether the revision must differ, not whether rows moved: {0, 1, 2} leaves ABC as it was
        // and still counts as a change.
        bool changed;
    } kCases[] = {{{2, 0, 1}, "CAB", true},
                  {{0, 1, 2}, "ABC", true},
                  {{0, 0, 1}, "ABC", false},
                  {{0, 1, 3}, "ABC", false},
                  {{1, 0}, "ABC", false}};
    for (const auto& c : kCases) {
        RecordList records;
        for (const char* result : {"A", "B", "C"}) {
            records.append(record(result, result));
        }
        const std::uint64_t before = records.revision();
        records.reorder(c.order);
        std::string results;
        for (const FileEntryRef& r : records) {
            results += r->result();
        }
        EXPECT_EQ(results, c.expected);
        EXPECT_EQ(records.revision() != before, c.changed);
    }
}

class DisplayTest : public ::testing::Test {
protected:
    // Launches without the worker, then drops the calls that launching made, so a test's log
    // starts empty.
    void SetUp() override {
        tallwick.applicationWillFinishLaunching({.startWorker = false});
        window.log.calls.clear();
    }
    RecordingWindow window;
    InlineMainThread mainThread;
    // Declared last because it is built from the two members above; destruction runs in reverse,
    // so both outlive it.
    TWTallwick tallwick{window.outlets(), mainThread};
};

TEST_F(DisplayTest, SummaryFollowsTheRecords) {
    tallwick.updateUI();
    EXPECT_FALSE(window.button_save.isEnabled());
    // The row scrolled to is the record count minus one: 0 - 1 = -1 here, 4 - 1 = 3 below. The
    // scroll must also be the last call of the update.
    EXPECT_EQ(window.log.calls.back(), "tableView_fileList.scrollRowToVisible -1");
    tallwick.appendRecord(record("A", "A"));
    tallwick.appendRecord(record("A", "B"));
    tallwick.appendRecord(record("X", "Missing"));
    tallwick.appendRecord(record("C", "C", images::computed()));
    tallwick.updateUI();
    EXPECT_TRUE(window.button_recalculate.isEnabled());
    EXPECT_TRUE(window.button_remove.isEnabled());
    EXPECT_TRUE(window.button_save.isEnabled());
    EXPECT_EQ(window.textField_fileCount.stringValue(), "4");
    EXPECT_EQ(window.textField_computedCount.stringValue(), "1");
    EXPECT_EQ(window.textField_verifiedCount.stringValue(), "1");
    EXPECT_EQ(window.textField_failedCount.stringValue(), "1");
    EXPECT_EQ(window.textField_errorCount.stringValue(), "1");
    EXPECT_EQ(window.log.calls.back(), "tableView_fileList.scrollRowToVisible 3");
    tallwick.records.clear();
    tallwick.updateUI();
    EXPECT_FALSE(window.button_recalculate.isEnabled());
    EXPECT_EQ(window.textField_fileCount.stringValue(), "0");
    EXPECT_EQ(window.textField_errorCount.stringValue(), "0");
}

TEST_F(DisplayTest, ProgressDisplayBusyAndIdle) {
    tallwick.initProgress("Performing MD5 on a", 0, 100);
    tallwick.updateProgress(40, "");
    EXPECT_EQ(window.textField_status.stringValue(), "Performing MD5 on a");
    tallwick.updateProgress(50, "other");
    EXPECT_EQ(window.textField_status.stringValue(), "other");
    window.log.calls.clear();
    // Already busy: only the text (none here), the range and the value change.
    tallwick.initProgress("", 0, 7);
    // The whole log is compared, so these calls must come in this order and nothing else may be
    // touched.
    EXPECT_EQ(window.log.calls,
              (std::vector<std::string>{"progressBar_progress.setMinValue 0",
                                        "progressBar_progress.setMaxValue 7",
                                        "progressBar_progress.setDoubleValue 0"}));
    EXPECT_EQ(window.textField_status.stringValue(), "other");
    window.log.calls.clear();
    tallwick.endProgress();
    const std::vector<std::string> once = window.log.calls;
    window.log.calls.clear();
    tallwick.endProgress();  // twice in a row: the same idle state
    EXPECT_EQ(window.log.calls, once);
    EXPECT_TRUE(window.textField_status.isHidden());
    EXPECT_TRUE(window.progressBar_progress.isHidden());
    EXPECT_FALSE(window.button_stop.isEnabled());
    EXPECT_TRUE(window.popUpButton_checksum.isEnabled());
    EXPECT_EQ(window.textField_status.stringValue(), "");
}

// Without a third argument the version is the build's; an empty one passed in is kept and not
// replaced by it.
TEST(Version, BuildVersionIsTheProjectsAndAnEmptyOneStaysEmpty) {
    RecordingWindow window;
    InlineMainThread mainThread;
    EXPECT_EQ(TWTallwick(window.outlets(), mainThread)._applicationVersion(),
              TWTallwick::buildVersion());
    EXPECT_FALSE(TWTallwick::buildVersion().empty());
    EXPECT_EQ(TWTallwick(window.outlets(), mainThread, "")._applicationVersion(), "");
}

}  // namespace
