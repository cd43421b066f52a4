// The checksum pass, run on the test's thread with hand-offs inline and every outlet call
// recorded in order.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checksum/checksum.h"
#include "controller/tallwick.h"
#include "recording_window.h"
#include "scripted_files.h"
#include "temp_dir.h"

namespace {

class WorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        tallwick.applicationWillFinishLaunching({.startWorker = false});
        tallwick.setFileOpener(&opener);
        window.log.calls.clear();
    }

    void enqueue(const std::string& path, const std::string& expected = "") {
        tallwick.pendingFiles->enqueue(TWFileEntry::make(images::pending(), path, expected, ""));
    }

    struct Row {
        std::string status, path, expected, result;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> rows() const {
        std::vector<Row> out;
        for (const FileEntryRef& r : tallwick.records) {
            out.push_back(
                {std::string(r->status().name()), r->filepath(), r->expected(), r->result()});
        }
        return out;
    }
    std::vector<std::string> counters() const {
        return {
            window.textField_fileCount.stringValue(), window.textField_computedCount.stringValue(),
            window.textField_verifiedCount.stringValue(),
            window.textField_failedCount.stringValue(), window.textField_errorCount.stringValue()};
    }
    // The display is idle again: what endProgress leaves.
    void expectIdle() const {
        EXPECT_FALSE(window.button_stop.isEnabled());
        EXPECT_TRUE(window.popUpButton_checksum.isEnabled());
        EXPECT_TRUE(window.progressBar_progress.isHidden());
        EXPECT_TRUE(window.textField_status.isHidden());
    }
    // What a Stop leaves: the display idle but for the status line, which says what it dropped.
    void expectStopped(const std::string& status) const {
        EXPECT_FALSE(window.button_stop.isEnabled());
        EXPECT_TRUE(window.popUpButton_checksum.isEnabled());
        EXPECT_TRUE(window.progressBar_progress.isHidden());
        EXPECT_FALSE(window.textField_status.isHidden());
        EXPECT_EQ(window.textField_status.stringValue(), status);
    }

    TempDir dir;
    RecordingWindow window;
    InlineMainThread mainThread;
    ScriptedOpener opener;
    TWTallwick tallwick{window.outlets(), mainThread};
};

TEST_F(WorkerTest, OneFileOf2500BytesMakesExactlyTheseCallsInThisOrder) {
    const std::string path = dir.write("f.bin", std::string(2500, 'x'));
    enqueue(path);
    tallwick.addFiles();
    const std::vector<std::string> expected{
        "popUpButton_checksum.setEnabled 0",
        "textField_status.setStringValue Performing CRC32 on f.bin",
        "progressBar_progress.setMinValue 0",
        "progressBar_progress.setMaxValue 2500",
        "progressBar_progress.setDoubleValue 0",
        "progressBar_progress.setHidden 0",
        "textField_status.setHidden 0",
        "button_stop.setEnabled 1",
        "progressBar_progress.setDoubleValue 1024",
        "progressBar_progress.setDoubleValue 2048",
        "progressBar_progress.setDoubleValue 2500",
        "tableView_fileList.rowsInserted 0 1",
        "button_recalculate.setEnabled 1",
        "button_remove.setEnabled 1",
        "button_save.setEnabled 1",
        "textField_fileCount.setIntValue 1",
        "textField_computedCount.setIntValue 1",
        "textField_errorCount.setIntValue 0",
        "textField_failedCount.setIntValue 0",
        "textField_verifiedCount.setIntValue 0",
        "tableView_fileList.reloadData",
        "tableView_fileList.scrollRowToVisible 0",
        "textField_status.setStringValue ",
        "textField_status.setHidden 1",
        "progressBar_progress.setHidden 1",
        "progressBar_progress.setMinValue 0",
        "progressBar_progress.setMaxValue 0",
        "progressBar_progress.setDoubleValue 0",
        "button_stop.setEnabled 0",
        "popUpButton_checksum.setEnabled 1",
    };
    EXPECT_EQ(window.log.calls, expected);
    const std::string crc = checksumOf(ChecksumAlgorithm::CRC32, std::string(2500, 'x'));
    EXPECT_EQ(rows(), (std::vector<Row>{{"computed", path, crc, crc}}));
}

