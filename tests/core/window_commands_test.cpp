// The window's commands and the table's sorting, on the controller with recording outlets
// and sheets answered by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "checksum/checksum.h"
#include "controller/checksum_verdict.h"
#include "controller/tallwick.h"
#include "platform/notification_center.h"
#include "platform/path_text.h"
#include "recording_window.h"
#include "temp_dir.h"

namespace {

class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        tallwick.applicationWillFinishLaunching({.startWorker = false});
        window.log.calls.clear();
    }
    void append(const std::string& path, const std::string& expected = "E",
                const std::string& result = "E") {
        tallwick.appendRecord(TWFileEntry::make(images::ok(), path, expected, result));
    }
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const FileEntryRef& r : tallwick.records) {
            out.push_back(r->filepath());
        }
        return out;
    }
    void runPasses() {
        while (tallwick.pendingFiles->count() > 0) {
            tallwick.addFiles();
        }
    }
    std::string counters() const {
        return window.textField_fileCount.stringValue() + " " +
               window.textField_computedCount.stringValue() + " " +
               window.textField_verifiedCount.stringValue() + " " +
               window.textField_failedCount.stringValue() + " " +
               window.textField_errorCount.stringValue();
    }

    TempDir dir;
    RecordingWindow window;
    InlineMainThread mainThread;
    TWTallwick tallwick{window.outlets(), mainThread};
};

TEST_F(CommandsTest, RemoveTakesTheSelectedRowsWithoutAsking) {
    for (const char* name : {"/1", "/2", "/3", "/4", "/5", "/6"}) {
        append(name);
    }
    window.tableView_fileList.selection = {4, 1};  // rows 2 and 5, counted from 1
    tallwick.removeClicked();
    EXPECT_EQ(paths(), (std::vector<std::string>{"/1", "/3", "/4", "/6"}));
    EXPECT_TRUE(window.log.startingWith("sheet.").empty());
    EXPECT_EQ(window.textField_fileCount.stringValue(), "4");
}

TEST_F(CommandsTest, RemoveWithNothingSelectedAsksBeforeRemovingAll) {
    append("/a");
    append("/b");
    append("/c");
    tallwick.removeClicked();
    EXPECT_EQ(window.log.startingWith("sheet."),
              std::vector<std::string>{"sheet.alert Confirm Removal / Removal All / Cancel / "
                                       "You sure you want to ditch all of the entries? They're "
                                       "so cute!"});
    window.sheets.alertEnd(0);  // Cancel
    EXPECT_EQ(tallwick.records.size(), 3U);
    tallwick.removeClicked();
    window.sheets.alertEnd(1);  // Removal All
    EXPECT_TRUE(tallwick.records.empty());
    EXPECT_EQ(counters(), "0 0 0 0 0");
    EXPECT_FALSE(window.button_remove.isEnabled());
}

// With nothing selected while a filter hides rows, Remove asks to remove the rows shown and
// takes only those, even when records arrived while it asked; a filter that shows nothing
// removes nothing.
TEST_F(CommandsTest, RemoveWhileAFilterHidesRowsTakesOnlyTheRowsShown) {
    struct Case {
        std::vector<std::size_t> shown;
        std::string question;  // "" for none
        std::vector<std::string> left;
    };
    const std::vector<Case> cases = {
        {{1, 3}, "Remove the 2 rows shown?", {"/1", "/3", "/5", "/6"}},
        {{4}, "Remove the 1 row shown?", {"/1", "/2", "/3", "/4", "/6"}},
        {{}, "", {"/1", "/2", "/3", "/4", "/5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        tallwick.records.clear();
        for (const char* name : {"/1", "/2", "/3", "/4", "/5"}) {
            append(name);
        }
        window.log.calls.clear();
        window.tableView_fileList.selection.clear();
        window.tableView_fileList.shown = c.shown;
        tallwick.removeClicked();
        if (c.question.empty()) {
            EXPECT_TRUE(window.log.startingWith("sheet.").empty());
            EXPECT_EQ(paths(), c.left);
            continue;
        }
        EXPECT_EQ(window.log.startingWith("sheet."),
                  std::vector<std::string>{"sheet.alert Confirm Removal / Remove / Cancel / " +
                                           c.question});
        window.sheets.alertEnd(0);  // Cancel
        EXPECT_EQ(tallwick.records.size(), 5U);
        tallwick.removeClicked();
        append("/6");  // arrives while the question waits
        window.sheets.alertEnd(1);
        EXPECT_EQ(paths(), c.left);
        EXPECT_EQ(window.textField_fileCount.stringValue(), std::to_string(c.left.size()));
    }
}

TEST_F(CommandsTest, RemoveOnAnEmptyListOnlyRefreshes) {
    tallwick.removeClicked();
    EXPECT_TRUE(window.log.startingWith("sheet.").empty());
    EXPECT_EQ(window.log.startingWith("tableView_fileList.reloadData").size(), 1U);
}

TEST_F(CommandsTest, BackwardDeleteNotificationRemovesOnlyTheSelection) {
    append("/a");
    append("/b");
    NotificationCenter::defaultCenter().postNotificationName(kRemoveRecordNotification);
    EXPECT_EQ(tallwick.records.size(), 2U);  // nothing selected: nothing removed, no sheet
    EXPECT_TRUE(window.log.startingWith("sheet.").empty());
    window.tableView_fileList.selection = {0};
    NotificationCenter::defaultCenter().postNotificationName(kRemoveRecordNotification);
    EXPECT_EQ(paths(), std::vector<std::string>{"/b"});
}

TEST_F(CommandsTest, AddOpensThePanelAndTakesWhatWasChosen) {
    const std::string one = dir.write("one", "1");
    const std::string two = dir.write("two", "2");
    const std::string inside = dir.write("folder/inside", "3");
    tallwick.addClicked();
    EXPECT_EQ(window.log.startingWith("sheet."),
              std::vector<std::string>{"sheet.open Add files or folder contents / Add"});
    EXPECT_TRUE(window.sheets.openSettings.allowsMultipleSelection);
    EXPECT_TRUE(window.sheets.openSettings.canChooseFiles);
    EXPECT_TRUE(window.sheets.openSettings.canChooseDirectories);
    window.sheets.openEnd(0, {one});  // Cancel adds nothing
    EXPECT_EQ(tallwick.pendingFiles->count(), 0U);
    tallwick.addClicked();
    window.sheets.openEnd(1, {one, two, dir / "folder"});
    runPasses();
    EXPECT_EQ(paths(), (std::vector<std::string>{inside, two, one}));
}

TEST_F(CommandsTest, RecalculateAfterAVerifiedListKeepsTheFilesThatAreStillThere) {
    const std::string good = dir.write("good", "good");
    const std::string bad = dir.write("bad", "bad");
    dir.write("list.sfv", "good " + checksumOf(ChecksumAlgorithm::CRC32, "good") +
                              "\nbad 00000000\nmissing 12345678\n");
    tallwick.processFiles({dir / "list.sfv"});
    runPasses();
    EXPECT_EQ(counters(), "3 0 1 1 1");
    // Recalculate forgets the list's checksums: both files are computed afresh, and the one
    // that had failed its list is not called verified.
    tallwick.recalculateClicked();
    runPasses();
    EXPECT_EQ(counters(), "2 2 0 0 0");
    std::vector<std::string> got = paths();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{bad, good}));
    for (std::size_t row = 0; row < tallwick.records.size(); ++row) {
        EXPECT_EQ(tallwick.records[row]->status(), images::computed()) << row;
        // Its Expected cell is empty: nothing was expected of it.
        EXPECT_EQ(tallwick.objectValueForTableColumn("expected", row),
                  TWTallwick::CellValue(std::string()));
    }
    // Recalculate Selected keeps each row's reference: a computed row has none.
    window.tableView_fileList.selection = {0, 1};
    tallwick.recalculateSelectedRecords();
    runPasses();
    EXPECT_EQ(counters(), "2 2 0 0 0");
}

