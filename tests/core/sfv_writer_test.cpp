// The checksum-list writer: the exact text, the atomic save, and reading a saved list back.
#include "intake/sfv_writer.h"

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "controller/tallwick.h"
#include "platform/file_system.h"
#include "recording_window.h"
#include "temp_dir.h"

namespace {

FileEntryRef record(const std::string& path, const std::string& expected, const std::string& result,
                    ImageName status = images::ok()) {
    return TWFileEntry::make(status, path, expected, result);
}

RecordList listOf(const std::vector<FileEntryRef>& records) {
    RecordList list;
    for (const FileEntryRef& r : records) {
        list.append(r);
    }
    return list;
}

const std::string md5 = "D41D8CD98F00B204E9800998ECF8427E";
const std::string sha1 = "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709";

TEST(SfvWriter, TextHoldsTheHeaderAndOneLinePerComputedChecksum) {
    struct Case {
        const char* what;
        std::vector<FileEntryRef> records;
        std::string version;
        std::string text;
        std::size_t leftOut;
    };
    const Case cases[] = {
        {"mixed records, in list order",
         {record("/a/one.bin", "ABCDEF01", "ABCDEF01"),
          record("/a/gone.bin", "12345678", "Missing", images::error()),
          record("/a/odd.bin", "Unknown (not recognized)", "", images::error()),
          record("/a/locked.bin", "", "Unreadable", images::error()),
          record("/b/two words.bin", md5, md5),
          record("/c/failed.bin", "00000000", "12345678", images::mismatch()),
          record("/d/one.bin", "", sha1),
          record("/e/missing", "", "missing")},  // only the exact sentinels are left out
         "1.2.0",
         "; Created using Tallwick v1.2.0 on Mac OS X\none.bin ABCDEF01\ntwo words.bin " + md5 +
             "\nfailed.bin 12345678\none.bin " + sha1 + "\nmissing missing",
         0},
        {"nothing written: the header alone, without a line feed",
         {record("/a/gone", "12345678", "Missing"), record("/a/x", "", "")},
         "1.2.0",
         "; Created using Tallwick v1.2.0 on Mac OS X",
         0},
        {"no records", {}, "3", "; Created using Tallwick v3 on Mac OS X", 0},
        {"no version",
         {record("/f", "", "ABCDEF01")},
         "",
         "; Created using Tallwick v on Mac OS X\nf ABCDEF01",
         0},
        {"names that cannot stand on one line are left out and counted",
         {record("/a/line\nfeed", "", "ABCDEF01"), record("/a/ok", "", "ABCDEF01"),
          record("/a/carriage\rreturn", "", "ABCDEF01"), record("/a/gone\n", "", "Missing")},
         "1",
         "; Created using Tallwick v1 on Mac OS X\nok ABCDEF01",
         2},
        {"names are written byte for byte",
         {record("/a/caf\xE9\xFF.bin", "", "ABCDEF01"), record("/a/dir/", "", "ABCDEF01")},
         "1",
         "; Created using Tallwick v1 on Mac OS X\ncaf\xE9\xFF.bin ABCDEF01\ndir ABCDEF01",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SfvText sfv = sfvTextOf(listOf(c.records), c.version);
        EXPECT_EQ(sfv.text, c.text);
        EXPECT_EQ(sfv.leftOutNames, c.leftOut);
    }
}

TEST(SfvWriter, ASavedListReadsBackAsTheSameNamesAndChecksums) {
    TempDir dir;
    const std::vector<std::string> names{"plain.bin", "with blanks .bin", "caf\xE9\xFF",
                                         "tab\there", ".hidden"};
    const std::vector<std::string> checksums{"ABCDEF01", md5, sha1, "00000000", "FFFFFFFF"};
    std::vector<FileEntryRef> records;
    for (std::size_t i = 0; i < names.size(); ++i) {
        records.push_back(record(dir.write(names[i], "x"), "", checksums[i]));
    }
    records.push_back(record(dir.write("elsewhere/far.bin", "x"), "", "12345678"));
    records.push_back(record(dir / "gone.bin", "12345678", "Missing", images::error()));

    const std::string list = dir / "saved.sfv";
    const SaveOutcome saved = saveSFVFile(listOf(records), "2.0", list);
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(saved.leftOutNames, 0U);

    RecordingWindow window;
    InlineMainThread mainThread;
    TWTallwick tallwick(window.outlets(), mainThread);
    tallwick.applicationWillFinishLaunching({.startWorker = false});
    tallwick.processFiles({list});
    std::vector<std::pair<std::string, std::string>> readBack;
    while (FileEntryRef entry = tallwick.pendingFiles->dequeue()) {
        readBack.insert(readBack.begin(), {entry->filepath(), entry->expected()});
    }
    std::vector<std::pair<std::string, std::string>> expected;
    for (std::size_t i = 0; i < names.size(); ++i) {
        expected.emplace_back(dir / names[i], checksums[i]);
    }
    EXPECT_EQ(readBack, expected);
    // Only names are saved: a file from another folder is looked for beside the list.
    ASSERT_EQ(tallwick.records.size(), 1U);
    EXPECT_EQ(tallwick.records[0]->filepath(), dir / "far.bin");
    EXPECT_EQ(tallwick.records[0]->result(), "Missing");
}

TEST(SfvWriter, AFailedSaveIsReportedAndLeavesTheEarlierFile) {
    TempDir dir;
    const RecordList records =
        listOf({record("/a/x\ny", "", "ABCDEF01"), record("/a/long name.bin", "", "ABCDEF01")});

    const SaveOutcome noFolder = saveSFVFile(records, "1", dir / "missing/list.sfv");
    EXPECT_FALSE(noFolder.ok);
    EXPECT_FALSE(noFolder.error.empty());
    EXPECT_EQ(noFolder.leftOutNames, 1U);
    EXPECT_FALSE(fileExistsAtPath(dir / "missing"));

    // A write that fails midway (the file-size limit stands in for a full disk, and binds
    // root as well) leaves the earlier list as it was and no temporary file behind.
    const std::string earlier = dir.write("list.sfv", "; earlier");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const SaveOutcome cut = saveSFVFile(records, "1", earlier);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(cut.ok);
    EXPECT_FALSE(cut.error.empty());
    EXPECT_EQ(cut.leftOutNames, 1U);
    EXPECT_EQ(contentsOfFile(earlier), "; earlier");
    EXPECT_EQ(directoryContentsAtPath(dir.path()), std::vector<std::string>{"list.sfv"});

    const SaveOutcome replaced = saveSFVFile(records, "1", earlier);
    EXPECT_TRUE(replaced.ok) << replaced.error;
    EXPECT_EQ(contentsOfFile(earlier),
              "; Created using Tallwick v1 on Mac OS X\nlong name.bin ABCDEF01");
}

}  // namespace
