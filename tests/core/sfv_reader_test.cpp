// The checksum-list reader over real list files and the files they name.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/path_text.h"

#include <algorithm>
#include <string>
#include <vector>

#include "controller/tallwick.h"
#include "recording_window.h"
#include "temp_dir.h"
#include "without_permission_override.h"

namespace {

using namespace std::string_literals;

// One entry as the reader left it; `name` is the path relative to the list's folder.
struct Entry {
    // The file name of the status image, such as "error.png", not a word for the state.
    std::string status;
    std::string name;
    std::string expected;
    std::string result;
    // Compares the four strings in full, including bytes after an embedded NUL; EXPECT_EQ on the
    // vectors relies on it.
    bool operator==(const Entry&) const = default;
};

// A missing listed file's record shows the list's checksum in upper case, as every record
// does; the tables give it as the list wrote it.
std::vector<Entry> asRecorded(std::vector<Entry> records) {
    for (Entry& record : records) {
        // "abcdef01" becomes "ABCDEF01". The text for an unrecognized checksum is left out because
        // it is a message, not hexadecimal, and would no longer match in capitals.
        if (record.result == "Missing" && record.expected != "Unknown (not recognized)") {
            record.expected = uppercaseString(record.expected);
        }
    }
    return records;
}

// Lets GoogleTest print entries as text when a comparison fails. It has to be in the namespace of
// Entry, where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const Entry& e) {
    return out << "{" << e.status << ", \"" << e.name << "\", \"" << e.expected << "\", \""
               << e.result << "\"}";
}

// A queued entry carries this image until it has been computed, so the tables use it for the
// entries expected in the queue.
const char* const pending = "button_cancel.png";
const char* const error = "error.png";
const char* const unknown = "Unknown (not recognized)";

struct Reading {
    std::vector<Entry> enqueued;  // in the order they were enqueued
    std::vector<Entry> records;
    // Counts the table's reloadData calls made while the list was read, not those made during
    // launch.
    std::size_t tableReloads = 0;
};

// A controller started without its worker, over recording outlets.
struct Launched {
    // The order matters twice: tallwick is built from the two members above it, and the tests
    // unpack this struct with structured bindings, which go by position.
    RecordingWindow window;
    InlineMainThread mainThread;
    TWTallwick tallwick{window.outlets(), mainThread};
    // With no worker running, nothing drains pendingFiles, so a test can inspect what the reader
    // queued.
    Launched() { tallwick.applicationWillFinishLaunching({.startWorker = false}); }
};

// Reads `list` (written as "list.sfv" into `dir`) with a fresh controller.
Reading readList(const TempDir& dir, const std::string& list) {
    Launched launched;
    auto& [window, mainThread, tallwick] = launched;
    // Drops the lines logged during launch, so that the reloads counted below come from reading
    // the list alone.
    window.log.calls.clear();
    tallwick.parseSFVFile(dir.write("list.sfv", list));

    const std::string prefix = dir.path() + "/";
    // Cuts the folder off the path so that the tables can use short names. A path outside the
    // folder fails the check with its full text, and the test goes on.
    auto entryOf = [&prefix](const TWFileEntry& e) {
        std::string name = e.filepath();
        EXPECT_TRUE(name.starts_with(prefix)) << name;
        name.erase(0, prefix.size());
        return Entry{std::string(e.status().name()), name, e.expected(), e.result()};
    };
    Reading reading;
    while (FileEntryRef entry = tallwick.pendingFiles->dequeue()) {
        // The queue hands out its newest entry first, so inserting at the front restores the order
        // of the list: after queuing A and B, B comes out first, then A is put before it. The loop
        // relies on dequeue() giving a null reference once the queue is empty.
        reading.enqueued.insert(reading.enqueued.begin(), entryOf(*entry));
    }
    for (const FileEntryRef& record : tallwick.records) {
        reading.records.push_back(entryOf(*record));
    }
    reading.tableReloads = window.log.startingWith("tableView_fileList.reloadData").size();
    return reading;
}