// Recalculate Selected checks the selected rows again against their listed values and leaves
// every other row alone; a row whose listed value names no algorithm has nothing to check.
TEST_F(CommandsTest, RecalculateSelectedChecksTheSelectionAgainstItsListedValues) {
    const std::string good = dir.write("good", "good");
    const std::string mended = dir.write("mended", "broken");
    const std::string odd = dir.write("odd", "odd");
    dir.write("list.sfv", "good " + checksumOf(ChecksumAlgorithm::CRC32, "good") + "\nmended " +
                              checksumOf(ChecksumAlgorithm::CRC32, "whole") +
                              "\nmissing 12345678\nodd zz\n");
    tallwick.processFiles({dir / "list.sfv"});
    runPasses();
    EXPECT_EQ(counters(), "4 0 1 1 2");
    dir.write("good", "changed");  // not selected: its row keeps what it showed
    dir.write("mended", "whole");
    const std::vector<FileEntryRef> before(tallwick.records.begin(), tallwick.records.end());
    std::vector<std::size_t> selection;
    for (std::size_t row = 0; row < before.size(); ++row) {
        if (before[row]->filepath() != good) {
            selection.push_back(row);
        }
    }
    window.tableView_fileList.selection = selection;
    tallwick.recalculateSelectedRecords();
    runPasses();
    EXPECT_EQ(counters(), "4 0 2 0 2");
    ASSERT_EQ(tallwick.records.size(), 4U);
    std::map<std::string, FileEntryRef> now;
    for (const FileEntryRef& record : tallwick.records) {
        now[record->filepath()] = record;
    }
    for (const FileEntryRef& record : before) {
        const bool kept = record->filepath() == good || record->filepath() == odd;
        EXPECT_EQ(now[record->filepath()] == record, kept) << record->filepath();
        EXPECT_EQ(now[record->filepath()]->expected(), record->expected()) << record->filepath();
    }
    EXPECT_EQ(now[mended]->result(), checksumOf(ChecksumAlgorithm::CRC32, "whole"));
    EXPECT_EQ(now[dir / "missing"]->result(), "Missing");
}

// A list's own error row (here: it held no entry yet) is checked again by reading the list
// again, never by checksumming the list as if it were a file of its own.
TEST_F(CommandsTest, RecalculatingAListsOwnErrorReadsTheListAgain) {
    const std::string good = dir.write("good", "good");
    dir.write("list.sfv", "; nothing yet\n");
    tallwick.processFiles({dir / "list.sfv"});
    runPasses();
    ASSERT_EQ(paths(), std::vector<std::string>{dir / "list.sfv"});
    EXPECT_EQ(tallwick.records[0]->reason(), "No checksum entries in this list");
    dir.write("list.sfv", "good " + checksumOf(ChecksumAlgorithm::CRC32, "good") + "\n");
    tallwick.recalculateFailedAndErrors();
    runPasses();
    EXPECT_EQ(paths(), std::vector<std::string>{good});
    EXPECT_EQ(counters(), "1 0 1 0 0");
}

// Recalculate Failed and Errors checks again every failed and error row against its listed
// value, whatever is selected; verified rows and rows whose listed value names no algorithm
// keep their records.
TEST_F(CommandsTest, RecalculateFailedAndErrorsChecksThoseRowsAgainstTheirListedValues) {
    const std::string good = dir.write("good", "good");
    const std::string mended = dir.write("mended", "broken");
    const std::string still = dir.write("still", "broken");
    const std::string odd = dir.write("odd", "odd");
    const std::string crcOfWhole = checksumOf(ChecksumAlgorithm::CRC32, "whole");
    dir.write("list.sfv", "good " + checksumOf(ChecksumAlgorithm::CRC32, "good") + "\nmended " +
                              crcOfWhole + "\nstill " + crcOfWhole + "\nreturned " + crcOfWhole +
                              "\nodd zz\n");
    tallwick.processFiles({dir / "list.sfv"});
    runPasses();
    EXPECT_EQ(counters(), "5 0 1 2 2");
    dir.write("good", "changed");  // verified: its row keeps what it showed
    dir.write("mended", "whole");
    const std::string returned = dir.write("returned", "whole");
    const std::vector<FileEntryRef> before(tallwick.records.begin(), tallwick.records.end());
    window.tableView_fileList.selection = {};
    tallwick.recalculateFailedAndErrors();
    runPasses();
    EXPECT_EQ(counters(), "5 0 3 1 1");
    std::map<std::string, FileEntryRef> now;
    for (const FileEntryRef& record : tallwick.records) {
        now[record->filepath()] = record;
    }
    ASSERT_EQ(now.size(), 5U);
    for (const FileEntryRef& record : before) {
        const bool kept = record->filepath() == good || record->filepath() == odd;
        EXPECT_EQ(now[record->filepath()] == record, kept) << record->filepath();
        EXPECT_EQ(now[record->filepath()]->expected(), record->expected()) << record->filepath();
    }
    EXPECT_EQ(now[mended]->result(), crcOfWhole);
    EXPECT_EQ(now[returned]->result(), crcOfWhole);
    EXPECT_EQ(now[still]->result(), checksumOf(ChecksumAlgorithm::CRC32, "broken"));
    EXPECT_EQ(tallwick.failedAndErrorRows().size(), 1U);  // "still"; "odd" has nothing to check
    tallwick.records.clear();
    tallwick.recalculateFailedAndErrors();  // nothing to act on: nothing queued
    EXPECT_EQ(tallwick.pendingFiles->count(), 0U);
}

