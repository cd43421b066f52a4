// The checksum-list writer: the exact text, the names it writes, the atomic save, and reading
// a saved list back.
#include "intake/sfv_writer.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "controller/tallwick.h"
#include "intake/list_spaces.h"
#include "platform/file_system.h"
#include "recording_window.h"
#include "temp_dir.h"

namespace {

using namespace std::string_literals;

// The status defaults to ok even for a record whose result is "Missing". The cases below still
// expect such a record to be left out, so the writer must go by the result text and not by the
// status image.
FileEntryRef record(const std::string& path, const std::string& expected, const std::string& result,
                    ImageName status = images::ok()) {
    return TWFileEntry::make(status, path, expected, result);
}

// Keeps the order given, which matters because the expected texts below list their lines in record
// order.
RecordList listOf(const std::vector<FileEntryRef>& records) {
    RecordList list;
    for (const FileEntryRef& r : records) {
        list.append(r);
    }
    return list;
}

// 32 and 40 hexadecimal digits. A record made here names no algorithm, so a checksum's own form
// has to tell which one it belongs to.
const std::string md5 = "D41D8CD98F00B204E9800998ECF8427E";
const std::string sha1 = "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709";

TEST(SfvWriter, TextHoldsTheHeaderAndOneLinePerComputedChecksum) {
    struct Case {
        const char* what;
        std::vector<FileEntryRef> records;
        std::string version;
        std::string text;
        // Counts only names that could not be written. A record without a computed checksum is
        // dropped uncounted: the first case has eight records and five lines, yet expects 0 here.
        std::size_t leftOut;
    };
    // Each line carries the result and never the expected value, so failed.bin, listed as 00000000
    // and computed as 12345678, is written with 12345678. Line feeds stand between lines and not
    // after the last. "trail " shows two blanks, its own and the separator. \xC2\xA1 gets no "./"
    // although it shares its first byte with the no-break space: the whole character decides.
    // "/a/gone\n" is not counted as a bad name, because its result "Missing" already keeps it out.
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
         "; Created using Tallwick v1.2.0 on Mac OS X\none.bin ABCDEF01\n../b/two words.bin " +
             md5 + "\n../c/failed.bin 12345678\n../d/one.bin " + sha1 + "\n../e/missing missing",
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
         "; Created using Tallwick v on Mac OS X\n../f ABCDEF01",
         0},
        {"names that cannot stand on one line, or hold a NUL byte, are left out and counted",
         {record("/a/line\nfeed", "", "ABCDEF01"), record("/a/ok", "", "ABCDEF01"),
          record("/a/carriage\rreturn", "", "ABCDEF01"), record("/a/gone\n", "", "Missing"),
          record(std::string("/a/nul\0.bak", 10), "", "ABCDEF01"),
          record("/a/sub\nfolder/x", "", "ABCDEF01")},
         "1",
         "; Created using Tallwick v1 on Mac OS X\nok ABCDEF01",
         4},
        {"files below the list's folder by their path from it, others by a way up to them",
         {record("/a/sub/deeper/x.bin", "", "ABCDEF01"), record("/a/sub/", "", "ABCDEF01"),
          record("/ab/x", "", "ABCDEF01"), record("/x", "", "ABCDEF01"),
          record("/a//sub/./y", "", "ABCDEF01"), record("/a/sub/../z", "", "ABCDEF01"),
          record("/a", "", "ABCDEF01")},
         "1",
         "; Created using Tallwick v1 on Mac OS X\nsub/deeper/x.bin ABCDEF01\nsub ABCDEF01"
         "\n../ab/x ABCDEF01\n../x ABCDEF01\nsub/y ABCDEF01\nsub/../z ABCDEF01\n. ABCDEF01",
         0},
        {"a name the reader would take for a comment or trim begins with ./",
         {record("/a/;semi", "", "ABCDEF01"), record("/a/ lead", "", "ABCDEF01"),
          record("/a/\tlead", "", "ABCDEF01"), record("/a/\vlead", "", "ABCDEF01"),
          record("/a/\xC2\xA0nbsp", "", "ABCDEF01"), record("/a/\xE3\x80\x80ideo", "", "ABCDEF01"),
          record("/a/\xE2\x80\xA8sep", "", "ABCDEF01"), record("/a/ ;/x", "", "ABCDEF01"),
          record("/a/trail ", "", "ABCDEF01"), record("/a/mid;dle", "", "ABCDEF01"),
          record("/a/\xC2\xA1", "", "ABCDEF01")},
         "1",
         "; Created using Tallwick v1 on Mac OS X\n./;semi ABCDEF01\n./ lead ABCDEF01"
         "\n./\tlead ABCDEF01\n./\vlead ABCDEF01\n./\xC2\xA0nbsp ABCDEF01"
         "\n./\xE3\x80\x80ideo ABCDEF01\n./\xE2\x80\xA8sep ABCDEF01\n./ ;/x ABCDEF01"
         "\ntrail  ABCDEF01\nmid;dle ABCDEF01\n\xC2\xA1 ABCDEF01",
         0},
        {"names are written byte for byte",
         {record("/a/caf\xE9\xFF.bin", "", "ABCDEF01"), record("/a/dir/", "", "ABCDEF01")},
         "1",
         "; Created using Tallwick v1 on Mac OS X\ncaf\xE9\xFF.bin ABCDEF01\ndir ABCDEF01",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list's path makes /a the folder that names are relative to, hence "one.bin" for
        // /a/one.bin and "../b/two words.bin" for a file in /b.
        const SfvText sfv = sfvTextOf(listOf(c.records), c.version, "/a/list.sfv");
        EXPECT_EQ(sfv.text, c.text);
        EXPECT_EQ(sfv.leftOutNames, c.leftOut);
    }
}

