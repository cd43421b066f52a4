// The readers of coreutils, BSD-tag and SFV lists, fed through path intake so that the list's
// name chooses the reader, over real files; and the fallbacks for names made on Windows.
#include <gtest/gtest.h>

#include "platform/path_text.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "controller/tallwick.h"
#include "intake/list_format.h"
#include "intake/list_text.h"
#include "recording_window.h"
#include "temp_dir.h"

namespace {

using namespace std::string_literals;

// One record as the reader left it; `name` is the path relative to the list's folder. Only
// the list's own records (lines that are no entry) carry their reason here.
struct Entry {
    // The reason may be left out: a table row with four values expects an empty one, as rows about
    // listed files have.
    Entry(std::string status_, std::string name_, std::string expected_, std::string result_,
          std::string reason_ = {})
        : status(std::move(status_)),
          name(std::move(name_)),
          expected(std::move(expected_)),
          result(std::move(result_)),
          reason(std::move(reason_)) {}
    std::string status;
    std::string name;
    std::string expected;
    std::string result;
    std::string reason;
    bool operator==(const Entry&) const = default;
};

// A missing listed file's record shows the list's checksum in upper case, as every record
// does; the tables give it as the list wrote it.
std::vector<Entry> asRecorded(std::vector<Entry> records) {
    for (Entry& record : records) {
        // The text for an unrecognized checksum is passed over, since upper case would spoil it.
        // Pending entries don't come through here: the tables expect them in the list's own case,
        // such as 63 small c and one D, while the same checksum on a missing file's row must be
        // all capitals.
        if (record.result == "Missing" && record.expected != "Unknown (not recognized)") {
            record.expected = uppercaseString(record.expected);
        }
    }
    return records;
}

std::ostream& operator<<(std::ostream& out, const Entry& e) {
    return out << "{" << e.status << ", \"" << e.name << "\", \"" << e.expected << "\", \""
               << e.result << "\", \"" << e.reason << "\"}";
}

// Status names, compared as text. In the tables below a line is pending when its file exists and
// its checksum is recognized, and an error otherwise.
const char* const pending = "button_cancel.png";
const char* const error = "error.png";
const char* const unknown = "Unknown (not recognized)";

struct Reading {
    std::vector<Entry> enqueued;  // in the order they were enqueued
    std::vector<Entry> records;
};

// Writes `bytes` as `listName` in `dir` and takes that path in, as a drop would.
Reading readList(const TempDir& dir, const std::string& listName, const std::string& bytes) {
    RecordingWindow window;
    InlineMainThread mainThread;
    TWTallwick tallwick{window.outlets(), mainThread};
    // With no worker started, the entries stay on the queue until the loop below reads them.
    tallwick.applicationWillFinishLaunching({.startWorker = false});
    const std::string list = dir.write(listName, bytes);
    tallwick.processFiles({list});

    const std::string prefix = dir.path() + "/";
    auto entryOf = [&](const TWFileEntry& e) {
        // Cuts the folder off, so that sub/inner.bin inside it is compared by just that name. The
        // prefix is checked first, because erase removes that many characters whatever they are.
        std::string name = e.filepath();
        EXPECT_TRUE(name.starts_with(prefix)) << name;
        name.erase(0, prefix.size());
        return Entry{std::string(e.status().name()), name, e.expected(), e.result(),
                     e.filepath() == list ? e.reason() : ""};
    };
    Reading reading;
    // The queue hands out its newest entry first.
    while (FileEntryRef entry = tallwick.pendingFiles->dequeue()) {
        reading.enqueued.push_back(entryOf(*entry));
    }
    // Three queued lines come off as 3, 2, 1; this restores the list's order, which the records
    // have already.
    std::reverse(reading.enqueued.begin(), reading.enqueued.end());
    for (const FileEntryRef& record : tallwick.records) {
        reading.records.push_back(entryOf(*record));
    }
    return reading;
}

// `text` (ASCII and two-byte UTF-8 only) as UTF-16 with its byte-order mark.
std::string utf16(const std::string& text, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned unit = static_cast<unsigned char>(text[i]);
        // A byte from 0xC0 up leads a two-byte sequence, and its partner is consumed here too. For
        // C3 A9, (0xC3 & 0x1F) << 6 is 0xC0, and 0x29 from the second byte makes it 0xE9, written
        // as E9 00 in little endian and 00 E9 in big endian.
        if (unit >= 0xC0) {
            unit = ((unit & 0x1FU) << 6U) | (static_cast<unsigned char>(text[++i]) & 0x3FU);
        }
        const char high = static_cast<char>(unit >> 8U);
        const char low = static_cast<char>(unit & 0xFFU);
        out += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return out;
}

// The row for a line that can't be read stands under the list's own path. Line numbers start at 1
// and count blank and comment lines as well.
Entry noEntry(const std::string& list, int line) {
    return {error, list, unknown, "", "Line " + std::to_string(line) + " is not a checksum entry"};
}

TEST(ListReaders, EachFormatsLinesBecomeEntriesOrErrorRecords) {
    TempDir dir;
    // One folder serves all the cases, so these names decide between found and missing. A real
    // backslash, a line feed or a leading star is part of the name on disk and must be matched as
    // it stands.
    for (const char* name : {"file.bin", "my file.bin", "back\\slash", "line\nfeed",
                             "sub/inner.bin", "caf\xC3\xA9.bin", "*star", "(odd) = name"}) {
        dir.write(name, "content");
    }
    // One checksum for each length: 8 digits for CRC32, 32 for MD5, 40 for SHA1, 64 for SHA256 and
    // 128 for SHA512. They needn't match the files' content, as only the reading of lists is
    // tested.
    const std::string h8 = "ABCDEF01";
    const std::string h32(32, 'a');
    const std::string h40(40, 'B');
    const std::string h64 = std::string(63, 'c') + "D";
    const std::string h128(128, 'e');
    const std::string signedList =
        "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n# Fedora-style\nSHA256 (file.bin) = " +
        h64 +
        "\nnot an entry\n- -----dashed\n-----BEGIN PGP SIGNATURE-----\n\niQEzBAEBCAAd\n"
        "SHA256 (absent.bin) = " +
        h64 + "\n-----END PGP SIGNATURE-----\n";

    // In a coreutils line a blank and a mark, itself a blank or a star, follow the checksum, and
    // the rest is the name. Two blanks and "*star" therefore name "*star", while blank, star,
    // blank, "file.bin" names a file with a leading blank, which is missing. A backslash before
    // the checksum turns on escapes for backslash, line feed and carriage return; an unknown one
    // such as \t makes the line no entry.
    struct Case {
        const char* what;
        // Picks the reader but not the algorithm: LIST.Md5 takes checksums of 8, 32, 40 and 128
        // digits alike, since the length decides.
        std::string listName;
        // In a BSD line the tag must agree with the length: SHA256 with 32 digits, or an
        // unsupported tag such as BLAKE2b, gives an unrecognized checksum and an error row even
        // when the file is there. The name runs to the last closing bracket before the equals
        // sign, so "(a (b) = c) = " names "a (b) = c". Blanks may pad the tag, but "MD5(file.bin)"
        // with none is no entry.
        std::string list;
        std::vector<Entry> enqueued;
        // An absent file gives "Missing" whether or not its checksum was recognized. With the file
        // there and the checksum unrecognized, the result stays empty.
        std::vector<Entry> records;
    };
    // Windows readings are fallbacks for names that match no file as written. "back\slash" exists
    // and keeps its backslash, while "sub\inner.bin" is found as "sub/inner.bin", and trailing
    // blanks are dropped if that finds a file. When nothing is found the record keeps the written
    // name: of the three blanks after "sub\absent.bin" one is the separator and two remain. An
    // escaped name gets no second reading, so it is missing where the same name unescaped is
    // found.
    const Case cases[] = {
        {"coreutils lines: two blanks, the binary mark, a missing file",
         "SHA256SUMS",
         h64 + "  file.bin\n" + h64 + " *my file.bin\n" + h64 + "  absent.bin\n",
         {{pending, "file.bin", h64, ""}, {pending, "my file.bin", h64, ""}},
         {{error, "absent.bin", h64, "Missing"}}},
        {"a name beginning with a star or blank keeps it after the mark",
         "list.sha256",
         h64 + "  *star\n" + h64 + " * file.bin\n",
         {{pending, "*star", h64, ""}},
         {{error, " file.bin", h64, "Missing"}}},
        {"every length in every extension's list, any case",
         "LIST.Md5",
         h8 + "  file.bin\n" + h32 + "  file.bin\n" + h40 + "  file.bin\n" + h128 + "  file.bin\n",
         {{pending, "file.bin", h8, ""},
          {pending, "file.bin", h32, ""},
          {pending, "file.bin", h40, ""},
          {pending, "file.bin", h128, ""}},
         {}},
        {"escaped names",
         "MD5SUMS",
         "\\" + h32 + "  back\\\\slash\n\\" + h32 + "  line\\nfeed\n\\" + h32 + " *no\\rthere\n",
         {{pending, "back\\slash", h32, ""}, {pending, "line\nfeed", h32, ""}},
         {{error, "no\rthere", h32, "Missing"}}},
        {"an escape that stands for nothing, and a backslash unescaped",
         "SHA1SUMS",
         "\\" + h40 + "  tab\\tname\n" + h40 + "  back\\slash\n",
         {{pending, "back\\slash", h40, ""}},
         {noEntry("SHA1SUMS", 1)}},
        {"comments, empty lines, CR LF and a byte-order mark",
         "SHA512SUMS",
         "\xEF\xBB\xBF# made by hand\r\n\r\n   \r\n  # indented\r\n" + h128 + "  file.bin\r\n",
         {{pending, "file.bin", h128, ""}},
         {}},
        {"BSD tags, the name in brackets, a missing file",
         "CHECKSUM",
         "SHA256 (file.bin) = " + h64 + "\nMD5 (my file.bin) = " + h32 +
             "\nSHA1 (sub/inner.bin) = " + h40 + "\nSHA512 (a (b) = c) = " + h128 +
             "\nCRC32 (absent.bin) = " + h8 + "\n",
         {{pending, "file.bin", h64, ""},
          {pending, "my file.bin", h32, ""},
          {pending, "sub/inner.bin", h40, ""}},
         {{error, "a (b) = c", h128, "Missing"}, {error, "absent.bin", h8, "Missing"}}},
        {"a tag and a length that disagree, a tag of no algorithm here",
         "release.CHECKSUM",
         "SHA256 (file.bin) = " + h32 + "\nSHA1 (absent.bin) = " + h64 +
             "\nBLAKE2b (file.bin) = " + h128 + "\nsha256 (file.bin) = " + h64 + "\n",
         {{pending, "file.bin", h64, ""}},
         {{error, "file.bin", unknown, ""},
          {error, "absent.bin", unknown, "Missing"},
          {error, "file.bin", unknown, ""}}},
        {"BSD tags padded with blanks to align the names, as rhash writes them",
         "padded.CHECKSUM",
         "MD5   (file.bin) = " + h32 + "\nSHA1  (my file.bin) = " + h40 +
             "\nCRC32 (sub/inner.bin) = " + h8 + "\nSHA256    (file.bin) = " + h64 +
             "\nSHA512 (absent.bin) = " + h128 + "\nMD5   (absent.bin) = " + h40 +
             "\nBLAKE2b  (file.bin) = " + h128 + "\nMD5(file.bin) = " + h32 + "\n",
         {{pending, "file.bin", h32, ""},
          {pending, "my file.bin", h40, ""},
          {pending, "sub/inner.bin", h8, ""},
          {pending, "file.bin", h64, ""}},
         {{error, "absent.bin", h128, "Missing"},
          {error, "absent.bin", unknown, "Missing"},
          {error, "file.bin", unknown, ""},
          noEntry("padded.CHECKSUM", 8)}},
        {"a coreutils name that looks like the rest of a BSD line stays a name",
         "odd.sha256",
         h64 + "  (odd) = name\n" + h64 + " *(odd) = name\n",
         {{pending, "(odd) = name", h64, ""}, {pending, "(odd) = name", h64, ""}},
         {}},
        {"an escaped BSD name",
         "x.sha1",
         "\\SHA1 (line\\nfeed) = " + h40 + "\n",
         {{pending, "line\nfeed", h40, ""}},
         {}},
        {"both forms mixed in one list",
         "x.sha256",
         h64 + "  file.bin\nSHA256 (my file.bin) = " + h64 + "\n",
         {{pending, "file.bin", h64, ""}, {pending, "my file.bin", h64, ""}},
         {}},
        {"a signed list: its entries, not the armour's",
         "Fedora-CHECKSUM",
         signedList,
         {{pending, "file.bin", h64, ""}},
         {noEntry("Fedora-CHECKSUM", 6), noEntry("Fedora-CHECKSUM", 7)}},
        {"a signed SFV list: its entries, not the armour's, with CR LF",
         "signed.sfv",
         "-----BEGIN PGP SIGNED MESSAGE-----\r\nHash: SHA256\r\n\r\n; made by hand\r\nfile.bin " +
             h8 + "\r\n- absent.bin " + h8 +
             "\r\n-----BEGIN PGP SIGNATURE-----\r\n\r\niQEzBAEBCAAd\r\nsub/inner.bin " + h8 +
             "\r\n=abcd\r\n-----END PGP SIGNATURE-----\r\n",
         {{pending, "file.bin", h8, ""}},
         {{error, "absent.bin", h8, "Missing"}}},
        {"non-hexadecimal checksums of an algorithm's length",
         "x.sha256",
         std::string(63, 'a') + "g  file.bin\n" + std::string(8, 'z') + "  absent.bin\n",
         {},
         {{error, "file.bin", unknown, ""}, {error, "absent.bin", unknown, "Missing"}}},
        {"lines that are no entry, and reading goes on",
         "x.md5",
         "hello world\n" + h32 + "\n" + h32 + "  \n" + h32 + " *\nMD5 () = " + h32 +
             "\nMD5 (file.bin) =\n" + h32 + "  file.bin\n",
         {{pending, "file.bin", h32, ""}},
         {noEntry("x.md5", 1), noEntry("x.md5", 2), noEntry("x.md5", 3), noEntry("x.md5", 4),
          noEntry("x.md5", 5), noEntry("x.md5", 6)}},
        {"UTF-16 little endian",
         "x.sha256",
         utf16(h64 + "  caf\xC3\xA9.bin\r\n", false),
         {{pending, "caf\xC3\xA9.bin", h64, ""}},
         {}},
        {"UTF-16 big endian",
         "x.sha256",
         utf16("SHA256 (caf\xC3\xA9.bin) = " + h64 + "\n", true),
         {{pending, "caf\xC3\xA9.bin", h64, ""}},
         {}},
        {"UTF-16 SFV",
         "x.sfv",
         utf16("; head\r\ncaf\xC3\xA9.bin " + h8 + "\r\n", false),
         {{pending, "caf\xC3\xA9.bin", h8, ""}},
         {}},
        {"Windows folders and aligned names in SFV",
         "win.sfv",
         "sub\\inner.bin " + h8 + "\nfile.bin     " + h8 + "\nsub\\inner.bin\t  " + h8 +
             "\nback\\slash " + h8 + "\nsub\\absent.bin   " + h8 + "\n",
         {{pending, "sub/inner.bin", h8, ""},
          {pending, "file.bin", h8, ""},
          {pending, "sub/inner.bin", h8, ""},
          {pending, "back\\slash", h8, ""}},
         {{error, "sub\\absent.bin  ", h8, "Missing"}}},
        {"an escaped name is read as written only: coreutils wrote its backslashes",
         "escaped.sha256",
         "\\" + h64 + "  sub\\\\inner.bin\n\\" + h64 +
             "  back\\\\slash  \n\\SHA256 (sub\\\\inner.bin) = " + h64 + "\n" + h64 +
             "  sub\\inner.bin\n",
         {{pending, "sub/inner.bin", h64, ""}},
         {{error, "sub\\inner.bin", h64, "Missing"},
          {error, "back\\slash  ", h64, "Missing"},
          {error, "sub\\inner.bin", h64, "Missing"}}},
        {"Windows folders and aligned names in coreutils and BSD lines",
         "win.sha256",
         h64 + " *sub\\inner.bin\n" + h64 + "  file.bin  \t\nSHA256 (sub\\inner.bin ) = " + h64 +
             "\n",
         {{pending, "sub/inner.bin", h64, ""},
          {pending, "file.bin", h64, ""},
          {pending, "sub/inner.bin", h64, ""}},
         {}},
        {"absolute names in SFV name the files themselves, Windows readings included",
         "abs.sfv",
         dir / "file.bin " + h8 + "\n" + dir / "sub\\inner.bin   " + h8 + "\n" +
             dir / "absent.bin " + h8 + "\n",
         {{pending, "file.bin", h8, ""}, {pending, "sub/inner.bin", h8, ""}},
         {{error, "absent.bin", h8, "Missing"}}},
        {"absolute names in coreutils and BSD lines",
         "abs.sha256",
         h64 + "  " + dir / "file.bin\n" + h64 + " *" + dir / "my file.bin\nSHA256 (" +
             dir / "sub/inner.bin) = " + h64 + "\n" + h64 + "  " + dir / "absent.bin\n",
         {{pending, "file.bin", h64, ""},
          {pending, "my file.bin", h64, ""},
          {pending, "sub/inner.bin", h64, ""}},
         {{error, "absent.bin", h64, "Missing"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each call sets up its own application, so no entry or record carries over between cases;
        // only the files in the folder stay.
        const Reading reading = readList(dir, c.listName, c.list);
        EXPECT_EQ(reading.enqueued, c.enqueued);
        EXPECT_EQ(reading.records, asRecorded(c.records));
    }
}

TEST(ListReaders, AListThatYieldsNoEntryGivesOneErrorRecordForItself) {
    TempDir dir;
    dir.write("file.bin", "content");
    const std::string h64(64, 'c');
    // This row is about the whole list: the expected checksum is empty and the result
    // "Unreadable", whereas a single bad line has the unrecognized text and an empty result.
    auto noEntries = [](const std::string& list) {
        return Entry{error, list, "", "Unreadable", "No checksum entries in this list"};
    };
    struct Case {
        const char* what;
        std::string listName;
        std::string list;
        std::vector<Entry> records;
    };
    // The list's own row comes only if no line was an entry, and it follows those for bad lines:
    // "hello", a blank line and "SHA256 (file.bin) =" give rows for 1 and 3, then the list's. A
    // missing file or an unrecognized checksum, like the three digits 123, still makes an entry
    // and keeps that row away. An entry found only inside a signature block does not count.
    const Case cases[] = {
        {"an empty SFV list", "empty.sfv", "", {noEntries("empty.sfv")}},
        {"an SFV list of comments and white space",
         "comments.sfv",
         "; Created using Tallwick\r\n\n  \t\n",
         {noEntries("comments.sfv")}},
        {"an empty coreutils list", "SHA256SUMS", "", {noEntries("SHA256SUMS")}},
        {"a byte-order mark and comments", "x.md5", "\xEF\xBB\xBF# only\n\n", {noEntries("x.md5")}},
        {"lines that are no entry keep their rows, and the list has its own",
         "CHECKSUM",
         "hello\n\nSHA256 (file.bin) =\n",
         {noEntry("CHECKSUM", 1), noEntry("CHECKSUM", 3), noEntries("CHECKSUM")}},
        {"a signed list that signs no entry",
         "signed.sha256",
         "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n-----BEGIN PGP SIGNATURE-----\n\n" +
             h64 + "  file.bin\n-----END PGP SIGNATURE-----\n",
         {noEntries("signed.sha256")}},
        {"an entry whose file is missing is still an entry",
         "x.sha256",
         h64 + "  absent.bin\n",
         {{error, "absent.bin", h64, "Missing"}}},
        {"an entry of no known checksum is still an entry",
         "x.sfv",
         "file.bin 123\n",
         {{error, "file.bin", unknown, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Reading reading = readList(dir, c.listName, c.list);
        EXPECT_TRUE(reading.enqueued.empty());
        EXPECT_EQ(reading.records, asRecorded(c.records));
    }
}

// A list far longer than the entries its reader looks up together: every line still ends as
// its own entry or record, in the list's order, whatever the mix of found, missing, unknown
// and broken lines on either side of each batch's edge.
TEST(ListReaders, ALongListKeepsItsOrderAcrossTheLookupsDoneTogether) {
    TempDir dir;
    // Found lines share these three files, picked by line % 3, while missing names carry their
    // line number, so a record out of place shows.
    const std::string names[] = {"a.bin", "b.bin", "c.bin"};
    for (const std::string& name : names) {
        dir.write(name, name);
    }
    struct Case {
        const char* listName;
        bool hasBrokenLines;  // only coreutils lists have lines that are no entry
    };
    for (const Case& c : {Case{"long.sfv", false}, Case{"long.md5", true}}) {
        SCOPED_TRACE(c.listName);
        const bool sfv = !c.hasBrokenLines;
        std::string bytes;
        Reading expected;
        for (int line = 1; line <= 40'000; ++line) {
            // In the SFV list each seventh line has five digits, a length that fits no algorithm.
            // The digest list has 32 digits in each of its entries, so its records come from
            // broken and missing lines alone.
            const std::string hex = !sfv            ? std::string(32, 'e')
                                    : line % 7 == 0 ? "12345"
                                                    : "0000ABCD";
            if (c.hasBrokenLines && line % 11 == 0) {
                bytes += "not an entry\n";
                expected.records.push_back(noEntry(c.listName, line));
                continue;
            }
            const bool missing = line % 5 == 0;
            const std::string name = missing ? "gone" + std::to_string(line) : names[line % 3];
            bytes += sfv ? name + " " + hex + "\n" : hex + "  " + name + "\n";
            if (line % 7 == 0 && sfv) {
                expected.records.push_back({error, name, unknown, missing ? "Missing" : ""});
            } else if (missing) {
                expected.records.push_back({error, name, hex, "Missing"});
            } else {
                expected.enqueued.push_back({pending, name, hex, ""});
            }
        }
        const Reading reading = readList(dir, c.listName, bytes);
        // Of 40,000 lines the SFV list queues 27,428 and records 12,572, the multiples of 5 or 7.
        // The digest list queues 29,091 and records 10,909, of which 3,636 are broken and 7,273
        // missing. An unequal size ends the test before the long vectors are compared.
        ASSERT_EQ(reading.enqueued.size(), expected.enqueued.size());
        ASSERT_EQ(reading.records.size(), expected.records.size());
        EXPECT_EQ(reading.enqueued, expected.enqueued);
        EXPECT_EQ(reading.records, asRecorded(expected.records));
    }
}

TEST(ListReaders, TheNameTellsTheFormat) {
    // Upper and lower case count alike. "SHA256SUMS" is no list once ".gpg" follows it, and
    // "CHECKSUM" may end a longer name, after a dot or a dash, but "CHECKSUMS" is not taken for
    // it.
    const std::pair<const char*, ListFormat> cases[] = {
        {"/a/x.sfv", ListFormat::sfv},
        {"/a/x.SFV", ListFormat::sfv},
        {"/a/x.md5", ListFormat::digests},
        {"/a/x.SHA1", ListFormat::digests},
        {"/a/x.sha256", ListFormat::digests},
        {"/a/x.Sha512", ListFormat::digests},
        {"/a/MD5SUMS", ListFormat::digests},
        {"/a/SHA1SUMS", ListFormat::digests},
        {"/a/SHA256SUMS", ListFormat::digests},
        {"/a/sha512sums", ListFormat::digests},
        {"/a/CHECKSUM", ListFormat::digests},
        {"/a/x-1.iso.CHECKSUM", ListFormat::digests},
        {"/a/x.sha384", ListFormat::none},
        {"/a/SHA256SUMS.gpg", ListFormat::none},
        {"/a/x.txt", ListFormat::none},
        {"/a/CHECKSUMS", ListFormat::none},
        {"/a/Fedora-39-x86_64-CHECKSUM", ListFormat::digests},
    };
    for (const auto& [path, format] : cases) {
        EXPECT_EQ(listFormatOfName(path), format) << path;
    }
}

// The literals are cut into pieces because a hex escape runs on over following hex digits: \xFE
// directly before "a" would be read as one escape. The s suffix keeps the full length; without it
// the string would end at its first zero byte.
TEST(ListReaders, UnpairedUtf16UnitsBecomeReplacementCharacters) {
    // "a", a lone high surrogate, "b", a surrogate pair (U+1F600), a lone low one, half a unit.
    const std::string little =
        "\xFF\xFE"
        "a\0\x3D\xD8"
        "b\0\x3D\xD8\x00\xDE\x00\xDC"
        "c"s;
    // Unit by unit: 0061, D83D alone, 0062, then D83D DE00, which join to 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600, then DC00 alone and the single byte "c". Each of the three that can't be
    // decoded becomes EF BF BD, and "b" survives the lone surrogate before it.
    EXPECT_EQ(decodedListText(little),
              "a\xEF\xBF\xBD"
              "b\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD");
    // The other mark swaps the byte order, so 00 61 is "a" here.
    EXPECT_EQ(decodedListText("\xFE\xFF\0a"s), "a");
    EXPECT_EQ(decodedListText("plain \xFF\xFE"), "plain \xFF\xFE");  // a mark only at the start
}

}  // namespace