// A file added alone is checked against a checksum list beside it that names it, whichever of
// the names the list has; the record names the list. Without such a list, or with the
// setting off, it gets a computed-only row as before.
TEST_F(CommandsTest, AFileAddedAloneIsCheckedAgainstAListBesideIt) {
    auto digest = [](ChecksumAlgorithm algorithm) {
        return lowercaseString(checksumOf(algorithm, "contents"));
    };
    const std::string wrongSha256(64, '0');
    struct Case {
        std::string listName;
        std::string listText;  // "F" stands for the file's name
        std::string expected;  // "" for a computed-only row
        bool on = true;
    };
    const std::vector<Case> cases = {
        {"F.sha256", digest(ChecksumAlgorithm::SHA256) + "  F\n",
         digest(ChecksumAlgorithm::SHA256)},
        {"F.sha512", digest(ChecksumAlgorithm::SHA512) + "  F\n",
         digest(ChecksumAlgorithm::SHA512)},
        {"F.sha1", digest(ChecksumAlgorithm::SHA1) + " *F\n", digest(ChecksumAlgorithm::SHA1)},
        {"F.md5", digest(ChecksumAlgorithm::MD5) + "  F\n", digest(ChecksumAlgorithm::MD5)},
        {"F.sfv", "F " + digest(ChecksumAlgorithm::CRC32) + "\n", digest(ChecksumAlgorithm::CRC32)},
        {"SHA256SUMS", digest(ChecksumAlgorithm::MD5) + "  other\n" + wrongSha256 + "  F\n",
         wrongSha256},
        {"SHA512SUMS", digest(ChecksumAlgorithm::SHA512) + "  F\n",
         digest(ChecksumAlgorithm::SHA512)},
        {"SHA1SUMS", digest(ChecksumAlgorithm::SHA1) + "  F\n", digest(ChecksumAlgorithm::SHA1)},
        {"MD5SUMS", digest(ChecksumAlgorithm::MD5) + "  F\n", digest(ChecksumAlgorithm::MD5)},
        {"CHECKSUM", "SHA256 (F) = " + digest(ChecksumAlgorithm::SHA256) + "\n",
         digest(ChecksumAlgorithm::SHA256)},
        {"SHA256SUMS", digest(ChecksumAlgorithm::SHA256) + "  other\n", ""},   // not named
        {"F.sha256", digest(ChecksumAlgorithm::SHA256) + "  F\n", "", false},  // setting off
    };
    window.popUpButton_checksum.titles = {"CRC32", "MD5", "SHA1", "SHA256", "SHA512"};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listName + (c.on ? "" : ", setting off"));
        tallwick.records.clear();
        const std::string name = "file " + std::to_string(n);
        const std::string folder = "case" + std::to_string(n++);
        const std::string file = dir.write(folder + "/" + name, "contents");
        dir.write(folder + "/other", "other");
        std::string list = c.listText;
        for (std::size_t at = 0; (at = list.find('F', at)) != std::string::npos;) {
            list.replace(at, 1, name);
            at += name.size();
        }
        std::string listName = c.listName;
        if (listName.starts_with('F')) {
            listName.replace(0, 1, name);
        }
        dir.write(folder + "/" + listName, list);
        tallwick.verifyWithListBesideFile = c.on;
        tallwick.openFile(file);
        runPasses();
        ASSERT_EQ(tallwick.records.size(), 1U);
        const TWFileEntry& record = *tallwick.records[0];
        EXPECT_EQ(record.filepath(), file);
        if (c.expected.empty()) {
            EXPECT_EQ(record.expected(), record.result());
            EXPECT_EQ(record.result(), checksumOf(ChecksumAlgorithm::CRC32, "contents"));
            EXPECT_EQ(record.reason(), "");
        } else {
            EXPECT_EQ(lowercaseString(record.expected()), c.expected);
            EXPECT_EQ(classify(record),
                      c.expected == wrongSha256 ? RecordState::failed : RecordState::verified);
            EXPECT_EQ(record.reason(), "Checked against " + listName);
        }
    }
}

// A list beside a file that names it more than once: the file is checked against every
// checksum it gives, one row each, and each row's note names the lines; entries that agree
// (in any letter case) give one row.
TEST_F(CommandsTest, AFileNamedTwiceByAListBesideItIsCheckedAgainstEachChecksum) {
    const std::string right = lowercaseString(checksumOf(ChecksumAlgorithm::SHA256, "contents"));
    const std::string wrong(64, 'a');
    const std::string crc = checksumOf(ChecksumAlgorithm::CRC32, "contents");
    struct Row {
        std::string expected;  // upper case, as the finished record holds it
        RecordState state;
        std::string reason;
    };
    struct Case {
        std::string listName;
        std::string listText;
        std::vector<Row> rows;
    };
    const std::string twoOf = ", one of 2 different checksums it gives this file";
    const std::vector<Case> cases = {
        {"SHA256SUMS",
         wrong + "  img.iso\n" + right + "  img.iso\n",
         {{uppercaseString(wrong), RecordState::failed,
           "Checked against SHA256SUMS, line 1" + twoOf},
          {uppercaseString(right), RecordState::verified,
           "Checked against SHA256SUMS, line 2" + twoOf}}},
        {"SHA256SUMS",
         "# made by hand\n" + right + "  img.iso\n\n" + wrong + " *./img.iso\n",
         {{uppercaseString(right), RecordState::verified,
           "Checked against SHA256SUMS, line 2" + twoOf},
          {uppercaseString(wrong), RecordState::failed,
           "Checked against SHA256SUMS, line 4" + twoOf}}},
        {"img.iso.sfv",
         "; made by hand\nimg.iso 00000000\nimg.iso " + crc + "\n",
         {{"00000000", RecordState::failed, "Checked against img.iso.sfv, line 2" + twoOf},
          {crc, RecordState::verified, "Checked against img.iso.sfv, line 3" + twoOf}}},
        {"SHA256SUMS",
         right + "  img.iso\n" + uppercaseString(right) + "  img.iso\n",
         {{uppercaseString(right), RecordState::verified,
           "Checked against SHA256SUMS (lines 1, 2)"}}},
    };
    window.popUpButton_checksum.titles = {"CRC32", "MD5", "SHA1", "SHA256", "SHA512"};
    tallwick.verifyWithListBesideFile = true;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listText);
        tallwick.records.clear();
        const std::string folder = "case" + std::to_string(n++);
        const std::string file = dir.write(folder + "/img.iso", "contents");
        dir.write(folder + "/" + c.listName, c.listText);
        tallwick.openFile(file);
        runPasses();
        ASSERT_EQ(tallwick.records.size(), c.rows.size());
        for (const Row& row : c.rows) {
            const auto record = std::find_if(
                tallwick.records.begin(), tallwick.records.end(),
                [&row](const FileEntryRef& r) { return r->expected() == row.expected; });
            ASSERT_NE(record, tallwick.records.end()) << row.expected;
            EXPECT_EQ((*record)->filepath(), file);
            EXPECT_EQ(classify(**record), row.state) << row.expected;
            EXPECT_EQ((*record)->reason(), row.reason);
        }
    }
}

