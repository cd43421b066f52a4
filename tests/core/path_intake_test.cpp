// Path intake on real temporary trees: what is enqueued, what is read as a list, what is
// skipped, and in which order.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "controller/tallwick.h"
#include "platform/file_system.h"
#include "recording_window.h"
#include "temp_dir.h"
#include "without_permission_override.h"

namespace {

struct Pending {
    std::string path;
    std::string expected;
    bool operator==(const Pending&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Pending& p) {
    return out << "{" << p.path << ", " << p.expected << "}";
}

class IntakeTest : public ::testing::Test {
protected:
    void SetUp() override { tallwick.applicationWillFinishLaunching({.startWorker = false}); }

    // Everything enqueued so far, in the order it was enqueued (the queue gives it back
    // newest first). Checks that each entry is a fresh pending entry.
    std::vector<Pending> takePending() {
        std::vector<Pending> out;
        while (FileEntryRef entry = tallwick.pendingFiles->dequeue()) {
            EXPECT_EQ(entry->status(), images::pending()) << entry->filepath();
            EXPECT_EQ(entry->result(), "") << entry->filepath();
            out.push_back({entry->filepath(), entry->expected()});
        }
        std::reverse(out.begin(), out.end());
        return out;
    }
    std::vector<Pending> plain(const std::vector<std::string>& paths) {
        std::vector<Pending> out;
        for (const std::string& path : paths) {
            out.push_back({path, ""});
        }
        return out;
    }

