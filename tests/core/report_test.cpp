// The exported report: the CSV a spreadsheet or a script reads, read back here by Python's
// csv module as they would read it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "checksum/checksum.h"
#include "controller/tallwick.h"
#include "platform/file_system.h"
#include "recording_window.h"
#include "temp_dir.h"

namespace {

// Prints each row the csv module reads as its fields, each as the hex of its UTF-8 bytes,
// separated by tabs, one row a line.
constexpr const char* kCsvReader = R"(import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8', errors='strict') as f:
    for row in csv.reader(f, strict=True):
        print('\t'.join(field.encode('utf-8').hex() for field in row))
)";

// Inside single quotes the shell takes each character literally, except the single quote itself.
// That one is written by closing the quotes, adding an escaped quote and opening them again: it's
// becomes 'it'\''s'.
std::string shellQuoted(const std::string& argument) {
    std::string q = "'";
    for (char c : argument) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

std::string hexOf(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        // The cast matters where char is signed: the byte E9 would be negative, and so would the
        // index after the shift. As unsigned it gives 14 and then 9, hence "e9", the same
        // lower-case form that Python's hex() prints.
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 0x0F];
    }
    return hex;
}

// Builds a line in the form kCsvReader prints, so the two can be compared as text. Hex keeps tabs
// and line breaks inside a field from looking like separators: {"a", ""} gives "61" followed by a
// tab.
std::string rowLine(const std::vector<std::string>& fields) {
    std::string line;
    for (const std::string& field : fields) {
        // The first field is recognized by its address, not its value, so a later field with equal
        // text still gets its tab.
        line += (&field == &fields.front() ? "" : "\t") + hexOf(field);
    }
    return line;
}

// The rows of the CSV file at `path` as Python's csv module reads them, as rowLine lines.
std::vector<std::string> readBackWithPython(const std::string& path) {
    TempDir capture;
    const std::string script = capture.write("read.py", kCsvReader);
    const std::string command = shellQuoted(TALLWICK_PYTHON) + " " + shellQuoted(script) + " " +
                                shellQuoted(path) + " >" + shellQuoted(capture / "out") + " 2>" +
                                shellQuoted(capture / "err");
    // system() returns a wait status, so the exit code means something only once WIFEXITED holds.
    // Malformed CSV or invalid UTF-8 raises in the script and ends it with a nonzero code, and its
    // error text is shown. EXPECT is used because ASSERT cannot be used in a function that returns
    // a value.
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << contentsOfFile(capture / "err").value_or("");
    std::vector<std::string> rows;
    const std::string out = contentsOfFile(capture / "out").value_or("");
    std::size_t start = 0;
    // Takes the text before each line feed; print() ends each row with one, so none is lost. A
    // blank row in the CSV arrives as an empty string and is kept, so it would show up as a
    // difference.
    for (std::size_t end = out.find('\n'); end != std::string::npos;
         start = end + 1, end = out.find('\n', start)) {
        rows.push_back(out.substr(start, end - start));
    }
    return rows;
}

class ReportTest : public ::testing::Test {
protected:
    // Without the worker nothing is computed in the background: the records are exactly those a
    // test appends.
    void SetUp() override { tallwick.applicationWillFinishLaunching({.startWorker = false}); }
    void append(const std::string& path, const std::string& expected, const std::string& result,
                const std::string& reason = {}) {
        // Each record is given the ok image, yet the cases expect "verified", "failed" and
        // "error". The report's status is thus expected to follow from the checksums, not from the
        // image passed here.
        tallwick.appendRecord(TWFileEntry::make(images::ok(), path, expected, result, reason));
    }

    TempDir dir;
    // window and mainThread come before tallwick because it is constructed from them and must be
    // destroyed first.
    RecordingWindow window;
    InlineMainThread mainThread;
    TWTallwick tallwick{window.outlets(), mainThread};
};