// Compare with Clipboard on one selected row from a list: its file is checked against the
// copied checksum with the algorithm its length names, whatever the pop-up shows, in a row of
// its own; the list's rows stay. Once the record is in, a message tells the outcome with both
// values and the row is selected.
TEST_F(CommandsTest, CompareWithClipboardChecksTheSelectedRowAgainstTheCopiedChecksum) {
    struct Case {
        ChecksumAlgorithm algorithm;
        bool matches;
    };
    const std::vector<Case> cases = {
        {ChecksumAlgorithm::CRC32, true},   {ChecksumAlgorithm::MD5, true},
        {ChecksumAlgorithm::SHA1, true},    {ChecksumAlgorithm::SHA256, true},
        {ChecksumAlgorithm::SHA512, true},  {ChecksumAlgorithm::CRC32, false},
        {ChecksumAlgorithm::SHA256, false},
    };
    window.popUpButton_checksum.titles = {"CRC32", "MD5", "SHA1", "SHA256", "SHA512"};
    const std::string file = dir.write("published.iso", "contents");
    dir.write("other", "other");
    const std::string list = dir.write(
        "list.sfv", "published.iso " + checksumOf(ChecksumAlgorithm::CRC32, "contents") +
                        "\nother " + checksumOf(ChecksumAlgorithm::CRC32, "other") + "\n");
    for (const Case& c : cases) {
        const std::string name(algorithmName(c.algorithm));
        SCOPED_TRACE(name + (c.matches ? "" : ", changed"));
        tallwick.records.clear();
        window.popUpButton_checksum.selected = 0;
        tallwick.processFiles({list});
        runPasses();
        ASSERT_EQ(tallwick.records.size(), 2U);
        const std::vector<FileEntryRef> listed(tallwick.records.begin(), tallwick.records.end());
        window.tableView_fileList.selection = {listed[0]->filepath() == file ? 0U : 1U};
        const std::string digest = checksumOf(c.algorithm, c.matches ? "contents" : "changed");
        const std::string computed = checksumOf(c.algorithm, "contents");
        // Another algorithm in the pop-up: the copied checksum's length decides.
        window.popUpButton_checksum.selected =
            c.algorithm == ChecksumAlgorithm::MD5 ? 2 : static_cast<int>(ChecksumAlgorithm::MD5);
        window.log.calls.clear();
        tallwick.compareWithClipboard(" " + lowercaseString(digest) + "\n");
        EXPECT_TRUE(window.log.startingWith("sheet.").empty());  // not before the record is in
        runPasses();
        ASSERT_EQ(tallwick.records.size(), 3U);
        EXPECT_EQ(tallwick.records[0], listed[0]);
        EXPECT_EQ(tallwick.records[1], listed[1]);
        const TWFileEntry& compared = *tallwick.records[2];
        EXPECT_EQ(compared.filepath(), file);
        EXPECT_EQ(compared.expected(), digest);
        EXPECT_EQ(compared.result(), computed);
        EXPECT_EQ(classify(compared), c.matches ? RecordState::verified : RecordState::failed);
        EXPECT_EQ(compared.reason(), "Compared with the checksum from the clipboard");
        EXPECT_EQ(window.log.startingWith("sheet."),
                  std::vector<std::string>{
                      "sheet.message The file " +
                      std::string(c.matches ? "matches" : "does not match") + " the " + name +
                      " checksum from the clipboard / published.iso\nExpected (from the "
                      "clipboard): " +
                      digest + "\nComputed: " + computed});
        EXPECT_EQ(window.log.startingWith("tableView_fileList.selectRow"),
                  std::vector<std::string>{"tableView_fileList.selectRow 2"});
    }
}

// A row with no reference of its own (a file checksummed alone holds no expected value, a
// compared one the clipboard's) is replaced by the comparison, in a sorted table too: the
// row that comes is the one selected.
TEST_F(CommandsTest, CompareWithClipboardReplacesARowWithoutAReference) {
    const std::string file = dir.write("alone.bin", "contents");
    const std::string crc = checksumOf(ChecksumAlgorithm::CRC32, "contents");
    append(dir / "z-listed", "0000000A", "0000000A");
    append(file, "", crc);
    tallwick.didClickTableColumn("filepath");
    tallwick.didClickTableColumn("filepath");  // descending: z-listed, alone.bin
    for (const std::string& clipboard : {std::string("DEADBEEF"), crc}) {
        SCOPED_TRACE(clipboard);
        ASSERT_EQ(paths(), (std::vector<std::string>{dir / "z-listed", file}));
        window.tableView_fileList.selection = {1};
        window.log.calls.clear();
        tallwick.compareWithClipboard(clipboard);
        runPasses();
        ASSERT_EQ(paths(), (std::vector<std::string>{dir / "z-listed", file}));
        EXPECT_EQ(tallwick.records[1]->expected(), clipboard);
        EXPECT_EQ(window.log.startingWith("tableView_fileList.selectRow"),
                  std::vector<std::string>{"tableView_fileList.selectRow 1"});
        EXPECT_EQ(window.log.startingWith("sheet.message").size(), 1U);
    }
    EXPECT_EQ(window.log.startingWith("sheet.message").front(),
              "sheet.message The file matches the CRC-32 checksum from the clipboard / "
              "alone.bin\nExpected (from the clipboard): " +
                  crc + "\nComputed: " + crc);
}

// A row whose file went away since: an error row against the copied checksum, and a message
// that says why it could not be compared.
TEST_F(CommandsTest, CompareWithClipboardOnARowWhoseFileIsGoneGivesAnErrorRow) {
    append(dir / "gone", "E", "E");
    window.tableView_fileList.selection = {0};
    tallwick.compareWithClipboard("SHA1: " + checksumOf(ChecksumAlgorithm::SHA1, "x"));
    runPasses();
    ASSERT_EQ(tallwick.records.size(), 2U);  // the listed row stays
    EXPECT_EQ(tallwick.records[1]->expected(), checksumOf(ChecksumAlgorithm::SHA1, "x"));
    EXPECT_EQ(tallwick.records[1]->result(), "Missing");
    EXPECT_EQ(window.log.startingWith("sheet.message"),
              std::vector<std::string>{
                  "sheet.message The file could not be compared with the SHA-1 checksum from the "
                  "clipboard / gone: No such file or directory\nExpected (from the clipboard): " +
                  checksumOf(ChecksumAlgorithm::SHA1, "x")});
}

// A Stop drops the comparison with the rest: no message comes for it later.
TEST_F(CommandsTest, CompareWithClipboardForgetsAComparisonAStopDropped) {
    const std::string file = dir.write("file", "contents");
    const std::string crc = checksumOf(ChecksumAlgorithm::CRC32, "contents");
    window.tableView_fileList.selection = {};
    tallwick.compareWithClipboard(crc);
    window.sheets.openEnd(1, {file});
    window.tableView_fileList.onRowsInserted = [this] { tallwick.stopClicked(); };
    tallwick.processFiles({dir.write("before", "b")});  // taken first, then the Stop
    runPasses();
    window.tableView_fileList.onRowsInserted = nullptr;
    EXPECT_EQ(paths(), std::vector<std::string>{dir / "before"});
    tallwick.pendingFiles->enqueue(TWFileEntry::make(images::pending(), file, crc, ""));
    runPasses();  // the same file and checksum, from elsewhere: no comparison of the user's
    EXPECT_EQ(tallwick.records.size(), 2U);
    EXPECT_TRUE(window.log.startingWith("sheet.message").empty());
}

// Without one selected row the open panel asks for one file (no folders); the file chosen gets
// a row of its own checked against the copied checksum, beside the rows there were.
TEST_F(CommandsTest, CompareWithClipboardWithoutOneSelectedRowAsksForTheFile) {
    const std::string file = dir.write("download.tar", "contents");
    const std::string sha1 = checksumOf(ChecksumAlgorithm::SHA1, "contents");
    for (const std::vector<std::size_t>& selection :
         {std::vector<std::size_t>{}, std::vector<std::size_t>{0, 1}}) {
        SCOPED_TRACE(std::to_string(selection.size()) + " rows selected");
        tallwick.records.clear();
        append("/a");
        append("/b");
        window.log.calls.clear();
        window.tableView_fileList.selection = selection;
        tallwick.compareWithClipboard(sha1);
        EXPECT_EQ(window.log.startingWith("sheet."),
                  std::vector<std::string>{
                      "sheet.open Choose the file to compare with the clipboard's checksum / "
                      "Compare"});
        EXPECT_FALSE(window.sheets.openSettings.allowsMultipleSelection);
        EXPECT_TRUE(window.sheets.openSettings.canChooseFiles);
        EXPECT_FALSE(window.sheets.openSettings.canChooseDirectories);
        window.sheets.openEnd(0, {file});  // Cancel compares nothing
        EXPECT_EQ(tallwick.pendingFiles->count(), 0U);
        tallwick.compareWithClipboard(sha1);
        window.sheets.openEnd(1, {file});
        runPasses();
        EXPECT_EQ(paths(), (std::vector<std::string>{"/a", "/b", file}));
        EXPECT_EQ(tallwick.records[2]->expected(), sha1);
        EXPECT_EQ(tallwick.records[2]->result(), sha1);
        EXPECT_EQ(counters(), "3 0 3 0 0");
    }
}