// Differs from the SFV text in several ways: the checksum comes first and in lower case, two
// blanks follow it, and every line ends in a line feed. A name holding a backslash, line feed or
// carriage return is escaped and its line starts with a backslash, so a name with a line feed can
// be kept here.
TEST(SfvWriter, CoreutilsListsHoldTheirAlgorithmsChecksumsWithNamesEscaped) {
    const std::string sha256(64, 'A');
    const std::string sha512(128, 'F');
    // Eleven records: seven with SHA-256 length, one each with CRC-32, MD5 and SHA-512 length, and
    // one missing. For the SHA-256 list that gives six lines, three of another algorithm, one
    // unusable name and the missing one, which no counter reports.
    const RecordList records =
        listOf({record("/a/one.bin", "", sha256), record("/a/two words", "", sha256),
                record("/a/back\\slash", "", sha256), record("/a/line\nfeed\rreturn", "", sha256),
                record("/a/sub/;semi", "", sha256), record("/a/ lead", "", sha256),
                record("/a/crc.bin", "", "ABCDEF01"), record("/a/md5.bin", "", md5),
                record("/a/long.bin", "", sha512), record("/a/gone", sha256, "Missing"),
                record("/a/nul\0name"s, "", sha256)});
    const std::string lower256(64, 'a');
    struct Case {
        SaveFormat format;
        std::string text;
        // The algorithm is judged before the name, so the record with the NUL byte counts here for
        // the other formats. SHA-512 therefore expects 9: seven SHA-256 records, the CRC-32 and
        // the MD5.
        std::size_t otherAlgorithm;
    };
    const Case cases[] = {
        {SaveFormat::sha256,
         lower256 + "  one.bin\n" + lower256 + "  two words\n\\" + lower256 +
             "  back\\\\slash\n\\" + lower256 + "  line\\nfeed\\rreturn\n" + lower256 +
             "  sub/;semi\n" + lower256 + "  ./ lead\n",
         3},
        {SaveFormat::sha512, std::string(128, 'f') + "  long.bin\n", 9},
        {SaveFormat::md5, "d41d8cd98f00b204e9800998ecf8427e  md5.bin\n", 9},
        {SaveFormat::sha1, "", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        const SfvText list = sfvTextOf(records, "1", "/a/list", c.format);
        EXPECT_EQ(list.text, c.text);
        EXPECT_EQ(list.leftOutOtherAlgorithm, c.otherAlgorithm);
        // The NUL name, when its algorithm is the list's.
        EXPECT_EQ(list.leftOutNames, c.format == SaveFormat::sha256 ? 1U : 0U);
    }
}

// A file read back from a list: which file it is (device and inode), and its checksum.
using FileAndChecksum = std::tuple<dev_t, ino_t, std::string>;

// stat follows symbolic links, so a file reached through a linked folder and through the real one
// gives the same device and inode. That lets lists be compared by file, however their paths are
// spelled. A failed stat fails the test but still returns a value.
FileAndChecksum identified(const std::string& path, const std::string& checksum) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return {info.st_dev, info.st_ino, checksum};
}

// Reads the list at `path` as a drop of it would; error records fail the test.
std::vector<FileAndChecksum> readBack(const std::string& path) {
    RecordingWindow window;
    InlineMainThread mainThread;
    TWTallwick tallwick(window.outlets(), mainThread);
    // Without a worker nothing takes entries off the queue, so what the list produced can be
    // collected below.
    tallwick.applicationWillFinishLaunching({.startWorker = false});
    tallwick.processFiles({path});
    for (const FileEntryRef& error : tallwick.records) {
        ADD_FAILURE() << "read back as " << error->result() << ": " << error->filepath();
    }
    std::vector<FileAndChecksum> files;
    // An empty queue gives a null entry, which ends the loop.
    while (FileEntryRef entry = tallwick.pendingFiles->dequeue()) {
        files.push_back(identified(entry->filepath(), entry->expected()));
    }
    // Puts the entries in an order that does not depend on the list or the queue; the caller sorts
    // its expected files the same way.
    std::sort(files.begin(), files.end());
    return files;
}