TEST_F(ReportTest, HostileNamesReadBackAsTheirExactFields) {
    const std::string crc = checksumOf(ChecksumAlgorithm::CRC32, "a");
    const std::string md5 = checksumOf(ChecksumAlgorithm::MD5, "a");
    const std::string sha256 = checksumOf(ChecksumAlgorithm::SHA256, "a");
    struct Case {
        std::string folder, name, expected, result, reason;
        std::vector<std::string> fields;  // status, file, folder, expected, result, algorithm,
                                          // reason, as read back
    };
    // The algorithm column goes by the expected checksum, even without a computed one: "12345678"
    // with result "Missing" still reads CRC32, while an unrecognized checksum leaves the column
    // empty. For formulas only the first character counts: "=2+5" gains a quote, "a=b-c" stays as
    // it is. The rule covers the reason column too, where "-1" becomes "'-1".
    const std::vector<Case> cases = {
        {"/srv/plain",
         "file.bin",
         crc,
         crc,
         "",
         {"verified", "file.bin", "/srv/plain", crc, crc, "CRC32", ""}},
        {"/srv/a,b",
         "comma, in name",
         md5,
         "00000000000000000000000000000000",
         "",
         {"failed", "comma, in name", "/srv/a,b", md5, "00000000000000000000000000000000", "MD5",
          ""}},
        {"/srv",
         "say \"hi\"",
         sha256,
         sha256,
         "",
         {"verified", "say \"hi\"", "/srv", sha256, sha256, "SHA256", ""}},
        {"/srv",
         "line\nfeed",
         "12345678",
         "Missing",
         "No such file",
         {"error", "line\nfeed", "/srv", "12345678", "Missing", "CRC32", "No such file"}},
        {"/srv/cr\rhere",
         "carriage\r\nreturn",
         "Unknown (not recognized)",
         "",
         "",
         {"error", "carriage\r\nreturn", "/srv/cr\rhere", "Unknown (not recognized)", "", "", ""}},
        {"/srv/\xC3\xA9t\xC3\xA9",
         "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80",
         crc,
         crc,
         "reason, \"quoted\"",
         {"verified", "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80", "/srv/\xC3\xA9t\xC3\xA9", crc,
          crc, "CRC32", "reason, \"quoted\""}},
        {"/srv",
         "latin1-\xE9",
         crc,
         crc,
         "",  // not UTF-8: shown as U+FFFD
         {"verified", "latin1-\xEF\xBF\xBD", "/srv", crc, crc, "CRC32", ""}},
        // A spreadsheet would take these for formulas: they are kept as text by a "'".
        {"/srv", "=2+5", crc, crc, "", {"verified", "'=2+5", "/srv", crc, crc, "CRC32", ""}},
        {"/srv",
         "=HYPERLINK(\"example.org\",\"x\")",
         crc,
         crc,
         "-1",
         {"verified", "'=HYPERLINK(\"example.org\",\"x\")", "/srv", crc, crc, "CRC32", "'-1"}},
        {"/srv",
         "+1",
         crc,
         crc,
         "@SUM(A1)",
         {"verified", "'+1", "/srv", crc, crc, "CRC32", "'@SUM(A1)"}},
        {"/srv", "\t=1", crc, crc, "", {"verified", "'\t=1", "/srv", crc, crc, "CRC32", ""}},
        {"/srv", "\r=1", crc, crc, "", {"verified", "'\r=1", "/srv", crc, crc, "CRC32", ""}},
        {"/srv", "a=b-c", crc, crc, "", {"verified", "a=b-c", "/srv", crc, crc, "CRC32", ""}},
    };
    std::vector<std::string> wanted = {
        rowLine({"status", "file", "folder", "expected", "result", "algorithm", "reason"})};
    for (const Case& c : cases) {
        // No name in the table holds a slash, so splitting the joined path at its last slash gives
        // back folder and name.
        append(c.folder + "/" + c.name, c.expected, c.result, c.reason);
        wanted.push_back(rowLine(c.fields));
    }
    tallwick.exportReportClicked();
    ASSERT_TRUE(window.sheets.saveEnd);
    EXPECT_EQ(window.sheets.saveSettings.requiredFileType, "csv");
    // The path is given without an extension and the file is then read as report.csv, so the
    // export has to add the extension itself.
    window.sheets.saveEnd(1, dir / "report", 0);
    const std::optional<std::string> text = contentsOfFile(dir / "report.csv");
    ASSERT_TRUE(text.has_value());
    // The line ends are checked on the raw bytes because the csv module would accept bare line
    // feeds as well.
    EXPECT_TRUE(text->starts_with("status,file,folder,expected,result,algorithm,reason\r\n"));
    EXPECT_TRUE(text->ends_with("\r\n"));
    // Comparing the whole list also catches rows that are missing, extra or out of order.
    EXPECT_EQ(readBackWithPython(dir / "report.csv"), wanted);
}

// The first click comes before any record exists, so saveEnd must still be empty. Once a record is
// there the sheet opens, and answering it with a path in a folder that does not exist makes the
// write fail.
TEST_F(ReportTest, AFailedWriteIsToldAndAnEmptyListAsksNothing) {
    tallwick.exportReportClicked();
    EXPECT_FALSE(window.sheets.saveEnd);
    append("/srv/f", "12345678", "12345678");
    tallwick.exportReportClicked();
    ASSERT_TRUE(window.sheets.saveEnd);
    window.sheets.saveEnd(1, dir / "no-such-folder/report.csv", 0);
    const std::vector<std::string> messages = window.log.startingWith("sheet.message");
    ASSERT_EQ(messages.size(), 1U);
    // Compares just the beginning, leaving the wording of the cause after the slash open.
    EXPECT_EQ(messages[0].rfind("sheet.message The report could not be exported / ", 0), 0U);
}

}  // namespace