// A clipboard that holds no one checksum: a message sheet says so and what to copy, and
// nothing is checked, selected or not.
TEST_F(CommandsTest, CompareWithClipboardTellsWhatToCopyWhenItHoldsNoOneChecksum) {
    const std::string whatToCopy =
        "Copy one checksum of 8, 32, 40, 64 or 128 hexadecimal digits, then choose Compare with "
        "Clipboard again.";
    const std::string md5 = checksumOf(ChecksumAlgorithm::MD5, "x");
    struct Case {
        std::string clipboard;
        std::string sheet;
    };
    const std::vector<Case> cases = {
        {"", "The clipboard holds no checksum / It is empty. " + whatToCopy},
        {" \n", "The clipboard holds no checksum / It is empty. " + whatToCopy},
        {"https://example.org/file.iso",
         "The clipboard holds no checksum / It holds text that is not a checksum. " + whatToCopy},
        {"deadbee",
         "The clipboard holds no checksum / It holds 7 hexadecimal digits, which is not the "
         "length of any checksum. " +
             whatToCopy},
        {"a",
         "The clipboard holds no checksum / It holds 1 hexadecimal digit, which is not the "
         "length of any checksum. " +
             whatToCopy},
        {md5 + "\n" + md5,
         "The clipboard holds more than one checksum / Only one file's checksum can be compared "
         "at a time. " +
             whatToCopy},
        {"SHA256: " + checksumOf(ChecksumAlgorithm::SHA1, "x"),
         "The clipboard's checksum is not of the algorithm it names / It is called SHA-256, but "
         "its 40 hexadecimal digits are the length of a SHA-1 checksum. " +
             whatToCopy},
        {"SHA1 (x.iso) = " + md5,
         "The clipboard's checksum is not of the algorithm it names / It is called SHA-1, but "
         "its 32 hexadecimal digits are the length of an MD5 checksum. " +
             whatToCopy},
    };
    append("/a");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clipboard);
        for (const std::vector<std::size_t>& selection :
             {std::vector<std::size_t>{0}, std::vector<std::size_t>{}}) {
            window.log.calls.clear();
            window.tableView_fileList.selection = selection;
            tallwick.compareWithClipboard(c.clipboard);
            EXPECT_EQ(window.log.startingWith("sheet."),
                      std::vector<std::string>{"sheet.message " + c.sheet});
            EXPECT_EQ(tallwick.pendingFiles->count(), 0U);
            EXPECT_EQ(paths(), std::vector<std::string>{"/a"});
        }
    }
}

// Verify Against a Checksum: the file is checked as Compare with Clipboard checks it (a list's
// row stays and the comparison comes beside it; a row with no reference of its own, or one an
// earlier typed checksum made, is replaced; without a row still in the list, the path gets a
// row of its own), and once the record is in, its verdict goes to the caller, not to a sheet.
TEST_F(CommandsTest, VerifyAgainstChecksumTellsTheCallerTheVerdictOfTheRecordThatCame) {
    using Kind = ChecksumVerdict::Kind;
    const std::string file = dir.write("published.iso", "contents");
    const std::string crc = checksumOf(ChecksumAlgorithm::CRC32, "contents");
    const std::string sha256 = checksumOf(ChecksumAlgorithm::SHA256, "contents");
    const std::string md5 = checksumOf(ChecksumAlgorithm::MD5, "contents");
    const std::string list = dir.write("list.sfv", "published.iso " + crc + "\ngone 0000000A\n");
    struct Case {
        std::string name;
        std::function<FileEntryRef()> row;  // the row the dialog was opened on, or null
        std::string checksum;
        std::size_t rowsAfter;  // the list's two, and any more
        Kind kind;
        std::string algorithm;
        std::string computed;
        std::string reason;
    };
    const auto listed = [this](const std::string& name) {
        return [this, name]() -> FileEntryRef {
            for (const FileEntryRef& record : tallwick.records) {
                if (lastPathComponent(record->filepath()) == name) {
                    return record;
                }
            }
            return nullptr;
        };
    };
    // A row of the file's own beside the list's, holding `expected` and its MD5.
    const auto own = [this, file, md5](const std::string& expected, const char* reason) {
        return [this, file, md5, expected, reason]() -> FileEntryRef {
            FileEntryRef made = TWFileEntry::make(images::ok(), file, expected, md5, reason);
            tallwick.appendRecord(made);
            return made;
        };
    };
    const std::vector<Case> cases = {
        {"a list's row, matching", listed("published.iso"), sha256, 3, Kind::matches, "SHA-256",
         sha256, ""},
        {"a list's row, changed", listed("published.iso"),
         checksumOf(ChecksumAlgorithm::MD5, "changed"), 3, Kind::doesNotMatch, "MD5", md5, ""},
        {"a list's row whose file is gone", listed("gone"), sha256, 3, Kind::notChecked, "SHA-256",
         "", "No such file or directory"},
        {"no row: the chosen file", [] { return FileEntryRef(); }, md5, 3, Kind::matches, "MD5",
         md5, ""},
        {"a row removed since", [file] { return TWFileEntry::make(images::ok(), file, "", ""); },
         md5, 3, Kind::matches, "MD5", md5, ""},
        {"a computed row", own("", ""), md5, 3, Kind::matches, "MD5", md5, ""},
        {"a row an earlier typed checksum made",
         own(md5, "Compared with the checksum typed in Verify Against a Checksum"), sha256, 3,
         Kind::matches, "SHA-256", sha256, ""},
    };
    window.popUpButton_checksum.titles = {"CRC32", "MD5", "SHA1", "SHA256", "SHA512"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tallwick.records.clear();
        tallwick.processFiles({list});
        runPasses();
        ASSERT_EQ(tallwick.records.size(), 2U);
        const FileEntryRef row = c.row();
        const std::vector<FileEntryRef> before(tallwick.records.begin(), tallwick.records.end());
        window.log.calls.clear();
        std::vector<ChecksumVerdict> told;
        FileEntryRef arrived;
        tallwick.verifyAgainstChecksum(row, file, c.checksum,
                                       [&told, &arrived](const FileEntryRef& record) {
                                           told.push_back(verdictOf(*record));
                                           arrived = record;
                                       });
        EXPECT_TRUE(told.empty());  // not before the record is in
        runPasses();
        ASSERT_EQ(told.size(), 1U);
        EXPECT_EQ(told[0].kind, c.kind);
        EXPECT_EQ(told[0].algorithm, c.algorithm);
        EXPECT_EQ(told[0].expected, c.checksum);
        EXPECT_EQ(told[0].computed, c.computed);
        EXPECT_EQ(told[0].reason, c.reason);
        EXPECT_TRUE(window.log.startingWith("sheet.").empty());
        ASSERT_EQ(tallwick.records.size(), c.rowsAfter);
        EXPECT_EQ(tallwick.records[0], before[0]);  // the list's rows stay
        EXPECT_EQ(tallwick.records[1], before[1]);
        const TWFileEntry& compared = *tallwick.records[tallwick.records.size() - 1];
        EXPECT_EQ(arrived, tallwick.records[tallwick.records.size() - 1]);
        EXPECT_EQ(compared.expected(), c.checksum);
        EXPECT_EQ(compared.reason(), c.kind == Kind::notChecked
                                         ? c.reason
                                         : "Compared with the checksum typed in Verify Against a "
                                           "Checksum");
        EXPECT_EQ(window.log.startingWith("tableView_fileList.selectRow"),
                  std::vector<std::string>{"tableView_fileList.selectRow " +
                                           std::to_string(c.rowsAfter - 1)});
    }
}