TEST_F(WorkerTest, ZeroByteFileHasNoProgressUpdatesAndTheEmptyChecksum) {
    const std::string path = dir.write("empty", "");
    enqueue(path);
    tallwick.addFiles();
    EXPECT_EQ(window.log.startingWith("progressBar_progress.setMaxValue"),
              (std::vector<std::string>{"progressBar_progress.setMaxValue 0",
                                        "progressBar_progress.setMaxValue 0"}));
    for (const std::string& call : window.log.startingWith("progressBar_progress.setDoubleValue")) {
        EXPECT_EQ(call, "progressBar_progress.setDoubleValue 0");
    }
    EXPECT_EQ(rows(), (std::vector<Row>{{"computed", path, "00000000", "00000000"}}));
}

TEST_F(WorkerTest, EntriesComeOutNewestFirstAndRecordsFollowThatOrder) {
    const std::string a = dir.write("A", "a");
    const std::string b = dir.write("B", "b");
    const std::string c = dir.write("C", "c");
    enqueue(a);
    enqueue(b);
    enqueue(c);
    tallwick.addFiles();
    ASSERT_EQ(tallwick.records.size(), 3U);
    EXPECT_EQ(tallwick.records[0]->filepath(), c);
    EXPECT_EQ(tallwick.records[1]->filepath(), b);
    EXPECT_EQ(tallwick.records[2]->filepath(), a);
    // One idle display for the whole pass.
    EXPECT_EQ(window.log.startingWith("button_stop.setEnabled 0").size(), 1U);
}