TEST(SfvReader, EntryLinesBecomePendingEntriesOrErrorRecords) {
    TempDir dir;
    // These files exist for all cases below, so their lines can be queued. Names never created,
    // such as absent.bin, are the ones expected to end as "Missing".
    for (const char* name : {"file.bin", "my file.bin", "tab\tname", ".hidden", "other.sfv",
                             "sub/inner.bin", "caf\xE9\xFF.bin"}) {
        dir.write(name, "content");
    }
    dir.mkdir("folder");
    // A list without a single entry line gives one record that names the list itself and has no
    // checksum.
    const Entry noEntries{error, "list.sfv", "", "Unreadable"};
    // No file is hashed in this test, so these values need not fit any content; what counts is
    // their length, 32 and 40, and that they are hexadecimal.
    const std::string md5Lower = "d41d8cd98f00b204e9800998ecf8427e";
    const std::string sha1 = "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709";

    // A line has three outcomes. An existing file with a recognized checksum is queued with an
    // empty result. An existing file with an unrecognized one becomes an error record, also with
    // an empty result. A file that cannot be found becomes an error record with "Missing",
    // whatever its checksum.
    struct Case {
        const char* what;
        // A std::string because some lists hold NUL bytes. Their literals carry the s suffix,
        // which keeps the full length; converted from a plain literal, the text would stop at the
        // first NUL.
        std::string list;
        std::vector<Entry> enqueued;
        std::vector<Entry> records;
    };
    // Lines end at a line feed, lose the white space around them and are split at their last
    // blank. "file.bin ABCDEF01 ok" therefore gives the name "file.bin ABCDEF01" and the checksum
    // "ok". With two blanks, "file.bin  12345678" leaves "file.bin " as the name, and the file is
    // found without that blank. Some literals are broken in two because a hex escape swallows the
    // hex digits that follow it. The field that starts with \xC3\xA9 has 8 characters but 9 bytes,
    // and one of them is no hex digit.
    const Case cases[] = {
        {"line feeds, a comment and an empty line",
         "; made by hand\n\nfile.bin ABCDEF01\nabsent.bin abcdef01\n",
         {{pending, "file.bin", "ABCDEF01", ""}},
         {{error, "absent.bin", "abcdef01", "Missing"}}},
        {"CR LF reads as LF",
         "; made by hand\r\n\r\nfile.bin ABCDEF01\r\nabsent.bin abcdef01\r\n",
         {{pending, "file.bin", "ABCDEF01", ""}},
         {{error, "absent.bin", "abcdef01", "Missing"}}},
        {"CR alone is no line end: one piece, split at its last blank",
         "file.bin ABCDEF01\rother.bin 12345678\r",
         {},
         {{error, "file.bin ABCDEF01\rother.bin", "12345678", "Missing"}}},
        {"CR alone after a comment: all comment", "; head\rfile.bin ABCDEF01\r", {}, {noEntries}},
        {"white space before a comment, lines of white space only",
         " \t; spaced comment 12345678\n\t \v\f \n\xC2\xA0; after a no-break space\n",
         {},
         {noEntries}},
        {"white space around an entry line is dropped",
         "  \tfile.bin 12345678 \t\r\n\xE3\x80\x80my file.bin 1234567\xE2\x80\xA8\xC2\x85\n",
         {{pending, "file.bin", "12345678", ""}},
         {{error, "my file.bin", unknown, ""}}},
        {"blanks inside a name",
         "my file.bin 12345678",
         {{pending, "my file.bin", "12345678", ""}},
         {}},
        {"two blanks leave one at the end of the name, looked for without it when missing",
         "file.bin  12345678\nabsent.bin  12345678",
         {{pending, "file.bin", "12345678", ""}},
         {{error, "absent.bin ", "12345678", "Missing"}}},
        {"text after the checksum takes its place",
         "file.bin ABCDEF01 ok",
         {},
         {{error, "file.bin ABCDEF01", unknown, "Missing"}}},
        {"a tab belongs to its field",
         "tab\tname 12345678\nfile.bin 1234\t5678\n",
         {{pending, "tab\tname", "12345678", ""}},
         {{error, "file.bin", unknown, ""}}},
        {"a line without a blank: a name without checksum, and reading goes on",
         "file.bin\t12345678\nfile.bin\nfile.bin 12345678",
         {{pending, "file.bin", "12345678", ""}},
         {{error, "file.bin\t12345678", unknown, "Missing"}, {error, "file.bin", unknown, ""}}},
        {"lower case is kept as written",
         "file.bin " + md5Lower + "\nabsent.bin " + md5Lower + "\n",
         {{pending, "file.bin", md5Lower, ""}},
         {{error, "absent.bin", md5Lower, "Missing"}}},
        {"8, 32, 40, 64 and 128 characters are recognized, other lengths not",
         "file.bin " + sha1 + "\nfile.bin 1234567\nfile.bin 123456789\nfile.bin " +
             std::string(64, 'a') + "\nfile.bin " + std::string(128, 'B') + "\nfile.bin " +
             std::string(63, 'a') + "\nfile.bin " + std::string(127, 'a') + "\n",
         {{pending, "file.bin", sha1, ""},
          {pending, "file.bin", std::string(64, 'a'), ""},
          {pending, "file.bin", std::string(128, 'B'), ""}},
         {{error, "file.bin", unknown, ""},
          {error, "file.bin", unknown, ""},
          {error, "file.bin", unknown, ""},
          {error, "file.bin", unknown, ""}}},
        {"a field of a recognized length that is not hexadecimal is not recognized",
         "file.bin xDEAA107\nfile.bin "s + std::string(8, '\0') +
             "\nabsent.bin ZZZZZZZZ\nfile.bin \xC3\xA9"
             "2345678\nfile.bin " +
             std::string(31, 'a') + "g\n",
         {},
         {{error, "file.bin", unknown, ""},
          {error, "file.bin", unknown, ""},
          {error, "absent.bin", unknown, "Missing"},
          {error, "file.bin", unknown, ""},
          {error, "file.bin", unknown, ""}}},
        {"a NUL byte in a name names no file: not the one before it, nor its folder",
         "file.bin\0.bak 12345678\nsub\0/inner.bin 12345678\n"s,
         {},
         {{error, "file.bin\0.bak"s, "12345678", "Missing"},
          {error, "sub\0/inner.bin"s, "12345678", "Missing"}}},
        {"folders count as existing; names may reach into sub-folders",
         "folder 12345678\nsub/inner.bin 12345678\nsub 123\n",
         {{pending, "folder", "12345678", ""}, {pending, "sub/inner.bin", "12345678", ""}},
         {{error, "sub", unknown, ""}}},
        {"hidden and list names are ordinary names here",
         ".hidden 12345678\nother.sfv 12345678\n",
         {{pending, ".hidden", "12345678", ""}, {pending, "other.sfv", "12345678", ""}},
         {}},
        {"a file listed twice",
         "file.bin 12345678\nfile.bin 12345678\n",
         {{pending, "file.bin", "12345678", ""}, {pending, "file.bin", "12345678", ""}},
         {}},
        {"names that are not UTF-8 are kept byte for byte",
         "caf\xE9\xFF.bin 12345678\n",
         {{pending, "caf\xE9\xFF.bin", "12345678", ""}},
         {}},
        {"a byte-order mark before a comment",
         "\xEF\xBB\xBF; head\nfile.bin 12345678",
         {{pending, "file.bin", "12345678", ""}},
         {}},
        {"a byte-order mark before an entry",
         "\xEF\xBB\xBF"
         "file.bin 12345678",
         {{pending, "file.bin", "12345678", ""}},
         {}},
        // A list that yields no entry is an error of its own.
        {"the header that Save writes",
         "; Created using Tallwick v1.0 on Mac OS X",
         {},
         {noEntries}},
        {"an empty list", "", {}, {noEntries}},
        {"only white space", "\n\r\n \n", {}, {noEntries}},
    };
    for (const Case& c : cases) {
        // Adds the case's description to a failure message, since the cases share the same checks.
        SCOPED_TRACE(c.what);
        // Each case overwrites list.sfv in the shared folder and gets a fresh controller, so no
        // records or queue entries carry over from the case before.
        const Reading reading = readList(dir, c.list);
        EXPECT_EQ(reading.enqueued, c.enqueued);
        EXPECT_EQ(reading.records, asRecorded(c.records));
        // The window is refreshed once for each error record and never otherwise.
        EXPECT_EQ(reading.tableReloads, c.records.size());
    }
}