// The one selected row is the file verified without asking; none, or several, leave it to
// the dialog's own file panel.
TEST_F(CommandsTest, SoleSelectedRecordIsTheOneSelectedRowOnly) {
    append("/a");
    append("/b");
    for (const auto& [selection, expected] :
         std::vector<std::pair<std::vector<std::size_t>, std::string>>{
             {{1}, "/b"}, {{}, ""}, {{0, 1}, ""}, {{7}, ""}}) {
        window.tableView_fileList.selection = selection;
        const FileEntryRef record = tallwick.soleSelectedRecord();
        EXPECT_EQ(record == nullptr ? "" : record->filepath(), expected);
    }
}

// Folders and lists are taken in as before, whatever the setting.
TEST_F(CommandsTest, AFolderIsWalkedAsBeforeWithTheListBesideSettingOn) {
    const std::string file = dir.write("f/data", "contents");
    dir.write("f/data.md5", "00000000000000000000000000000000  data\n");
    tallwick.verifyWithListBesideFile = true;
    tallwick.openFile(dir / "f");
    runPasses();
    EXPECT_EQ(counters(), "2 1 0 1 0");  // the list's row failed, the file's own computed row
    for (const FileEntryRef& record : tallwick.records) {
        EXPECT_EQ(record->reason(), "") << record->filepath();
    }
}

// Hidden names handed in are skipped, and the status line says how many, also after the pass
// that checksums the others; the next add without any takes the note away. Hidden names met
// in a walk are skipped without a word.
TEST_F(CommandsTest, TheStatusLineSaysHowManyHiddenNamesWereSkipped) {
    window.popUpButton_checksum.titles = {"CRC32", "MD5", "SHA1", "SHA256", "SHA512"};
    const std::string shown = dir.write("shown", "x");
    const std::string hidden = dir.write(".hidden", "x");
    dir.write(".folder/f", "x");
    dir.write("tree/.inside", "x");
    struct Case {
        std::vector<std::string> paths;
        std::string note;  // "" for a hidden status line
    };
    const std::vector<Case> cases = {
        {{hidden, shown}, "1 hidden name was skipped"},
        {{hidden, dir / ".folder", shown, hidden}, "3 hidden names were skipped"},
        {{shown, dir / "tree"}, ""},
        {{hidden}, "1 hidden name was skipped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_TRUE(tallwick.acceptDrop(c.paths));
        runPasses();
        EXPECT_EQ(window.textField_status.stringValue(), c.note);
        EXPECT_EQ(window.textField_status.isHidden(), c.note.empty());
    }
    // Opening files and the open panel say it too.
    tallwick.openFiles({shown});
    EXPECT_TRUE(window.textField_status.isHidden());
    tallwick.openFiles({hidden, hidden});
    EXPECT_EQ(window.textField_status.stringValue(), "2 hidden names were skipped");
    tallwick.addClicked();
    window.sheets.openEnd(1, {dir / ".folder"});
    EXPECT_EQ(window.textField_status.stringValue(), "1 hidden name was skipped");
}

TEST_F(CommandsTest, OpeningAFolderQueuesItsFilesLikeADrop) {
    const std::string a = dir.write("f/a", "a");
    const std::string b = dir.write("f/sub/b", "b");
    EXPECT_TRUE(tallwick.openFile(dir / "f"));
    EXPECT_TRUE(tallwick.openFile(dir / "nothing-there"));
    runPasses();
    std::vector<std::string> got = paths();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{a, b}));
}

TEST_F(CommandsTest, SaveWritesTheListAndTellsOfFailures) {
    tallwick.saveClicked();  // an empty list: no panel
    EXPECT_TRUE(window.log.startingWith("sheet.").empty());
    append(dir / "first.bin", "0000000A", "0000000A");
    append("/y/gone", "12345678", "Missing");
    tallwick.saveClicked();
    window.sheets.alertEnd(1);  // Save, though a file is missing
    EXPECT_EQ(window.log.startingWith("sheet.save"),
              std::vector<std::string>{"sheet.save Save / Save / sfv"});
    window.sheets.saveEnd(1, dir / "out", 0);  // the extension is added
    std::optional<std::string> saved = contentsOfFile(dir / "out.sfv");
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(*saved, "; Created using Tallwick v" + tallwick._applicationVersion() +
                          " on Mac OS X\nfirst.bin 0000000A");

    tallwick.saveClicked();
    window.sheets.alertEnd(1);
    window.sheets.saveEnd(1, dir / "no-such-folder/list.sfv", 0);
    const std::vector<std::string> messages = window.log.startingWith("sheet.message");
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0].rfind("sheet.message The list could not be saved / ", 0), 0U);
}

// Undo puts removed rows back where they stood, counters with them, and Redo takes them out
// again; rows that came meanwhile stay. A new command forgets what was undone.
TEST_F(CommandsTest, UndoPutsRemovedRowsBackWhereTheyStoodAndRedoTakesThemAgain) {
    append("/u/a", "A", "A");
    append("/u/b", "A", "B");
    append("/u/c", "A", "A");
    append("/u/d", "A", "Missing");
    const std::vector<std::string> all{"/u/a", "/u/b", "/u/c", "/u/d"};
    EXPECT_FALSE(tallwick.canUndo());
    window.tableView_fileList.selection = {3, 1};
    tallwick.removeSelectedRecords();
    EXPECT_EQ(paths(), (std::vector<std::string>{"/u/a", "/u/c"}));
    EXPECT_EQ(tallwick.undoTitle(), "Remove");
    append("/u/e", "E", "E");  // arrives meanwhile
    tallwick.undoClicked();
    EXPECT_EQ(paths(), (std::vector<std::string>{"/u/a", "/u/b", "/u/c", "/u/d", "/u/e"}));
    EXPECT_EQ(counters(), "5 0 3 1 1");
    EXPECT_FALSE(tallwick.canUndo());
    EXPECT_EQ(tallwick.redoTitle(), "Remove");
    tallwick.redoClicked();
    EXPECT_EQ(paths(), (std::vector<std::string>{"/u/a", "/u/c", "/u/e"}));
    tallwick.undoClicked();

    window.tableView_fileList.selection = {};
    tallwick.removeClicked();  // nothing selected: all, after asking
    window.sheets.alertEnd(1);
    EXPECT_TRUE(paths().empty());
    EXPECT_EQ(tallwick.undoTitle(), "Remove All");
    EXPECT_FALSE(tallwick.canRedo()) << "a new command forgets what was undone";
    tallwick.undoClicked();
    EXPECT_EQ(paths(), (std::vector<std::string>{"/u/a", "/u/b", "/u/c", "/u/d", "/u/e"}));
    EXPECT_EQ(counters(), "5 0 3 1 1");
}