TEST_F(WorkerTest, ExpectedChecksumChoosesTheAlgorithmAndDecidesTheStatus) {
    const std::string content = "The quick brown fox";
    const std::string md5 = checksumOf(ChecksumAlgorithm::MD5, content);
    const std::string sha1 = checksumOf(ChecksumAlgorithm::SHA1, content);
    const std::string crc = checksumOf(ChecksumAlgorithm::CRC32, content);
    std::string lowerSha1 = sha1;
    for (char& ch : lowerSha1) {
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    std::string wrongCrc = crc;
    wrongCrc[0] = crc[0] == '0' ? '1' : '0';
    struct Case {
        const char* name;
        std::string expected;
        int popUp;
        std::string status, storedExpected, result, performing, counters;
    };
    const Case cases[] = {
        {"md5 by length", md5, 0, "button_ok", md5, md5, "Performing MD5 on f", "1 0 1 0 0"},
        {"lower-case sha1", lowerSha1, 0, "button_ok", sha1, sha1, "Performing SHA1 on f",
         "1 0 1 0 0"},
        {"wrong crc", wrongCrc, 2, "button_cancel", wrongCrc, crc, "Performing CRC32 on f",
         "1 0 0 1 0"},
        {"other length means crc", "ABC", 1, "button_cancel", "ABC", crc, "Performing CRC32 on f",
         "1 0 0 1 0"},
        // Nothing to compare with: computed, and never counted as verified.
        {"no expectation: the pop-up", "", 1, "computed", md5, md5, "Performing MD5 on f",
         "1 1 0 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir here;
        RecordingWindow w;
        InlineMainThread main;
        TWTallwick t(w.outlets(), main);
        t.applicationWillFinishLaunching({.startWorker = false});
        w.popUpButton_checksum.selected = c.popUp;
        t.wakeWorker();  // as files are added, the window publishes its choice
        const std::string path = here.write("f", content);
        t.pendingFiles->enqueue(TWFileEntry::make(images::pending(), path, c.expected, ""));
        t.addFiles();
        ASSERT_EQ(t.records.size(), 1U);
        EXPECT_EQ(t.records[0]->status().name(), c.status);
        EXPECT_EQ(t.records[0]->expected(), c.storedExpected);
        EXPECT_EQ(t.records[0]->result(), c.result);
        EXPECT_EQ(w.log.startingWith("textField_status.setStringValue Performing"),
                  std::vector<std::string>{"textField_status.setStringValue " + c.performing});
        EXPECT_EQ(
            w.textField_fileCount.stringValue() + " " + w.textField_computedCount.stringValue() +
                " " + w.textField_verifiedCount.stringValue() + " " +
                w.textField_failedCount.stringValue() + " " + w.textField_errorCount.stringValue(),
            c.counters);
    }
}

TEST_F(WorkerTest, StopInTheMiddleOfAFileDropsItAndTheQueue) {
    const std::string waiting = dir.write("waiting", "w");
    enqueue(waiting);
    opener.serve("/big", {.size = 10 * 1024, .onPiece = [this](std::uint64_t piece) {
                              if (piece == 3) {
                                  tallwick.stopClicked();
                              }
                          }});
    enqueue("/big");
    tallwick.addFiles();
    EXPECT_TRUE(tallwick.records.empty());
    EXPECT_EQ(tallwick.pendingFiles->count(), 0U);
    EXPECT_TRUE(tallwick.continueProcessing);
    // Two pieces were fed; the third, read after the Stop, was not.
    EXPECT_EQ(window.log.startingWith("progressBar_progress.setDoubleValue 3072").size(), 0U);
    EXPECT_EQ(window.log.startingWith("progressBar_progress.setDoubleValue 2048").size(), 1U);
    expectStopped("Stopped: 2 files were not checked");  // the file at work and the one queued
    EXPECT_EQ(counters(), (std::vector<std::string>{"0", "0", "0", "0", "0"}));

    enqueue(waiting);  // a file added afterwards is checksummed as usual
    tallwick.addFiles();
    EXPECT_EQ(tallwick.records.size(), 1U);
}

TEST_F(WorkerTest, StopAfterTheLastReadLeavesNoRecord) {
    opener.serve("/whole", {.size = 3000, .onPiece = [this](std::uint64_t piece) {
                                if (piece == 0) {
                                    tallwick.stopClicked();  // at the end of the file
                                }
                            }});
    enqueue("/whole");
    tallwick.addFiles();
    EXPECT_TRUE(tallwick.records.empty());
    EXPECT_EQ(window.log.startingWith("progressBar_progress.setDoubleValue 3000").size(), 1U);
    EXPECT_TRUE(tallwick.continueProcessing);
    expectStopped("Stopped: 1 file was not checked");
}

TEST_F(WorkerTest, StopBetweenTwoFilesDropsTheNextEntry) {
    const std::string first = dir.write("first", "1");
    const std::string second = dir.write("second", "2");
    enqueue(second);
    enqueue(first);
    window.tableView_fileList.onRowsInserted = [this] { tallwick.stopClicked(); };
    tallwick.addFiles();
    ASSERT_EQ(tallwick.records.size(), 1U);
    EXPECT_EQ(tallwick.records[0]->filepath(), first);
    EXPECT_EQ(tallwick.pendingFiles->count(), 0U);
    EXPECT_TRUE(tallwick.continueProcessing);
    expectStopped("Stopped: 1 file was not checked");  // the second, taken as the Stop came
}

TEST_F(WorkerTest, StopWhileIdleDropsNothingAddedAfterwards) {
    tallwick.stopClicked();
    const std::string late = dir.write("late", "x");
    enqueue(late);
    tallwick.addFiles();
    ASSERT_EQ(tallwick.records.size(), 1U);
    EXPECT_EQ(tallwick.records[0]->filepath(), late);
    EXPECT_TRUE(tallwick.continueProcessing);
}

TEST_F(WorkerTest, FilesThatCannotBeReadBecomeErrorRecordsAndThePassGoesOn) {
    const std::string good = dir.write("good", "fine");
    const std::string folder = dir.mkdir("folder");
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string socketPath = dir / "sock";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    opener.serve("/bad-sector", {.size = 5000, .failAtPiece = 3, .onPiece = nullptr});
    opener.refuse("/no-permission", FileOpener::Outcome::unreadable);

    enqueue(good);
    enqueue("/dev/null");
    enqueue(socketPath, "0000000a");
    enqueue(fifo);
    enqueue(folder, "00000000");
    enqueue("/bad-sector");
    enqueue("/no-permission", "abcdef12");
    enqueue(dir / "vanished", "12345678");
    tallwick.addFiles();
    ::close(sock);

    const std::string crc = checksumOf(ChecksumAlgorithm::CRC32, "fine");
    EXPECT_EQ(rows(),
              (std::vector<Row>{
                  {"error.png", dir / "vanished", "12345678", "Missing"},
                  {"error.png", "/no-permission", "ABCDEF12", "Unreadable"},  // in upper case
                  {"error.png", "/bad-sector", "", "Unreadable"},
                  {"error.png", folder, "00000000", "Unreadable"},
                  {"error.png", fifo, "", "Unreadable"},
                  {"error.png", socketPath, "0000000A", "Unreadable"},
                  {"error.png", "/dev/null", "", "Unreadable"},
                  {"computed", good, crc, crc},
              }));
    EXPECT_EQ(counters(), (std::vector<std::string>{"8", "1", "0", "0", "7"}));
    expectIdle();
    // Each error record says why, in the system's words where it has them.
    std::vector<std::string> reasons;
    for (const FileEntryRef& record : tallwick.records) {
        reasons.push_back(record->reason());
    }
    EXPECT_EQ(reasons,
              (std::vector<std::string>{"No such file or directory", "refused by the test",
                                        "Input/output error", "Is a directory", "Is a named pipe",
                                        "Is a socket", "Is a character device", ""}));
}

// A file queued without a list's checksum that is gone when the worker comes to it (deleted
// while the files before it were read) is told, never dropped.
TEST_F(WorkerTest, AQueuedFileThatVanishedIsAMissingRecordAndThePopUpIsEnabledAgain) {
    enqueue(dir / "nothing-here");
    tallwick.addFiles();
    ASSERT_EQ(tallwick.records.size(), 1U);
    const TWFileEntry& record = *tallwick.records[0];
    EXPECT_EQ(record.filepath(), dir / "nothing-here");
    EXPECT_EQ(record.result(), "Missing");
    EXPECT_EQ(record.reason(), "Vanished before it was read");
    EXPECT_EQ(record.state(), RecordState::error);
    EXPECT_EQ(window.log.calls.front(), "popUpButton_checksum.setEnabled 0");
    EXPECT_EQ(window.log.calls.back(), "popUpButton_checksum.setEnabled 1");
    EXPECT_TRUE(window.popUpButton_checksum.isEnabled());
}

TEST_F(WorkerTest, SymbolicLinkGivesTheTargetsChecksumAndItsOwnSizeAsMaximum) {
    const std::string target = dir.write("target", std::string(5000, 't'));
    const std::string link = dir / "link";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    enqueue(link);
    tallwick.addFiles();
    const std::string crc = checksumOf(ChecksumAlgorithm::CRC32, std::string(5000, 't'));
    EXPECT_EQ(rows(), (std::vector<Row>{{"computed", link, crc, crc}}));
    EXPECT_EQ(window.log.startingWith("progressBar_progress.setMaxValue").front(),
              "progressBar_progress.setMaxValue " + number(static_cast<double>(target.size())));
}

TEST_F(WorkerTest, FileOver4GiBGetsExactChecksumAndByteCount) {
    const std::uint64_t size = (std::uint64_t{4} << 30U) + 100;  // zeros
    opener.serve("/huge", {.size = size, .onPiece = nullptr});
    enqueue("/huge", "a92a4ce5");  // zlib's CRC-32 of these bytes
    window.progressBar_progress.logValues = false;
    window.tableView_fileList.onRowsInserted = [this, size] {
        EXPECT_EQ(window.progressBar_progress.lastValue, static_cast<double>(size));
    };
    tallwick.addFiles();
    EXPECT_EQ(rows(), (std::vector<Row>{{"button_ok", "/huge", "A92A4CE5", "A92A4CE5"}}));
}

TEST_F(WorkerTest, PassAfterTerminationTakesNothing) {
    enqueue(dir.write("x", "x"));
    tallwick.applicationWillTerminate();
    tallwick.addFiles();
    EXPECT_TRUE(tallwick.records.empty());
    EXPECT_TRUE(window.log.calls.empty());
}

}  // namespace