TEST(SfvReader, EachErrorRecordIsShownAndCountedAtOnce) {
    TempDir dir;
    dir.write("here.bin", "x");
    Launched launched;
    auto& [window, mainThread, tallwick] = launched;
    window.log.calls.clear();
    // The first line names a missing file and the third has an unrecognized checksum, so these two
    // become records 0 and 1. The line between them is queued and must not touch the table.
    tallwick.parseSFVFile(dir.write("l.sfv", "a 12345678\nhere.bin 12345678\nhere.bin x\n"));

    // The shortened prefix matches rowsInserted but not reloadData. The numbers in such a line are
    // the first row and the row count, so "1 1" is one row added at index 1.
    const std::vector<std::string> inserts = window.log.startingWith("tableView_fileList.row");
    EXPECT_EQ(inserts, (std::vector<std::string>{"tableView_fileList.rowsInserted 0 1",
                                                 "tableView_fileList.rowsInserted 1 1"}));
    EXPECT_EQ(window.log.startingWith("textField_fileCount"),
              (std::vector<std::string>{"textField_fileCount.setIntValue 1",
                                        "textField_fileCount.setIntValue 2"}));
    EXPECT_EQ(window.textField_errorCount.stringValue(), "2");
    // Each append is followed by its own refresh.
    const auto& calls = window.log.calls;
    // Marks the place in the log where the second record was inserted. The file count of 1 must
    // come before it, which shows that the first record was displayed at once and not together
    // with the second at the end.
    const auto second = std::find(calls.begin(), calls.end(), inserts[1]);
    ASSERT_NE(second, calls.end());
    // find() returns the end of the range it searched when nothing matches, so here `second` means
    // not found.
    EXPECT_NE(std::find(calls.begin(), second, "textField_fileCount.setIntValue 1"), second);
    EXPECT_EQ(tallwick.pendingFiles->count(), 1U);
}