// Undo of Compare with Clipboard takes the compared row out and puts back the row it took the
// place of; a comparison that added a row of its own just takes it out.
TEST_F(CommandsTest, UndoOfACompareWithClipboardPutsBackTheRowItReplaced) {
    const std::string file = dir.write("image.iso", "contents");
    const std::string crc = checksumOf(ChecksumAlgorithm::CRC32, "contents");
    append("/u/first", "A", "A");
    tallwick.appendRecord(TWFileEntry::make(images::computed(), file, crc, crc));
    append("/u/last", "A", "A");
    const FileEntryRef computed = tallwick.records[1];
    window.tableView_fileList.selection = {1};
    tallwick.compareWithClipboard(crc);
    runPasses();
    ASSERT_EQ(tallwick.records.size(), 3U);
    EXPECT_EQ(tallwick.records[2]->filepath(), file);
    EXPECT_EQ(classify(*tallwick.records[2]), RecordState::verified);
    EXPECT_EQ(tallwick.undoTitle(), "Compare with Clipboard");
    tallwick.undoClicked();
    EXPECT_EQ(paths(), (std::vector<std::string>{"/u/first", file, "/u/last"}));
    EXPECT_EQ(tallwick.records[1], computed);
    tallwick.redoClicked();
    EXPECT_EQ(paths(), (std::vector<std::string>{"/u/first", "/u/last", file}));
    EXPECT_EQ(classify(*tallwick.records[2]), RecordState::verified);
}

// Each panel opens where it last chose; Save and Export start from the list read last and
// propose names from it, or "checksums." with the records' list extension.
TEST_F(CommandsTest, PanelsOpenWhereTheyChoseAndProposeNamesFromTheList) {
    std::vector<std::string> used;
    tallwick.onListUsed = [&used](const std::string& path) { used.push_back(path); };
    for (auto panel : {TWTallwick::Panel::add, TWTallwick::Panel::save,
                       TWTallwick::Panel::exportReport, TWTallwick::Panel::compare}) {
        EXPECT_EQ(tallwick.panelFolder(panel), homeDirectory());
    }
    append(dir / "a.iso", "", lowercaseString(checksumOf(ChecksumAlgorithm::SHA256, "a")));
    EXPECT_EQ(tallwick.proposedListName(), "checksums.sha256");
    EXPECT_EQ(tallwick.proposedReportName(), "checksums report.csv");
    tallwick.records.clear();
    append(dir / "a.iso", "", "0000000A");
    EXPECT_EQ(tallwick.proposedListName(), "checksums.sfv");
    tallwick.records.clear();

    const std::string file = dir.write("set/file.bin", "x");
    const std::string list =
        dir.write("set/release.sha256",
                  lowercaseString(checksumOf(ChecksumAlgorithm::SHA256, "x")) + "  file.bin\n");
    tallwick.addClicked();
    window.sheets.openEnd(1, {list, file});
    EXPECT_EQ(tallwick.panelFolder(TWTallwick::Panel::add), dir / "set");
    EXPECT_EQ(used, std::vector<std::string>{list});
    EXPECT_EQ(tallwick.panelFolder(TWTallwick::Panel::save), dir / "set");
    EXPECT_EQ(tallwick.proposedListName(), "release.sha256");
    EXPECT_EQ(tallwick.proposedReportName(), "release report.csv");
    runPasses();
    tallwick.saveClicked();  // nothing failed or missing: the panel at once
    EXPECT_EQ(window.sheets.saveSettings.directory, dir / "set");
    EXPECT_EQ(window.sheets.saveSettings.proposedName, "release.sha256");
    window.sheets.saveEnd(1, dir / "out/saved.sfv", 0);  // no such folder: not remembered
    EXPECT_EQ(tallwick.panelFolder(TWTallwick::Panel::save), dir / "set");
    dir.mkdir("out");
    tallwick.saveClicked();
    window.sheets.saveEnd(1, dir / "out/saved.sfv", 0);
    EXPECT_EQ(tallwick.panelFolder(TWTallwick::Panel::save), dir / "out");
    EXPECT_EQ(used, (std::vector<std::string>{list, dir / "out/saved.sfv"}));
    EXPECT_EQ(tallwick.panelFolder(TWTallwick::Panel::exportReport), dir / "set");
}

// Quitting with results never saved asks first: Cancel stays, Don't Save quits, Save… quits
// once the list is written (and not when the save fails). A save or an export marks the list
// saved until it changes again.
TEST_F(CommandsTest, QuittingWithUnsavedResultsAsksFirst) {
    int quits = 0;
    const auto quit = [&quits] { ++quits; };
    tallwick.askBeforeQuitting(quit);  // nothing to lose: quits at once
    EXPECT_EQ(quits, 1);
    append(dir / "a.bin", "0000000A", "0000000A");
    append(dir / "b.bin", "0000000B", "0000000B");
    EXPECT_TRUE(tallwick.hasUnsavedRecords());
    const std::string question =
        "sheet.choice Save the checksums of 2 files before quitting? / Save… / Cancel / Don't "
        "Save / They were never saved as a list or exported as a report; without saving, they "
        "are lost.";
    tallwick.askBeforeQuitting(quit);
    EXPECT_EQ(window.log.startingWith("sheet.choice"), std::vector<std::string>{question});
    window.sheets.alertEnd(0);  // Cancel
    EXPECT_EQ(quits, 1);
    tallwick.askBeforeQuitting(quit);
    window.sheets.alertEnd(2);  // Don't Save
    EXPECT_EQ(quits, 2);

    tallwick.askBeforeQuitting(quit);
    window.sheets.alertEnd(1);  // Save…
    window.sheets.saveEnd(1, dir / "no-such-folder/list.sfv", 0);
    EXPECT_EQ(quits, 2) << "a failed save does not quit";
    EXPECT_TRUE(tallwick.hasUnsavedRecords());
    tallwick.askBeforeQuitting(quit);
    window.sheets.alertEnd(1);
    window.sheets.saveEnd(1, dir / "list.sfv", 0);
    EXPECT_EQ(quits, 3);
    EXPECT_TRUE(contentsOfFile(dir / "list.sfv").has_value());
    EXPECT_FALSE(tallwick.hasUnsavedRecords());

    append(dir / "c.bin", "0000000C", "0000000C");  // changed since: unsaved again
    EXPECT_TRUE(tallwick.hasUnsavedRecords());
    tallwick.didEndExportSheet(1, dir / "report.csv");
    EXPECT_FALSE(tallwick.hasUnsavedRecords());
    tallwick.records.removeRows({0});
    EXPECT_TRUE(tallwick.hasUnsavedRecords());
    tallwick.records.clear();
    EXPECT_FALSE(tallwick.hasUnsavedRecords());
}