TEST(SfvWriter, ASavedListReadsBackAsTheSameFilesAndChecksums) {
    TempDir dir;
    const std::string real = dir.mkdir("real/lists");
    const std::string linked = dir / "linked";
    // The link's target is relative to the folder holding the link. The system follows the link
    // before it applies "..", so linked/../up.bin lies in real/ and not beside the link, and the
    // writer must not shorten that path as plain text.
    ASSERT_EQ(::symlink("real/lists", linked.c_str()), 0);
    // Names beside the list, below it, beside its folder and far from it; names the reader
    // would take for a comment or trim; some reached through the linked folder.
    std::vector<std::string> paths{
        real + "/plain.bin",      real + "/with blanks .bin", real + "/caf\xE9\xFF",
        real + "/tab\there",      real + "/.hidden",          real + "/;semicolon",
        real + "/ leading blank", real + "/\xC2\xA0no-break", real + "/trailing blank ",
        real + "/sub/deeper/x",   linked + "/sub/y",          linked + "/beside",
        dir / "real/beside.bin",  dir / "elsewhere/far.bin",  linked + "/../up.bin"};
    // Every character the reader trims, at the front of a name.
    for (const std::string_view space : listWideSpaces) {
        paths.push_back(real + "/" + std::string(space) + "wide");
    }
    // Line feed and carriage return are absent because an SFV list leaves such names out, which
    // would break the check for zero names left out.
    for (const char space : std::string_view(" \t\v\f")) {
        paths.push_back(real + "/" + space + "ascii");
    }
    // Handed out in turn by index modulo five. The last checks rely on this: plain.bin at index 0
    // gets ABCDEF01 and "beside" at index 11 gets md5, so inserting a path before them changes
    // what they must look for.
    const std::vector<std::string> checksums{"ABCDEF01", md5, sha1, "00000000", "FFFFFFFF"};
    std::vector<FileEntryRef> records;
    std::vector<FileAndChecksum> expected;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& checksum = checksums[i % checksums.size()];
        std::filesystem::create_directories(std::filesystem::path(paths[i]).parent_path());
        // The file must exist before identified() can stat it, and its folder before the stream
        // can open it.
        std::ofstream(paths[i]) << "x";
        records.push_back(record(paths[i], "", checksum));
        expected.push_back(identified(paths[i], checksum));
    }
    // Has no counterpart in `expected`, so a line written for it would make the read-back differ.
    records.push_back(record(real + "/gone.bin", "12345678", "Missing", images::error()));
    std::sort(expected.begin(), expected.end());

    // Saved through the link and straight into the folder, read back both ways.
    for (const std::string& folder : {linked, real}) {
        SCOPED_TRACE(folder);
        const SaveOutcome saved = saveSFVFile(listOf(records), "2.0", folder + "/saved.sfv");
        ASSERT_TRUE(saved.ok) << saved.error;
        EXPECT_EQ(saved.leftOutNames, 0U);
        EXPECT_EQ(readBack(linked + "/saved.sfv"), expected);
        EXPECT_EQ(readBack(real + "/saved.sfv"), expected);
    }
    // Files beside the list keep their bare names.
    const std::optional<std::string> text = contentsOfFile(real + "/saved.sfv");
    ASSERT_TRUE(text);
    // The leading line feed proves that no folder stands before the name. The trailing one is
    // there only because more lines follow, since the text does not end in one.
    EXPECT_NE(text->find("\nplain.bin ABCDEF01\n"), std::string::npos) << *text;
    EXPECT_NE(text->find("\nbeside " + md5 + "\n"), std::string::npos) << *text;
}

TEST(SfvWriter, AFailedSaveIsReportedAndLeavesTheEarlierFile) {
    TempDir dir;
    // The first name holds a line feed, so each save below must report one name left out, whether
    // it succeeds or fails.
    const RecordList records = listOf(
        {record(dir / "x\ny", "", "ABCDEF01"), record(dir / "long name.bin", "", "ABCDEF01")});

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
    // By default this signal ends the process when a write passes the size limit. Ignored, the
    // write fails with an error that the save can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Sixteen bytes lie between the 9 of the earlier list and the header line alone, so the new
    // text cannot fit. Only the soft limit is lowered, because an unprivileged process could not
    // raise the hard one again.
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const SaveOutcome cut = saveSFVFile(records, "1", earlier);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The limit is lifted first, so the default action never meets the small limit. Both are
    // restored before the checks, as they apply to the whole process, including anything the test
    // framework writes to a file.
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(cut.ok);
    EXPECT_FALSE(cut.error.empty());
    EXPECT_EQ(cut.leftOutNames, 1U);
    EXPECT_EQ(contentsOfFile(earlier), "; earlier");
    // The recorded files were never created, so the list must be the folder's only entry.
    EXPECT_EQ(directoryContentsAtPath(dir.path()), std::vector<std::string>{"list.sfv"});

    // The same records now save, which shows that the limit caused the failure, and the earlier
    // text is replaced whole.
    const SaveOutcome replaced = saveSFVFile(records, "1", earlier);
    EXPECT_TRUE(replaced.ok) << replaced.error;
    EXPECT_EQ(contentsOfFile(earlier),
              "; Created using Tallwick v1 on Mac OS X\nlong name.bin ABCDEF01");
}

}  // namespace