    TempDir dir;
    RecordingWindow window;
    InlineMainThread mainThread;
    TWTallwick tallwick{window.outlets(), mainThread};
};

// The files below `folder` in the order a depth-first walk in listing order meets them,
// taken from the folder listings themselves (plain trees: no hidden names, lists or links).
void filesDepthFirst(const std::string& folder, std::vector<std::string>& out) {
    for (const std::string& name : directoryContentsAtPath(folder)) {
        const std::string path = folder + "/" + name;
        if (pathInfo(path).isFolder) {
            filesDepthFirst(path, out);
        } else {
            out.push_back(path);
        }
    }
}

TEST_F(IntakeTest, FoldersAreWalkedDepthFirstInListingOrder) {
    for (const char* name : {"f1", "f2", "f3", "f4", "f5"}) {
        dir.write(std::string("tree/a/") + name, name);
        dir.write(std::string("tree/b/c/") + name, name);
        dir.write(std::string("tree/") + name, name);
    }
    dir.mkdir("tree/empty");
    dir.write("tree/b/c/d/deep", "");
    std::vector<std::string> expected;
    filesDepthFirst(dir / "tree", expected);
    ASSERT_EQ(expected.size(), 16U);

    tallwick.processFiles({dir / "tree"});
    EXPECT_EQ(takePending(), plain(expected));
    EXPECT_TRUE(tallwick.records.empty());
}

TEST_F(IntakeTest, HiddenNamesAreSkippedWhetherHandedInOrMetInAWalk) {
    const std::string shown = dir.write("top/shown", "");
    dir.write("top/.hidden", "");
    dir.write("top/.hiddenfolder/inside", "");
    dir.write("top/.hidden.sfv", "inside 12345678");
    const std::string deeper = dir.write("top/sub/deeper", "");
    dir.write("top/sub/.also", "");
    dir.write("only-hidden/.a", "");
    dir.mkdir("only-hidden/.b");

    tallwick.processFiles({dir / "top/.hidden", dir / "top/.hiddenfolder",
                           dir / "top/.hiddenfolder/", dir / "only-hidden"});
    EXPECT_TRUE(takePending().empty());

    tallwick.processFiles({dir / "top"});
    std::vector<Pending> got = takePending();
    std::sort(got.begin(), got.end(), [](auto& a, auto& b) { return a.path < b.path; });
    EXPECT_EQ(got, plain({shown, deeper}));
    EXPECT_TRUE(tallwick.records.empty());
}

TEST_F(IntakeTest, ListExtensionInAnyCaseMakesAListOtherwiseAFile) {
    const std::string data = dir.write("data.bin", "x");
    const std::string list = "data.bin ABCDEF01\n";
    struct Case {
        std::string name;
        bool isFolder;
        std::vector<Pending> expected;  // what handing in the path enqueues
    };
    const Case cases[] = {
        {"lower.sfv", false, {{data, "ABCDEF01"}}},
        {"upper.SFV", false, {{data, "ABCDEF01"}}},
        {"mixed.Sfv", false, {{data, "ABCDEF01"}}},
        {"notsfv.txt", false, {{dir / "notsfv.txt", ""}}},
        {"x.sfv.txt", false, {{dir / "x.sfv.txt", ""}}},
        {"sfv", false, {{dir / "sfv", ""}}},
        {"gone.sfv", false, {}},    // not made: nothing at the path
        {"folder.sfv", true, {}},   // neither read nor walked
        {"folder.SFV/", true, {}},  // the same with a trailing slash
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.isFolder) {
            dir.write(c.name + "/inside.bin", "y");
        } else if (c.name != "gone.sfv") {
            dir.write(c.name, list);
        }
        tallwick.processFiles({dir / c.name});
        EXPECT_EQ(takePending(), c.expected);
    }
    EXPECT_TRUE(tallwick.records.empty());
}

// Only a file is read as a list: a folder whose name is a list's is walked like any other,
// handed in or met in a walk, except one with the extension "sfv", which is skipped.
TEST_F(IntakeTest, AFolderNamedLikeAListIsWalkedUnlessItsExtensionIsSfv) {
    const char* const walked[] = {"Checksum",   "checksum",  "CHECKSUM",   "photos.md5",
                                  "a.SHA1",     "b.sha256",  "c.Sha512",   "d.checksum",
                                  "MD5SUMS",    "sha1sums",  "SHA256SUMS", "SHA512SUMS",
                                  "F-CHECKSUM", "f-checksum"};
    for (const char* name : walked) {
        SCOPED_TRACE(name);
        const std::string inside = dir.write(std::string("tree/") + name + "/inside", "x");
        tallwick.processFiles({dir / (std::string("tree/") + name)});
        EXPECT_EQ(takePending(), plain({inside}));
    }
    const std::string skipped = dir.write("tree/folder.SFV/inside", "x");
    std::vector<std::string> expected;
    for (const char* name : walked) {
        expected.push_back(dir / (std::string("tree/") + name + "/inside"));
    }
    std::sort(expected.begin(), expected.end());
    tallwick.processFiles({dir / "tree", dir / "tree/folder.SFV"});
    std::vector<Pending> got = takePending();
    std::sort(got.begin(), got.end(), [](auto& a, auto& b) { return a.path < b.path; });
    EXPECT_EQ(got, plain(expected));
    EXPECT_EQ(std::count(got.begin(), got.end(), Pending{skipped, ""}), 0);
    EXPECT_TRUE(tallwick.records.empty());
}

TEST_F(IntakeTest, AListMetInAWalkIsReadBesideTheFilesItLists) {
    const std::string data = dir.write("set/data.bin", "x");
    dir.write("set/check.sfv", "data.bin ABCDEF01\r\nmissing.bin 12345678\r\n");
    tallwick.processFiles({dir / "set"});
    std::vector<Pending> got = takePending();
    std::sort(got.begin(), got.end(), [](auto& a, auto& b) { return a.expected < b.expected; });
    EXPECT_EQ(got, (std::vector<Pending>{{data, ""}, {data, "ABCDEF01"}}));
    ASSERT_EQ(tallwick.records.size(), 1U);
    EXPECT_EQ(tallwick.records[0]->filepath(), dir / "set/missing.bin");
    EXPECT_EQ(tallwick.records[0]->result(), "Missing");
}

// A list's names are joined to its folder tidy: "find . | xargs sha256sum" writes "./name".
TEST_F(IntakeTest, AListsNamesBecomeTidyPaths) {
    const std::string data = dir.write("set/sub/data.bin", "x");
    dir.write("set/check.sfv", "./sub/data.bin ABCDEF01\n.//sub/./gone.bin 12345678\n");
    tallwick.processFiles({dir / "set/./check.sfv"});
    EXPECT_EQ(takePending(), (std::vector<Pending>{{data, "ABCDEF01"}}));
    ASSERT_EQ(tallwick.records.size(), 1U);
    EXPECT_EQ(tallwick.records[0]->filepath(), dir / "set/sub/gone.bin");
}

// A list beside the files handed in is read once per intake: a file after the first is
// looked up in what the first read kept, as long as the list is the same file with the same
// modification time. (A list rewritten in place behind the same time shows what was kept.)
TEST_F(IntakeTest, AListBesideFilesIsReadOncePerIntake) {
    const std::string a = dir.write("dl/a.iso", "a");
    const std::string b = dir.write("dl/b.iso", "b");
    const std::string sums = dir / "dl/SHA256SUMS";
    auto writeSums = [&](char digit, std::time_t modified) {
        const std::string checksum(64, digit);
        dir.write("dl/SHA256SUMS", checksum + "  a.iso\n" + checksum + "  b.iso\n");
        const timespec times[2] = {{modified, 0}, {modified, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, sums.c_str(), times, 0), 0);
    };
    struct Discard : RecordSink {
        void takeRecord(FileEntryRef) override {}
    } errors;
    AIQueue<const TWFileEntry> pending;
    auto expectedFor = [&pending](PathIntake& intake, const std::string& path) {
        intake.processFiles({path});
        EXPECT_EQ(pending.count(), 1U);
        const FileEntryRef entry = pending.dequeue();
        return entry ? entry->expected() : std::string();
    };
    const std::time_t then = 1700000000;
    writeSums('1', then);
    PathIntake intake(pending, errors, {.verifyWithListBesideFile = true});
    EXPECT_EQ(expectedFor(intake, a), std::string(64, '1'));
    writeSums('2', then);  // the same inode and time: not read again
    EXPECT_EQ(expectedFor(intake, b), std::string(64, '1'));
    writeSums('3', then + 1);  // a new time: read again
    EXPECT_EQ(expectedFor(intake, b), std::string(64, '3'));
    writeSums('4', then + 1);
    PathIntake next(pending, errors, {.verifyWithListBesideFile = true});
    EXPECT_EQ(expectedFor(next, a), std::string(64, '4'));  // the next intake reads it anew
}

TEST_F(IntakeTest, EveryPathHandedInCountsEvenTwiceOrMissing) {
    const std::string file = dir.write("folder/file", "");
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string missing = dir / "no such file";

    tallwick.processFiles({});
    EXPECT_TRUE(takePending().empty());

    // Intake only asks what is there; whether a FIFO can be checksummed is for the worker to
    // find out. A path at which nothing exists is not queued: the window shows no row for it
    // (the batch mode makes its Missing record at once), and a queued file that is missing
    // when the worker comes to it has vanished since.
    // A path is taken in tidy, as every path is shown: "folder//./file" is "folder/file".
    tallwick.processFiles({missing, file, file, dir / "folder", fifo, dir / "folder//./file"});
    EXPECT_EQ(takePending(), plain({file, file, file, fifo, file}));
    EXPECT_TRUE(tallwick.records.empty());
}

TEST_F(IntakeTest, SymbolicLinkCyclesEndAndEachFolderIsWalkedOnce) {
    const std::string inA = dir.write("root/a/f", "");
    const std::string inOther = dir.write("root/other/g", "");
    ASSERT_EQ(::symlink("..", (dir / "root/a/up").c_str()), 0);
    ASSERT_EQ(::symlink(".", (dir / "root/a/self").c_str()), 0);
    ASSERT_EQ(::symlink("../other", (dir / "root/a/to-other").c_str()), 0);

    // "other" is reached twice, directly and through a link; whichever way the listing
    // meets first is the one it is walked by.
    auto expectFAndOneG = [this](const std::string& f, const std::vector<std::string>& gs) {
        std::vector<Pending> got = takePending();
        ASSERT_EQ(got.size(), 2U);
        EXPECT_NE(std::find(got.begin(), got.end(), Pending{f, ""}), got.end());
        EXPECT_TRUE(std::any_of(gs.begin(), gs.end(), [&got](const std::string& g) {
            return std::find(got.begin(), got.end(), Pending{g, ""}) != got.end();
        }));
    };
    tallwick.processFiles({dir / "root"});
    expectFAndOneG(inA, {dir / "root/a/to-other/g", inOther});

    // Starting inside the cycle, through the link itself.
    tallwick.processFiles({dir / "root/a/self"});
    expectFAndOneG(dir / "root/a/self/f",
                   {dir / "root/a/self/to-other/g", dir / "root/a/self/up/other/g"});
    EXPECT_TRUE(tallwick.records.empty());
}

TEST_F(IntakeTest, TwoLinksPerLevelAddTheFileBelowThemOnce) {
    // Level i holds two links to level i + 1: a walk that followed both would meet the
    // file at the bottom 2^levels times.
    constexpr int levels = 14;
    for (int level = 0; level < levels; ++level) {
        const std::string here = dir.mkdir("level" + std::to_string(level));
        const std::string next = "../level" + std::to_string(level + 1);
        ASSERT_EQ(::symlink(next.c_str(), (here + "/left").c_str()), 0);
        ASSERT_EQ(::symlink(next.c_str(), (here + "/right").c_str()), 0);
    }
    dir.write("level" + std::to_string(levels) + "/bottom", "ab");

    tallwick.processFiles({dir / "level0"});
    const std::vector<Pending> got = takePending();
    ASSERT_EQ(got.size(), 1U);
    EXPECT_TRUE(got[0].path.ends_with("/bottom")) << got[0].path;
}

TEST_F(IntakeTest, AFolderIsWalkedOncePerIntakeAndAgainByTheNext) {
    std::string relative = "deep";
    for (int level = 0; level < 200; ++level) {
        relative += "/d";
    }
    const std::string bottom = dir.write(relative + "/file", "");
    const std::string beside = dir.write("beside", "");
    // Within one intake the second way into the tree adds nothing; a file handed in twice
    // still counts twice.
    tallwick.processFiles({dir / "deep", dir / "deep", beside, beside});
    EXPECT_EQ(takePending(), plain({bottom, beside, beside}));
    // The next intake walks it again: the walk left no folder behind as entered.
    tallwick.processFiles({dir / "deep"});
    EXPECT_EQ(takePending(), plain({bottom}));
}

TEST_F(IntakeTest, AFolderThatCannotBeListedIsUnreadableWithTheReason) {
    const std::string file = dir.write("locked/file", "");
    dir.write("after", "");
    ASSERT_EQ(::chmod((dir / "locked").c_str(), 0), 0);
    ASSERT_TRUE(runWithoutPermissionOverride([this] {
        tallwick.processFiles({dir / "locked", dir / "after"});
    }));
    EXPECT_EQ(takePending(), plain({dir / "after"}));
    ASSERT_EQ(tallwick.records.size(), 1U);
    const TWFileEntry& record = *tallwick.records[0];
    EXPECT_EQ(record.filepath(), dir / "locked");
    EXPECT_EQ(record.result(), "Unreadable");
    EXPECT_EQ(record.reason(), "Permission denied");
}

TEST_F(IntakeTest, AFailureWhileTakingInAPathBecomesItsRecordAndIntakeGoesOn) {
    // Memory running out as the list's first error record is shown.
    bool thrown = false;
    window.tableView_fileList.onRowsInserted = [&thrown] {
        if (!thrown) {
            thrown = true;
            throw std::bad_alloc();
        }
    };
    const std::string list = dir.write("list.sfv", "absent 12345678\nabsent2 12345678\n");
    const std::string after = dir.write("after", "");
    tallwick.processFiles({list, after});
    EXPECT_TRUE(thrown);
    EXPECT_EQ(takePending(), plain({after}));
    ASSERT_EQ(tallwick.records.size(), 2U);
    EXPECT_EQ(tallwick.records[0]->filepath(), dir / "absent");  // appended before the throw
    const TWFileEntry& failed = *tallwick.records[1];
    EXPECT_EQ(failed.filepath(), list);
    EXPECT_EQ(failed.status(), images::error());
    EXPECT_EQ(failed.result(), "Unreadable");
    EXPECT_EQ(failed.reason(), "Cannot allocate memory");

    // The same for a list read on its own.
    thrown = false;
    tallwick.parseSFVFile(list);
    EXPECT_TRUE(thrown);
    ASSERT_EQ(tallwick.records.size(), 4U);
    EXPECT_EQ(tallwick.records[3]->result(), "Unreadable");
}

TEST_F(IntakeTest, NamesThatAreNotUtf8KeepTheirExactBytes) {
    const std::string odd = "caf\xE9 \xFF\xFE.bin";  // Latin-1 and stray bytes
    const std::string inside = dir.write("walk/" + odd, "x");
    const std::string listed = dir.write("list/" + odd, "x");
    dir.write("list/odd.sfv", odd + " 12345678\n");

    tallwick.processFiles({dir / "walk", inside, dir / "list/odd.sfv"});
    EXPECT_EQ(takePending(),
              (std::vector<Pending>{{inside, ""}, {inside, ""}, {listed, "12345678"}}));
}

}  // namespace