// Files that differ from their list or are missing: Save says first what the saved list will
// make of them, in the clauses that apply, and saves only when told to.
TEST_F(CommandsTest, SaveAsksFirstWhenFilesDifferOrAreMissing) {
    struct Case {
        int differing;
        int missing;
        std::string message;
    };
    const std::vector<Case> cases = {
        {1, 0,
         "1 file differs from its list. The saved list will hold the differing file's current "
         "checksum."},
        {2, 0,
         "2 files differ from their list. The saved list will hold the differing files' current "
         "checksums."},
        {0, 1, "1 file is missing. The saved list will leave the missing one out."},
        {0, 3, "3 files are missing. The saved list will leave the missing ones out."},
        {2, 1,
         "2 files differ from their list and 1 is missing. The saved list will hold the "
         "differing files' current checksums and leave the missing one out."},
        {1, 2,
         "1 file differs from its list and 2 are missing. The saved list will hold the "
         "differing file's current checksum and leave the missing ones out."},
    };
    for (std::size_t at = 0; at < cases.size(); ++at) {
        const Case& c = cases[at];
        SCOPED_TRACE(c.message);
        tallwick.records.clear();
        append(dir / "same.bin", "0000000A", "0000000A");
        for (int i = 0; i < c.differing; ++i) {
            append(dir / ("changed" + std::to_string(i)), "0000000B", "0000000C");
        }
        for (int i = 0; i < c.missing; ++i) {
            append(dir / ("gone" + std::to_string(i)), "0000000D", "Missing");
        }
        window.log.calls.clear();
        window.sheets.saveEnd = nullptr;
        tallwick.saveClicked();
        EXPECT_EQ(
            window.log.startingWith("sheet."),
            std::vector<std::string>{
                "sheet.alert Save the list as the files are now? / Save / Cancel / " + c.message});
        window.sheets.alertEnd(0);  // Cancel: no panel, nothing saved
        EXPECT_EQ(window.log.startingWith("sheet.").size(), 1U);
        EXPECT_FALSE(window.sheets.saveEnd);

        tallwick.saveClicked();
        window.sheets.alertEnd(1);
        ASSERT_TRUE(window.sheets.saveEnd);
        const std::string list = dir / ("list" + std::to_string(at) + ".sfv");
        window.sheets.saveEnd(1, list, 0);
        const std::string saved = contentsOfFile(list).value_or("");
        EXPECT_NE(saved.find("same.bin 0000000A"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("gone"), std::string::npos) << saved;
        for (int i = 0; i < c.differing; ++i) {
            EXPECT_NE(saved.find("changed" + std::to_string(i) + " 0000000C"), std::string::npos)
                << saved;
        }
    }
}

TEST_F(CommandsTest, SaveOffersEachListFormatAndTellsOfOtherAlgorithms) {
    const std::string sha256(64, 'B');
    append(dir / "a.bin", sha256, sha256);
    append(dir / "b.bin", "0000000A", "0000000A");
    tallwick.saveClicked();
    std::vector<std::string> offered;
    for (const SaveFileType& type : window.sheets.saveSettings.fileTypes) {
        offered.push_back(type.title + " (*." + type.extension + ")");
    }
    EXPECT_EQ(offered, (std::vector<std::string>{
                           "SFV checksum list (*.sfv)", "SHA-256 list (*.sha256)",
                           "SHA-512 list (*.sha512)", "SHA-1 list (*.sha1)", "MD5 list (*.md5)"}));
    window.sheets.saveEnd(1, dir / "chosen", 1);  // the type chosen names format and extension
    EXPECT_EQ(contentsOfFile(dir / "chosen.sha256"), std::string(64, 'b') + "  a.bin\n");
    EXPECT_EQ(window.log.startingWith("sheet.message"),
              std::vector<std::string>{"sheet.message Some files were left out / 1 file was "
                                       "checksummed with another algorithm than SHA256 and is "
                                       "not in chosen.sha256."});

    tallwick.saveClicked();
    window.sheets.saveEnd(1, dir / "typed.MD5", 0);  // a name's own extension outranks the type
    EXPECT_EQ(contentsOfFile(dir / "typed.MD5"), "");
    EXPECT_EQ(window.log.startingWith("sheet.message").back(),
              "sheet.message Some files were left out / 2 files were checksummed with another "
              "algorithm than MD5 and are not in typed.MD5.");
}

TEST_F(CommandsTest, HeaderClicksSortAscendingThenDescendingAndMoveTheIndicator) {
    append("/b/a.txt", "b", "1");
    append("/a/z.txt", "B", "2");
    append("/a/a.txt", "a", "3");
    tallwick.didClickTableColumn("expected");
    EXPECT_EQ(paths(), (std::vector<std::string>{"/a/z.txt", "/a/a.txt", "/b/a.txt"}));  // B a b
    EXPECT_EQ(window.tableView_fileList.indicatorInColumn("expected"), SortIndicator::ascending);
    EXPECT_EQ(window.tableView_fileList.highlighted, "expected");
    tallwick.didClickTableColumn("expected");
    EXPECT_EQ(paths(), (std::vector<std::string>{"/b/a.txt", "/a/a.txt", "/a/z.txt"}));
    EXPECT_EQ(window.tableView_fileList.indicatorInColumn("expected"), SortIndicator::descending);
    tallwick.didClickTableColumn("expected");
    EXPECT_EQ(window.tableView_fileList.indicatorInColumn("expected"), SortIndicator::ascending);

    tallwick.didClickTableColumn("filepath");  // by the name shown, then by the folder
    EXPECT_EQ(paths(), (std::vector<std::string>{"/a/a.txt", "/b/a.txt", "/a/z.txt"}));
    EXPECT_EQ(window.tableView_fileList.indicatorInColumn("expected"), SortIndicator::none);
    EXPECT_EQ(window.tableView_fileList.indicatorInColumn("filepath"), SortIndicator::ascending);

    append("/0/late");  // arrives after the sort: stays at the end
    EXPECT_EQ(paths().back(), "/0/late");
    EXPECT_EQ(window.tableView_fileList.indicatorInColumn("filepath"), SortIndicator::ascending);
}

// The File column sorts by the name it shows, numbers as numbers, letters of either case
// together, and a list's entries (their paths hold "/./") among the rest; equal paths keep
// their order.
TEST_F(CommandsTest, FileColumnSortsByTheNameShownInNaturalOrder) {
    append("/music/./track_19.flac", "first");
    append("/music/track_2.flac");
    append("/other/track_2.flac");
    append("/music/Track_10.flac");
    append("/music/./track_19.flac", "second");
    append("/music/track_1.flac");
    tallwick.didClickTableColumn("filepath");
    EXPECT_EQ(paths(),
              (std::vector<std::string>{"/music/track_1.flac", "/music/track_2.flac",
                                        "/other/track_2.flac", "/music/Track_10.flac",
                                        "/music/./track_19.flac", "/music/./track_19.flac"}));
    EXPECT_EQ(tallwick.records[4]->expected(), "first");  // stable
    tallwick.didClickTableColumn("filepath");
    EXPECT_EQ(paths().front(), "/music/./track_19.flac");
    EXPECT_EQ(tallwick.records[0]->expected(), "first");  // stable in reverse too
    EXPECT_EQ(paths().back(), "/music/track_1.flac");
}

TEST_F(CommandsTest, StatusSortPutsProblemsFirst) {
    tallwick.appendRecord(TWFileEntry::make(images::ok(), "/ok", "A", "A"));
    tallwick.appendRecord(TWFileEntry::make(images::error(), "/error", "A", "Missing"));
    tallwick.appendRecord(TWFileEntry::make(images::mismatch(), "/failed", "A", "B"));
    tallwick.didClickTableColumn("status");
    EXPECT_EQ(paths(), (std::vector<std::string>{"/error", "/failed", "/ok"}));
}

TEST_F(CommandsTest, CellsShowTheNameAndTheStoredValues) {
    append("/one/same.bin", "AAAA0000", "Missing");
    append("/two/same.bin", "X", "Y");
    EXPECT_EQ(std::get<std::string>(tallwick.objectValueForTableColumn("filepath", 0)), "same.bin");
    EXPECT_EQ(std::get<std::string>(tallwick.objectValueForTableColumn("filepath", 1)), "same.bin");
    EXPECT_EQ(std::get<std::string>(tallwick.objectValueForTableColumn("result", 0)), "Missing");
    EXPECT_EQ(std::get<ImageName>(tallwick.objectValueForTableColumn("status", 0)), images::ok());
    EXPECT_TRUE(
        std::holds_alternative<std::monostate>(tallwick.objectValueForTableColumn("size", 0)));
}

}  // namespace