TEST(SfvReader, AListThatCannotBeReadGivesOneErrorRecordForItselfWithTheReason) {
    TempDir dir;
    struct Case {
        std::string list;
        std::string reason;
    };
    std::vector<Case> cases;
    const std::string fifo = dir / "pipe.sfv";
    // Opening a named pipe for reading normally blocks until something opens it for writing, and
    // nothing here does. A reader that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    cases.push_back({fifo, "Is a named pipe"});
    // Its size is all it has: no real list comes near, and reserving it would end the program.
    const std::string sparse = dir / "movie.SFV";
    // Sets the size to 40 GiB without writing data, so the file takes hardly any space where the
    // file system supports holes. The shift is done in off_t because 40 << 30 does not fit in a
    // 32-bit int. The upper-case extension must be taken for a list as well.
    ASSERT_EQ(::truncate(dir.write("movie.SFV", "").c_str(), off_t{40} << 30), 0);
    cases.push_back({sparse, "Too large to be a checksum list"});
    const std::string locked = dir.write("locked.sfv", "file.bin 12345678\n");
    // Mode 0 denies reading even to the owner, but a superuser may ignore it. That is why the call
    // below goes through runWithoutPermissionOverride().
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    cases.push_back({locked, "Permission denied"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        Launched launched;
        auto& [window, mainThread, tallwick] = launched;
        // Returns at once: a FIFO is never waited on.
        ASSERT_TRUE(runWithoutPermissionOverride([&] { tallwick.processFiles({c.list}); }));
        // ASSERT, not EXPECT, because the next line indexes the record and must not run when there
        // is none.
        ASSERT_EQ(tallwick.records.size(), 1U);
        const TWFileEntry& record = *tallwick.records[0];
        EXPECT_EQ(record.status(), images::error());
        // The record names the list itself, not a file listed in it.
        EXPECT_EQ(record.filepath(), c.list);
        EXPECT_EQ(record.expected(), "");
        EXPECT_EQ(record.result(), "Unreadable");
        EXPECT_EQ(record.reason(), c.reason);
        EXPECT_EQ(window.textField_errorCount.stringValue(), "1");
        // locked.sfv does hold a well-formed line for file.bin, but a list that cannot be read
        // must queue nothing.
        EXPECT_EQ(tallwick.pendingFiles->count(), 0U);
    }
}

TEST(SfvReader, MissingFilesSayWhyAndOtherRecordsGiveNoReason) {
    TempDir dir;
    dir.write("file.bin", "x");
    Launched launched;
    auto& [window, mainThread, tallwick] = launched;
    // Four lines, one for each row of the table below. The s suffix applies to the joined literal
    // as a whole, so the NUL in the third line does not cut off the rest.
    tallwick.parseSFVFile(dir.write("l.sfv",
                                    "absent 12345678\nfile.bin/inner 12345678\n"
                                    "file.bin\0.bak 12345678\nfile.bin 123\n"s));
    struct Expected {
        std::string name;
        std::string result;
        std::string reason;
    };
    // In the order of the list, as records are compared by index. The second name fails
    // differently from the first because file.bin exists but is a regular file, so nothing can lie
    // beneath it.
    const Expected expected[] = {
        {"absent", "Missing", "No such file or directory"},
        {"file.bin/inner", "Missing", "Not a directory"},
        {"file.bin\0.bak"s, "Missing", "Name holds a NUL byte"},
        {"file.bin", "", ""},  // there, its checksum not recognized: nothing failed to be read
    };
    // Stops here on a wrong count, since the loop would otherwise index past the end of the
    // records.
    ASSERT_EQ(tallwick.records.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(tallwick.records[i]->filepath(), dir / expected[i].name);
        EXPECT_EQ(tallwick.records[i]->result(), expected[i].result);
        EXPECT_EQ(tallwick.records[i]->reason(), expected[i].reason);
    }
}

TEST(SfvReader, ListedNamesAreLookedForBesideTheListAndAbsoluteOnesWhereTheyPoint) {
    TempDir dir;
    // A file.bin exists both beside the list and at the top of the folder. Looking in the wrong
    // one would still find a file, so the test compares full paths instead of relying on
    // "Missing".
    const std::string here = dir.write("sets/one/file.bin", "x");
    const std::string top = dir.write("file.bin", "x");
    Launched launched;
    auto& [window, mainThread, tallwick] = launched;
    // The first line is relative and must resolve to the file beside the list; the second gives
    // the absolute path of the other file and must be used unchanged.
    tallwick.parseSFVFile(dir.write("sets/one/l.sfv", "file.bin 12345678\n" + top + " 12345678\n"));
    // Must stop the test on a wrong count, because the results of the two dequeue() calls below
    // are dereferenced unchecked.
    ASSERT_EQ(tallwick.pendingFiles->count(), 2U);
    // The queue hands out its newest entry first.
    EXPECT_EQ(tallwick.pendingFiles->dequeue()->filepath(), top);
    EXPECT_EQ(tallwick.pendingFiles->dequeue()->filepath(), here);
    EXPECT_TRUE(tallwick.records.empty());
}

}  // namespace
