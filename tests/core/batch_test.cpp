// The batch mode end to end: the real program run as a process on real files.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "checksum/checksum.h"
#include "controller/tallwick.h"
#include "platform/file_system.h"
#include "platform/output_text.h"
#include "platform/path_text.h"
#include "temp_dir.h"
#include "without_permission_override.h"

namespace {

// What one run left behind. A default-made Outcome has status -1, which no test expects, so a run
// that was never made cannot pass for a success.
struct Outcome {
    // The program's exit status as the shell handed it on, or -1 when the shell itself did not
    // exit normally.
    int status = -1;
    std::string out;
    std::string err;
};

// Makes one shell word of any argument, whatever spaces, line feeds, dollar signs or backslashes
// it holds: within single quotes the shell leaves all bytes but the closing quote as they are.
std::string shellQuoted(const std::string& argument) {
    std::string q = "'";
    for (char c : argument) {
        // A single quote cannot stand inside single quotes, so it closes the word, adds an escaped
        // quote and opens it again: it's becomes 'it'\''s'.
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

// One run of the program.
struct Launch {
    // The constructor lets callers brace two to four values and leave the rest at their defaults.
    // The terminal flag is not among them and is set on the finished object.
    Launch(std::vector<std::string> arguments_, std::string folder_, std::string before_ = {},
           std::string stdoutTo_ = {})
        : arguments(std::move(arguments_)),
          folder(std::move(folder_)),
          before(std::move(before_)),
          stdoutTo(std::move(stdoutTo_)) {}

    // Passed on as given, without the program's name; run quotes each one, so they may hold any
    // byte but NUL.
    std::vector<std::string> arguments;
    std::string folder;       // where it runs
    // Put into the command unquoted, between the change of folder and the program, so it has to
    // end in its own separator ("&& " or "; ").
    std::string before;       // shell commands run there first ("rmdir ../x && ")
    // When this is set nothing is redirected to the captured file, so the Outcome's `out` tells
    // nothing about the run.
    std::string stdoutTo;     // a file to take stdout instead of the test
    bool onTerminal = false;  // stderr on a pseudo-terminal; `err` then holds what it showed
};

// Builds one shell command, runs it and reads the two captured streams back. For a.txt in /t it
// is: cd '/t' && timeout 60 'PROGRAM' '--batch' 'a.txt' >'…/stdout' 2>'…/stderr'. The redirections
// belong to the last command alone, so what cd or `before` prints does not reach the Outcome.
Outcome run(const Launch& launch) {
    // A folder of its own for each run, outside the folder under test, so that the captured
    // streams are never among the files the program walks.
    TempDir capture;
    const std::string outFile = capture / "stdout";
    const std::string errFile = capture / "stderr";
    // A program gone astray (walking "/", say) ends with status 124 instead of hanging.
    std::string command = "cd " + shellQuoted(launch.folder) + " && " + launch.before +
                          "timeout 60 " + shellQuoted(TALLWICK_PROGRAM);
    for (const std::string& argument : launch.arguments) {
        command += " " + shellQuoted(argument);
    }
    command += " >" + shellQuoted(launch.stdoutTo.empty() ? outFile : launch.stdoutTo);
    // The command, with its redirection of stdout, becomes one quoted argument of script, which
    // runs it on a pseudo-terminal. So stdout still goes to its file, stderr is the terminal, and
    // what the terminal showed is script's own output, caught in errFile. Its -e option hands the
    // program's exit status on; without it a failed run would look like a success.
    if (launch.onTerminal) {
        command = "script -qec " + shellQuoted(command) + " /dev/null </dev/null >" +
                  shellQuoted(errFile);
    } else {
        command += " 2>" + shellQuoted(errFile);
    }
    Outcome outcome;
    const int status = std::system(command.c_str());
    // std::system returns a wait status and not an exit status: an exit with 3 has to be unpacked
    // by WEXITSTATUS before it can be compared with 3.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read before `capture` goes out of scope at the end of the function. A stream that could not
    // be read counts as empty.
    outcome.out = contentsOfFile(outFile).value_or("");
    outcome.err = contentsOfFile(errFile).value_or("");
    return outcome;
}

// Runs the program with `arguments` from `folder`; stdout and stderr are kept apart.
Outcome tallwick(const std::vector<std::string>& arguments, const std::string& folder) {
    return run({arguments, folder});
}

// The summary line that ends the text output. The order of the arguments is the order of the line:
// countsLine(3, 0, 1, 1, 1) is three files, none computed, one verified, one failed and one in
// error.
std::string countsLine(int files, int computed, int verified, int failed, int errors) {
    return "files: " + std::to_string(files) + " computed: " + std::to_string(computed) +
           " verified: " + std::to_string(verified) + " failed: " + std::to_string(failed) +
           " errors: " + std::to_string(errors) + "\n";
}

// The line of a file checksummed with nothing to compare it with: no expected checksum.
std::string computedLine(const std::string& result, const std::string& path) {
    // Four fields divided by tabs: status, expected, result, path. The two tabs side by side are
    // the empty expected field, which has to stay so that the later fields keep their places.
    return "computed\t\t" + result + "\t" + path + "\n";
}

// Finds the part anywhere in the text. Callers that mean a whole field or the end of a line
// therefore put the tab or the line feed into `part`, as in "\t" + path + "\n".
bool holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Checks the three ways a file can be compared (nothing expected, right, wrong) together with a
// missing one, then the choice of algorithm. Outputs are compared whole where the order of the
// records matters.
TEST(Batch, VerifiesFilesAndListsAndTellsByItsExitStatus) {
    TempDir dir;
    const std::string a = dir.write("a.txt", "alpha");
    // Expected checksums are worked out in the test's own process from the bytes just written, so
    // no digest has to be kept in the source.
    const std::string crcA = checksumOf(ChecksumAlgorithm::CRC32, "alpha");
    Outcome ok = tallwick({"--batch", "a.txt"}, dir.path());
    EXPECT_EQ(ok.status, 0) << ok.err;
    // The argument was the bare name, yet the record must hold the full path that dir.write
    // returned.
    EXPECT_EQ(ok.out, computedLine(crcA, a) + countsLine(1, 1, 0, 0, 0));

    const std::string b = dir.write("b.txt", "beta");
    const std::string md5B = checksumOf(ChecksumAlgorithm::MD5, "beta");
    // One list mixes algorithms: b.txt has an MD5 digest although the list is an .sfv, and the
    // other two have eight digits as a CRC32 has. The zeros are a wrong checksum for a.txt, and
    // gone.txt is not on the disk.
    dir.write("list.sfv",
              "; made by hand\nb.txt " + md5B + "\na.txt 00000000\ngone.txt 12345678\n");
    // Run from "/" so that the names in the list are found only if they are resolved against the
    // list's own folder and not against the working folder.
    Outcome mixed = tallwick({"--batch", dir / "list.sfv"}, "/");
    EXPECT_EQ(mixed.status, 1);
    // The missing file's record comes while the list is read; the others follow newest first.
    EXPECT_EQ(mixed.out, "error\t12345678\tMissing\t" + dir / "gone.txt" + "\n" +
                             "failed\t00000000\t" + crcA + "\t" + a + "\n" + "verified\t" + md5B +
                             "\t" + md5B + "\t" + b + "\n" + countsLine(3, 0, 1, 1, 1));
    // The failed a.txt is told by its record and the exit status alone; stderr has a message for
    // the missing file and nothing else.
    EXPECT_EQ(mixed.err, "tallwick: " + dir / "gone.txt" + ": No such file or directory\n");

    Outcome sha = tallwick({"--batch", "--algorithm", "sha1", "b.txt"}, dir.path());
    EXPECT_EQ(sha.status, 0);
    EXPECT_TRUE(holds(sha.out, checksumOf(ChecksumAlgorithm::SHA1, "beta")));
    // The second name is in capitals: an algorithm is recognized in either case.
    for (const auto& [name, algorithm] : {std::pair{"sha256", ChecksumAlgorithm::SHA256},
                                          std::pair{"SHA512", ChecksumAlgorithm::SHA512}}) {
        Outcome longer = tallwick({"--batch", "--algorithm", name, "b.txt"}, dir.path());
        EXPECT_EQ(longer.status, 0) << name;
        const std::string digest = checksumOf(algorithm, "beta");
        EXPECT_EQ(longer.out, computedLine(digest, b) + countsLine(1, 1, 0, 0, 0)) << name;
    }
}

// An empty list, or one of comments only, is an error whether it comes alone or with files
// that verify: a script that checks a release against it must not pass.
TEST(Batch, AListWithNoEntryIsAnErrorAloneOrWithOtherPaths) {
    // Both kinds of list without an entry are made, a file of no bytes and one of a comment and a
    // blank line, and beside them a list and a file that are in order.
    TempDir dir;
    const std::string sums = dir.write("SHA256SUMS", "");
    const std::string comments = dir.write("comments.sfv", "; nothing listed\n\n");
    dir.write("file.iso", "image");
    const std::string good =
        dir.write("good.md5", checksumOf(ChecksumAlgorithm::MD5, "image") + "  file.iso\n");
    // `list` is the full path of the list at fault, which both the record and the message must
    // name.
    struct Case {
        std::vector<std::string> arguments;
        std::string list;
    };
    // The faulty list stands alone, before a plain file and after a good list, so neither its
    // place nor its company may turn the exit status to 0.
    const Case cases[] = {
        {{"--batch", "SHA256SUMS"}, sums},
        {{"--batch", "SHA256SUMS", "file.iso"}, sums},
        {{"--batch", "good.md5", "comments.sfv"}, comments},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[1]);
        const Outcome outcome = tallwick(c.arguments, dir.path());
        EXPECT_EQ(outcome.status, 1);
        EXPECT_TRUE(holds(outcome.out, "error\t\tUnreadable\t" + c.list + "\n")) << outcome.out;
        EXPECT_TRUE(
            holds(outcome.err, "tallwick: " + c.list + ": No checksum entries in this list\n"))
            << outcome.err;
    }
    // The JSON record carries the reason that the text format leaves to stderr. Here the algorithm
    // is null, since the record is about the list and no checksum was asked for.
    const Outcome json = tallwick({"--batch", "--format", "json", "SHA256SUMS"}, dir.path());
    EXPECT_EQ(json.status, 1);
    EXPECT_TRUE(holds(json.out, "\"path\":\"" + sums +
                                    "\",\"algorithm\":null,\"reason\":\"No checksum entries in "
                                    "this list\"}\n"))
        << json.out;
}

// Tells apart two kinds of refusal: a well-formed command that finds no file ends with 1 and still
// prints its counts, a malformed one ends with 2 and prints nothing on stdout.
TEST(Batch, NothingToVerifyAndUsageErrors) {
    TempDir dir;
    // The folder holds a hidden file and nothing else, so once that is skipped the run has no file
    // left. All five counts are 0, and the status must be 1 all the same.
    dir.write(".hidden", "x");
    Outcome nothing = tallwick({"--batch", ".hidden"}, dir.path());
    EXPECT_EQ(nothing.status, 1);
    EXPECT_EQ(nothing.out, countsLine(0, 0, 0, 0, 0));
    EXPECT_TRUE(holds(nothing.err, "nothing to verify"));

    struct Case {
        std::vector<std::string> arguments;
        // A part of the message on stderr; the usage text follows it and is checked separately.
        const char* reason;
    };
    // For --jobs the values 0 and 17 lie just outside the range of 1 to 16, and 4x has a valid
    // number in front of a stray letter, which must not be read as 4. Options that take a value
    // are tried with the value absent, empty and wrong.
    const Case cases[] = {
        {{"--batch"}, "no PATH given"},
        {{"--batch", "--algorithm", "crc64", "x"}, "unknown algorithm 'crc64'"},
        {{"--batch", "--frobnicate", "x"}, "unknown option '--frobnicate'"},
        {{"--batch", "--save"}, "needs a value"},
        {{"--batch", "--jobs", "0", "x"}, "--jobs takes a number from 1 to 16, not '0'"},
        {{"--batch", "--jobs", "4x", "x"}, "not '4x'"},
        {{"--batch", "--jobs", "17", "x"}, "not '17'"},
        {{"--save", "out.sfv", "x"}, "need --batch"},
        {{"--quiet", "x"}, "need --batch"},
        {{"--batch", "--format", "xml", "x"}, "unknown format 'xml' (text or json)"},
        {{"--batch", "--format=", "x"}, "unknown format ''"},
        {{"--batch", "x", "--format"}, "option '--format' needs a value"},
        // An empty argument names no file (it is not the working folder).
        {{"--batch", ""}, "empty PATH"},
        {{"--batch", ".hidden", "--", ""}, "empty PATH"},
        {{"--batch", "--save", "", "x"}, "--save: an empty FILE names no file"},
        {{"--batch", "--save=", "x"}, "--save: an empty FILE names no file"},
        // What the user typed is shown escaped like any name.
        {{"--batch", "--algorithm", "md\x1b[2J5", "x"}, "unknown algorithm 'md\\x1b[2J5'"},
    };
    // The path x exists in none of these cases, yet the status is 2 and there is no record of it:
    // the arguments are judged as a whole before a path is looked at.
    for (const Case& c : cases) {
        Outcome usage = tallwick(c.arguments, dir.path());
        EXPECT_EQ(usage.status, 2) << c.reason;
        EXPECT_TRUE(holds(usage.err, c.reason)) << usage.err;
        EXPECT_TRUE(holds(usage.err, "Usage: tallwick"));
        EXPECT_TRUE(holds(usage.err, "Try 'tallwick --help' for more information.\n"));
        EXPECT_EQ(usage.out, "");
    }
    Outcome version = tallwick({"--version"}, dir.path());
    EXPECT_EQ(version.status, 0);
    // rfind with position 0 can match only at the very start, so this asks whether the output
    // begins with the name.
    EXPECT_EQ(version.out.rfind("Tallwick ", 0), 0U);
}

// "." and ".." begin with a dot as hidden names do, but must be walked and not skipped. The
// records must show the real path of the file, with no dot component left in it.
TEST(Batch, DotArgumentsAreTheFoldersTheyName) {
    TempDir dir;
    const std::string inside = dir.write("sub/inside", "in");
    Outcome here = tallwick({"--batch", "."}, dir / "sub");
    EXPECT_EQ(here.status, 0) << here.err;
    EXPECT_TRUE(holds(here.out, "\t" + inside + "\n")) << here.out;
    // From sub the parent is the test's folder, and walking that comes down to the same file
    // again.
    Outcome up = tallwick({"--batch", ".."}, dir / "sub");
    EXPECT_TRUE(holds(up.out, "\t" + inside + "\n")) << up.out;
}

// A round trip: what --save writes is verified by a second run. Then a list with a changed and a
// missing file is saved anew, and last the write itself fails.
TEST(Batch, SaveWritesAListThatVerifiesAndReportsAFailedWrite) {
    TempDir dir;
    dir.write("one", "1");
    dir.write("two", "2");
    // Both files are merely computed here, as nothing is expected of them; the saved list is what
    // gives the next run something to compare with.
    Outcome saved = tallwick({"--batch", "--save", "sums.sfv", "one", "two"}, dir.path());
    EXPECT_EQ(saved.status, 0) << saved.err;
    Outcome again = tallwick({"--batch", "sums.sfv"}, dir.path());
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(holds(again.out, countsLine(2, 0, 2, 0, 0)));

    // Files that differ from their list or are missing: stderr says what the saved list holds.
    dir.write("two", "changed");
    // The saved list is kept and an entry added. The line feed in front makes sure that the entry
    // starts on a line of its own, however the saved text ended.
    dir.write("sums.sfv", *contentsOfFile(dir / "sums.sfv") + "\nthree 12345678\n");
    Outcome changed = tallwick({"--batch", "--save", "new.sfv", "sums.sfv"}, dir.path());
    EXPECT_EQ(changed.status, 1);
    EXPECT_TRUE(holds(changed.err,
                      "tallwick: 1 file differs from its list and 1 is missing. The saved list "
                      "will hold the differing file's current checksum and leave the missing one "
                      "out.\n"))
        << changed.err;
    // The new list holds `one` and the present checksum of `two`, and `three` is left out: two
    // files, both verified, though the run that saved it ended with 1.
    Outcome resaved = tallwick({"--batch", "new.sfv"}, dir.path());
    EXPECT_TRUE(holds(resaved.out, countsLine(2, 0, 2, 0, 0))) << resaved.out;

    Outcome failed = tallwick({"--batch", "--save", "no/such/folder/x.sfv", "one"}, dir.path());
    // Status 3 belongs to a list that could not be saved, so a script can tell it from a failed
    // file (1) and from a usage error (2). The checksum of `one` was not at fault.
    EXPECT_EQ(failed.status, 3);
    EXPECT_TRUE(holds(failed.err, "could not save")) << failed.err;
}

// A list longer than the records the batch mode holds before it lets the written ones go:
// every record is still written once, in the order a short list gives them (the missing ones
// while the list is read, the others newest first), and the counts take in those let go; with
// --save it keeps them all, and the saved list holds every file.
TEST(Batch, AListOfManyEntriesGivesEveryRecordAndItsCountsWhetherSavedOrNot) {
    // The list is built together with the output it must lead to, so that both come from the same
    // loop and cannot drift apart.
    TempDir dir;
    constexpr int kLines = 70000;  // beyond the 65,536 records held
    constexpr int kEvery = 1000;   // one line in this many names a file that exists
    std::string list;
    std::string missingRecords;
    std::vector<std::string> presentRecords;
    int verified = 0;
    for (int line = 0; line < kLines; ++line) {
        // A line that names no file: its record goes straight into the expected text, since the
        // missing ones are reported in the order of the list.
        if (line % kEvery != 0) {
            const std::string name = "gone-" + std::to_string(line);
            list += name + " 12345678\n";
            missingRecords += "error\t12345678\tMissing\t" + dir / name + "\n";
            continue;
        }
        const std::string name = "file-" + std::to_string(line);
        const std::string path = dir.write(name, name);
        const std::string crc = checksumOf(ChecksumAlgorithm::CRC32, name);
        const bool matches = (line / kEvery) % 2 == 0;
        verified += matches ? 1 : 0;
        const std::string expected = matches ? crc : std::string("00000000");
        list += name + " " + expected + "\n";
        presentRecords.push_back((matches ? "verified\t" : "failed\t") + expected + "\t" + crc +
                                 "\t" + path + "\n");
    }
    dir.write("many.sfv", list);
    std::string records = missingRecords;
    for (auto present = presentRecords.rbegin(); present != presentRecords.rend(); ++present) {
        records += *present;
    }
    const int present = kLines / kEvery;
    const int failed = present - verified;
    // With these numbers: 70000 files, 0 computed, 35 verified, 35 failed and 69930 errors.
    const std::string counts = countsLine(kLines, 0, verified, failed, kLines - present);

    Outcome plain = tallwick({"--batch", "many.sfv"}, dir.path());
    EXPECT_EQ(plain.status, 1);
    // Compared as a plain condition because each text is megabytes long; EXPECT_EQ would print
    // both in full when they differ.
    EXPECT_TRUE(plain.out == records + counts) << plain.out.substr(plain.out.size() - 300);

    Outcome saved = tallwick({"--batch", "--save", "again.sfv", "many.sfv"}, dir.path());
    EXPECT_TRUE(saved.out == records + counts) << saved.out.substr(saved.out.size() - 300);
    Outcome again = tallwick({"--batch", "again.sfv"}, dir.path());
    // The saved list holds the current checksums of the 70 files found, also of the 35 that had
    // failed, and none of the missing ones. So all 70 verify.
    EXPECT_TRUE(again.out.ends_with(countsLine(present, 0, present, 0, 0))) << again.out;
}

TEST(Batch, SaveChoosesTheListsFormatAndAlgorithmByItsExtension) {
    TempDir dir;
    dir.write("one", "1");
    // A list of this kind holds its digests in lower case, so the expected text is brought to
    // lower case before it is compared.
    const std::string sha256 = lowercaseString(checksumOf(ChecksumAlgorithm::SHA256, "1"));
    // No --algorithm is given: the extension of the list to be saved decides how the file is
    // checksummed as well as how the list is written.
    Outcome saved = tallwick({"--batch", "--save", "sums.sha256", "one"}, dir.path());
    EXPECT_EQ(saved.status, 0) << saved.err;
    // The digest, two spaces and the name. The name is relative to the list, though the records on
    // stdout show full paths.
    EXPECT_EQ(contentsOfFile(dir / "sums.sha256"), sha256 + "  one\n");
    Outcome again = tallwick({"--batch", "sums.sha256"}, dir.path());
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(holds(again.out, countsLine(1, 0, 1, 0, 0))) << again.out;

    // --algorithm outranks the extension; what the list cannot hold is counted on stderr.
    Outcome other =
        tallwick({"--batch", "--algorithm", "md5", "--save", "x.sha512", "one"}, dir.path());
    EXPECT_EQ(other.status, 0) << other.err;
    // The list is still written, with nothing in it: its one candidate has an MD5 digest, which an
    // SHA512 list cannot hold. The file itself was checksummed, so the status stays 0.
    EXPECT_EQ(contentsOfFile(dir / "x.sha512"), "");
    EXPECT_EQ(other.err,
              "tallwick: 1 file(s) checksummed with another algorithm than SHA512 "
              "were left out of x.sha512\n");

    // A line of a list that is no entry says so on stderr, and so does a list without entries.
    dir.write("bad.md5", "no entry here\n");
    Outcome bad = tallwick({"--batch", "bad.md5"}, dir.path());
    EXPECT_EQ(bad.status, 1);
    // Two messages in this order: the bad line as it is met, then the verdict on the whole list
    // once it has been read without an entry.
    EXPECT_EQ(bad.err, "tallwick: " + dir / "bad.md5" + ": Line 1 is not a checksum entry\n" +
                           "tallwick: " + dir / "bad.md5" + ": No checksum entries in this list\n");
}

TEST(Batch, OptionsAreTakenWhereverTheyStandUntilDoubleDash) {
    TempDir dir;
    const std::string a = dir.write("a.txt", "alpha");
    // A file whose name is an option's. It can be reached by that name only when the arguments
    // after "--" are no longer read as options.
    const std::string dashed = dir.write("--save", "dashes");
    const std::string md5A = checksumOf(ChecksumAlgorithm::MD5, "alpha");
    const std::string crcDashed = checksumOf(ChecksumAlgorithm::CRC32, "dashes");
    struct Case {
        std::vector<std::string> arguments;
        // Commands for the shell to run ahead of the program, here to set a variable in its
        // environment.
        std::string before;
        std::string line;  // a line the output must hold
    };
    // The third case repeats the first with POSIXLY_CORRECT set. With that variable GNU getopt
    // stops at the first argument that is no option, which would make paths of --algorithm and
    // md5; the program must read them as an option and its value in either environment.
    const Case cases[] = {
        {{"--batch", "a.txt", "--algorithm", "md5"}, "", md5A + "\t" + a},
        {{"a.txt", "--algorithm=md5", "--batch"}, "", md5A + "\t" + a},
        {{"--batch", "a.txt", "--algorithm", "md5"}, "export POSIXLY_CORRECT=1; ", md5A + "\t" + a},
        {{"--batch", "--", "--save"}, "", crcDashed + "\t" + dashed},
    };
    for (const Case& c : cases) {
        Outcome outcome = run({c.arguments, dir.path(), c.before});
        EXPECT_EQ(outcome.status, 0) << c.line << "\n" << outcome.err;
        EXPECT_TRUE(holds(outcome.out, "computed\t\t" + c.line + "\n")) << outcome.out;
    }

    Outcome saved = tallwick({"--batch", "a.txt", "--save", "out.sfv"}, dir.path());
    EXPECT_EQ(saved.status, 0) << saved.err;
    // The space after the name is part of the check: an .sfv line has the name first and the
    // checksum after it.
    EXPECT_TRUE(holds(contentsOfFile(dir / "out.sfv").value_or(""), "a.txt ")) << saved.out;
}

// Whatever the name looks like, a path that leads nowhere gives an error record and a message with
// the system's reason, and the other paths are still worked on.
TEST(Batch, APathAtWhichNothingExistsIsAMissingRecord) {
    TempDir dir;
    const std::string a = dir.write("a.txt", "alpha");
    // The link itself exists but its target does not. It must count as missing under the name of
    // the link.
    std::filesystem::create_symlink("nothere", dir / "dangling");
    struct Case {
        std::string argument;
        std::string reason;
    };
    // Each name could be taken for something else: gone.sfv has the extension of a list, .gone is
    // a hidden name that would be skipped if it existed, and a.txt/inside goes through a file as
    // if it were a folder, which gives another reason.
    const Case cases[] = {
        {"typo", "No such file or directory"},  {"gone.sfv", "No such file or directory"},
        {".gone", "No such file or directory"}, {"dangling", "No such file or directory"},
        {"a.txt/inside", "Not a directory"},
    };
    const std::string crcA = checksumOf(ChecksumAlgorithm::CRC32, "alpha");
    for (const Case& c : cases) {
        Outcome outcome = tallwick({"--batch", "a.txt", c.argument}, dir.path());
        EXPECT_EQ(outcome.status, 1) << c.argument;
        // a.txt stands first on the command line but second in the output: the missing path is
        // recorded while the arguments are taken in, the checksum comes afterwards.
        EXPECT_EQ(outcome.out, "error\t\tMissing\t" + dir / c.argument + "\n" +
                                   computedLine(crcA, a) + countsLine(2, 1, 0, 0, 1));
        EXPECT_EQ(outcome.err, "tallwick: " + dir / c.argument + ": " + c.reason + "\n");
    }
}

// A hidden name handed in is skipped and stderr says so, naming it as given; one met in a
// walk is skipped without a word. The exit status is what the other paths make it.
TEST(Batch, AHiddenNameHandedInIsSkippedAndSaidToBe) {
    TempDir dir;
    const std::string a = dir.write("a.txt", "alpha");
    dir.write(".hidden", "x");
    // The folder tree has nothing in it but a hidden file, so handing it in gives neither a record
    // nor a message.
    dir.write("tree/.inside", "x");
    dir.write("sub/.folder/f", "x");
    const std::string crcA = checksumOf(ChecksumAlgorithm::CRC32, "alpha");
    // Run once with the right checksum and once with a wrong one, to show that the skipped names
    // change neither outcome.
    for (const std::string& listed : {crcA, std::string("00000000")}) {
        SCOPED_TRACE(listed);
        dir.write("list.sfv", "a.txt " + listed + "\n");
        Outcome outcome = tallwick(
            {"--batch", ".hidden", "list.sfv", "tree", "sub/.folder", "./.hidden"}, dir.path());
        const bool right = listed == crcA;
        EXPECT_EQ(outcome.status, right ? 0 : 1);
        EXPECT_EQ(outcome.out, (right ? "verified\t" : "failed\t") + listed + "\t" + crcA + "\t" +
                                   a + "\n" + countsLine(1, 0, right ? 1 : 0, right ? 0 : 1, 0));
        // The messages follow the order of the arguments. The same hidden file is named twice,
        // each time as it was typed, so neither the full path nor a tidied form may appear.
        EXPECT_EQ(outcome.err,
                  "tallwick: .hidden: skipped (a hidden name)\n"
                  "tallwick: sub/.folder: skipped (a hidden name)\n"
                  "tallwick: ./.hidden: skipped (a hidden name)\n");
    }
}

TEST(Batch, TheArgumentsAreOneIntakeThatWalksEachFolderOnce) {
    TempDir dir;
    const std::string a = dir.write("tree/a.txt", "alpha");
    // The link's target is relative, so it leads to the tree folder beside it.
    std::filesystem::create_directory_symlink("tree", dir / "link");
    const std::string crcA = checksumOf(ChecksumAlgorithm::CRC32, "alpha");
    // The folder named again, and through a link: walked once; a file named twice counts
    // twice.
    Outcome outcome = tallwick({"--batch", "tree", "link", "tree", "tree/a.txt"}, dir.path());
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const std::string line = computedLine(crcA, a);
    // The first walk of tree gives one record. The link and the second tree give none, being the
    // same folder, and the file named by itself gives the other: two equal lines.
    EXPECT_EQ(outcome.out, line + line + countsLine(2, 2, 0, 0, 0));
}

// The program is started in a folder that has been removed under it. Relative paths must then be
// refused, while an absolute one still works.
TEST(Batch, RelativePathsNeedAWorkingFolder) {
    TempDir dir;
    const std::string a = dir.write("a.txt", "alpha");
    dir.mkdir("removed");
    struct Case {
        std::string argument;
        int status;
    };
    // The first argument is the file's absolute path without its leading slash. It would hit a
    // real file if the program fell back to "/" as its working folder, so that mistake would show
    // as a status of 0.
    const Case cases[] = {
        // Resolved against "/", this would name the file above.
        {a.substr(1), 2},
        {"a.txt", 2},
        {a, 0},
    };
    for (const Case& c : cases) {
        // The shell enters the folder first and then removes it by way of its parent, so the
        // program inherits a working folder that no longer has a name.
        Outcome outcome = run({{"--batch", c.argument}, dir / "removed", "rmdir ../removed && "});
        EXPECT_EQ(outcome.status, c.status) << c.argument << "\n" << outcome.out;
        if (c.status == 2) {
            EXPECT_TRUE(holds(outcome.err, "the working folder cannot be found")) << outcome.err;
            EXPECT_EQ(outcome.out, "");
        }
        // The run has removed the folder; the next case needs it again, or the change of folder
        // would fail before the program starts.
        dir.mkdir("removed");
    }
}

// Output that is lost must show in the exit status, even where the work itself went well.
TEST(Batch, AFailedWriteOnStandardOutputIsAnError) {
    TempDir dir;
    dir.write("a.txt", "alpha");
    // Help and version text are held to the same rule as the records.
    const std::vector<std::string> commands[] = {
        {"--batch", "a.txt"},
        {"--help"},
        {"--version"},
    };
    for (const std::vector<std::string>& arguments : commands) {
        // On Linux every write to /dev/full fails with ENOSPC, so a full disk can be had without
        // filling one.
        Outcome outcome = run({arguments, dir.path(), "", "/dev/full"});
        EXPECT_EQ(outcome.status, 1) << arguments[0];
        EXPECT_TRUE(holds(outcome.err, "tallwick: write error on standard output: " +
                                           std::string(std::strerror(ENOSPC))))
            << outcome.err;
    }
}

// Calls the escaping function directly, without starting the program; the two tests after this one
// check that records, messages and the progress line go through it.
TEST(Batch, TheOutputRuleEscapesControlBytesOnly) {
    struct Case {
        std::string bytes;
        std::string written;
    };
    // The backslash is doubled so that a name holding a backslash and a t cannot be confused with
    // one holding a tab. Tab, line feed and carriage return have short forms, and the other
    // control bytes, 0x7f among them, become \x and two digits. The name with a NUL is given its
    // length, 8, because the string would otherwise end after "nul".
    const Case cases[] = {
        {"plain name.txt", "plain name.txt"},
        {"back\\slash", "back\\\\slash"},
        {"tab\there", "tab\\there"},
        {"line\nfeed", "line\\nfeed"},
        {"carriage\rreturn", "carriage\\rreturn"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"\x01\x1b[31m\x1f", "\\x01\\x1b[31m\\x1f"},
        {"del\x7f", "del\\x7f"},
        // From 0x80 up every byte is written as it is, UTF-8 or not.
        {"caf\xc3\xa9 \x80\xff", "caf\xc3\xa9 \x80\xff"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escapedForOutput(c.bytes), c.written);
    }
}

// Takes hostile names through the three places where they are printed: the record on stdout, the
// message about a missing file and the message about a failed save.
TEST(Batch, EveryRecordIsOneLineOfFourFieldsAndMessagesAreEscaped) {
    TempDir dir;
    const std::string crc = checksumOf(ChecksumAlgorithm::CRC32, "x");
    struct Case {
        std::string name;
        std::string written;
    };
    // The first name would add a false "verified" line if its line feed and tabs were printed raw.
    // Its slashes are real separators, so the file is called passwd and lies in folders that carry
    // the rest of the name. The second holds the sequence that sets a terminal's title.
    const Case cases[] = {
        {"forged\nverified\t00000000\t00000000\t/etc/passwd",
         "forged\\nverified\\t00000000\\t"
         "00000000\\t/etc/passwd"},
        {"title\x1b]0;owned\x07", "title\\x1b]0;owned\\x07"},
        {"dos\r\\", "dos\\r\\\\"},
        {"caf\xc3\xa9\xff", "caf\xc3\xa9\xff"},
    };
    for (const Case& c : cases) {
        dir.write(c.name, "x");
        Outcome outcome = tallwick({"--batch", c.name}, dir.path());
        EXPECT_EQ(outcome.status, 0) << c.written;
        EXPECT_EQ(outcome.out,
                  computedLine(crc, dir.path() + "/" + c.written) + countsLine(1, 1, 0, 0, 0));

        // The prefix "gone " makes a name that does not exist but has the same awkward bytes, so
        // that the error record and stderr are tried with them too.
        Outcome missing = tallwick({"--batch", "gone " + c.name}, dir.path());
        EXPECT_EQ(missing.out, "error\t\tMissing\t" + dir.path() + "/gone " + c.written + "\n" +
                                   countsLine(1, 0, 0, 0, 1));
        EXPECT_EQ(missing.err, "tallwick: " + dir.path() + "/gone " + c.written +
                                   ": No such file or directory\n");

        // The folder "no" does not exist, so the save fails after the checksum has been made. The
        // message shows the file as it was typed, only escaped.
        Outcome saveFailed = tallwick({"--batch", c.name, "--save", "no/" + c.name}, dir.path());
        EXPECT_EQ(saveFailed.status, 3);
        EXPECT_TRUE(holds(saveFailed.err, "could not save no/" + c.written + ": "))
            << saveFailed.err;
        std::filesystem::remove(dir / c.name);
    }
}

// The progress line is written to a terminal, where raw control bytes in a name would be carried
// out and not just shown; hence the run on a pseudo-terminal.
TEST(Batch, TheProgressLineShowsNamesEscaped) {
    TempDir dir;
    const std::string name = "bell\x07 title\x1b]0;owned\x07 two\nlines";
    dir.write(name, std::string(256 * 1024, 'x'));
    Launch launch{{"--batch", name}, dir.path()};
    launch.onTerminal = true;
    Outcome outcome = run(launch);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The terminal saw the progress line, the name escaped, and only the line's own escape
    // sequence (erase to the end of the line).
    EXPECT_TRUE(holds(outcome.err, "bell\\x07 title\\x1b]0;owned\\x07 two\\nlines")) << outcome.err;
    // The bell byte and the start of a title sequence are looked for, not the escape byte alone,
    // as the progress line rightly sends an escape sequence of its own.
    EXPECT_FALSE(holds(outcome.err, "\x07"));
    EXPECT_FALSE(holds(outcome.err, "\x1b]"));
    // stdout was redirected inside the command that script ran, so the record arrives here and not
    // among what the terminal showed.
    EXPECT_TRUE(holds(outcome.out, "\t" + dir.path() + "/" + escapedForOutput(name) + "\n"));
}

// Uses a Unix socket as the file: its name exists and can be looked up, but it cannot be opened
// for reading, not even by root.
TEST(Batch, TellsWhyAFileCouldNotBeRead) {
    TempDir dir;
    const std::string socketPath = dir / "sock";
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit with its closing NUL, which the copy below takes along; a long temporary
    // folder would otherwise overrun the field.
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    // bind is what makes the file appear. It stays on the disk after the socket is closed, so
    // nothing is listening when the program comes to it.
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(socket);

    Outcome outcome = tallwick({"--batch", "sock"}, dir.path());
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "error\t\tUnreadable\t" + socketPath + "\n" + countsLine(1, 0, 0, 0, 1));
    const std::string prefix = "tallwick: " + socketPath + ": ";
    EXPECT_EQ(outcome.err.rfind(prefix, 0), 0U) << outcome.err;
    // The wording of the reason is left open. It must just be there: more than the prefix and one
    // line feed.
    EXPECT_GT(outcome.err.size(), prefix.size() + 1) << "no reason given";
}

TEST(Batch, AFolderThatCannotBeListedIsAnUnreadableRecord) {
    TempDir dir;
    dir.write("a.txt", "alpha");
    const std::string locked = dir.mkdir("locked");
    // With no permission bits at all the folder can still be named, but not listed.
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    Outcome outcome;
    // Root may list a folder whatever its mode, so the program is run with that power set aside.
    // If that cannot be done the test ends here and does not judge an Outcome that was never
    // filled.
    ASSERT_TRUE(runWithoutPermissionOverride([&] {
        outcome = tallwick({"--batch", "a.txt", "locked"}, dir.path());
    }));
    EXPECT_EQ(outcome.status, 1);
    // The record names the folder itself, since the names of the files in it could not be learned.
    EXPECT_TRUE(holds(outcome.out, "error\t\tUnreadable\t" + locked + "\n")) << outcome.out;
    EXPECT_TRUE(holds(outcome.err, "tallwick: " + locked + ": Permission denied\n")) << outcome.err;
}

// Reads JSON lines as a script would, with Python's json module, and writes each record back
// as STATUS<TAB>EXPECTED<TAB>RESULT<TAB>ALGORITHM<TAB>REASON<TAB>HEX OF THE PATH'S BYTES<TAB>
// FORM, FORM telling whether the bytes came from "path_bytes" ("bytes") or "path" ("text"),
// and the summary as "files F computed C verified V failed F errors E". Python fails on a line that
// is not UTF-8, not JSON, or holds other keys or other key orders than the documented ones.
constexpr const char* kJsonReader = R"(
import json, sys
data = open(sys.argv[1], 'rb').read()
assert data.endswith(b'\n'), 'the output does not end in a line feed'
lines = data[:-1].split(b'\n')
plain = ['status', 'expected', 'result', 'path', 'algorithm', 'reason']
with_bytes = ['status', 'expected', 'result', 'path', 'path_bytes', 'algorithm', 'reason']
for raw in lines[:-1]:
    record = json.loads(raw.decode('utf-8'))
    if 'path_bytes' in record:
        assert list(record) == with_bytes, list(record)
        assert isinstance(record['path'], str)
        path, form = bytes.fromhex(record['path_bytes']), 'bytes'
    else:
        assert list(record) == plain, list(record)
        path, form = record['path'].encode('utf-8'), 'text'
    fields = [record[k] for k in ('status', 'expected', 'result', 'algorithm', 'reason')]
    print('\t'.join(map(str, fields + [path.hex(), form])))
summary = json.loads(lines[-1].decode('utf-8'))
assert list(summary) == ['files', 'computed', 'verified', 'failed', 'errors'], list(summary)
assert all(type(summary[k]) is int for k in summary)
print('files %(files)d computed %(computed)d verified %(verified)d failed %(failed)d errors %(errors)d' % summary)
)";

struct ReadBack {
    std::vector<std::string> records;  // as kJsonReader writes them, in the output's order
    std::string summary;
};

// Puts the program's output and the reader script into files, runs Python on them and splits what
// it prints. A failed assertion in the script fails the calling test, with Python's message and
// the input shown.
ReadBack readBackWithPython(const std::string& jsonLines) {
    TempDir capture;
    const std::string input = capture.write("lines.json", jsonLines);
    const std::string script = capture.write("read.py", kJsonReader);
    const std::string command = shellQuoted(TALLWICK_PYTHON) + " " + shellQuoted(script) + " " +
                                shellQuoted(input) + " >" + shellQuoted(capture / "out") + " 2>" +
                                shellQuoted(capture / "err");
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << contentsOfFile(capture / "err").value_or("") << "\nin:\n"
        << jsonLines;
    ReadBack back;
    const std::string out = contentsOfFile(capture / "out").value_or("");
    std::size_t start = 0;
    // Takes one line per turn: `end` is its line feed, and the next line starts just after it.
    // Text after the last line feed would be dropped, but the script ends each line with one.
    for (std::size_t end = out.find('\n'); end != std::string::npos;
         start = end + 1, end = out.find('\n', start)) {
        back.records.push_back(out.substr(start, end - start));
    }
    // The script prints the summary last, so it is taken off the records. When Python failed early
    // there may be no line at all, and then both members stay empty.
    if (!back.records.empty()) {
        back.summary = back.records.back();
        back.records.pop_back();
    }
    return back;
}

// Two lower-case digits a byte with nothing between them, the form that Python's bytes.hex()
// prints, so the two can be compared as text.
std::string hexOf(const std::string& bytes) {
    std::string hex;
    for (const char c : bytes) {
        char digits[3];
        // Without the cast a byte from 0x80 up could be a negative char and be widened to ffffffe9
        // where e9 is meant. The buffer has room for two digits and the NUL.
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
        hex += digits;
    }
    return hex;
}

// A record line as kJsonReader writes it.
std::string readRecord(const std::string& status, const std::string& expected,
                       const std::string& result, const std::string& algorithm,
                       const std::string& reason, const std::string& path, bool asBytes) {
    // A JSON null must be given as "None", which is how Python prints it; an empty string stays
    // empty. The path is turned to hex here, so callers pass its raw bytes.
    return status + "\t" + expected + "\t" + result + "\t" + algorithm + "\t" + reason + "\t" +
           hexOf(path) + "\t" + (asBytes ? "bytes" : "text");
}

// Names must survive the way through JSON unchanged, whether or not they are valid UTF-8. Each one
// is tried as a file that exists and as one that is missing.
TEST(Batch, JsonLinesGiveEveryNameBackByteForByte) {
    struct Case {
        std::string name;
        bool utf8;  // whether the name is valid UTF-8 and so comes as a JSON string
    };
    // The false cases break UTF-8 in different ways: a Latin-1 letter, a byte that occurs nowhere
    // in UTF-8, a continuation byte with no start, a slash encoded too long, half a surrogate
    // pair, a character cut off, and a value above U+10FFFF.
    const Case cases[] = {
        {"tab\there", true},
        {"line\nfeed", true},
        {"carriage\rreturn", true},
        {"esc\x1b[31mred", true},
        {"back\\slash", true},
        {"quote\"d", true},
        {"del\x7f", true},
        {"caf\xc3\xa9", true},
        {"emoji\xf0\x9f\x98\x80", true},
        {"line separator\xe2\x80\xa8", true},
        {"replacement\xef\xbf\xbd", true},  // a real U+FFFD, not a replaced byte
        {"latin1 caf\xe9", false},
        {"\xff", false},
        {"stray\x80", false},
        {"overlong\xc0\xaf", false},
        {"surrogate\xed\xa0\x80", false},
        {"cut short\xe2\x82", false},
        {"beyond\xf4\x90\x80\x80", false},
    };
    TempDir dir;
    const std::string crc = checksumOf(ChecksumAlgorithm::CRC32, "x");
    std::vector<std::string> arguments = {"--batch", "--format", "json", "files"};
    std::vector<std::string> wanted;
    for (const Case& c : cases) {
        // The existing files are reached by walking the folder "files", the missing ones are named
        // as arguments, so bytes from both sources are covered.
        const std::string file = dir.write("files/" + c.name, "x");
        wanted.push_back(readRecord("computed", "", crc, "CRC32", "None", file, !c.utf8));
        arguments.push_back("gone " + c.name);
        wanted.push_back(readRecord("error", "", "Missing", "None", "No such file or directory",
                                    dir / ("gone " + c.name), !c.utf8));
    }
    Outcome outcome = tallwick(arguments, dir.path());
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    ReadBack back = readBackWithPython(outcome.out);
    // The folder's files come in the order the folder lists them.
    std::sort(back.records.begin(), back.records.end());
    // Sorting both sides takes the order out of the comparison, while duplicates and left-out
    // records still show.
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(back.records, wanted);
    const std::size_t n = std::size(cases);
    // With 18 names this is 36 files, 18 computed and 18 errors.
    EXPECT_EQ(back.summary, "files " + std::to_string(2 * n) + " computed " + std::to_string(n) +
                                " verified 0 failed 0 errors " + std::to_string(n));
}

// One command is run as JSON, as quiet JSON and as quiet text, and the three are compared, so that
// the format and --quiet change what is printed but neither the counts, the exit status nor
// stderr.
TEST(Batch, JsonRecordsAndQuietOutputInBothFormats) {
    TempDir dir;
    const std::string a = dir.write("a.txt", "alpha");
    const std::string b = dir.write("b.txt", "beta");
    const std::string c = dir.write("c.txt", "gamma");
    const std::string crcA = checksumOf(ChecksumAlgorithm::CRC32, "alpha");
    const std::string md5B = checksumOf(ChecksumAlgorithm::MD5, "beta");
    const std::string sha1C = checksumOf(ChecksumAlgorithm::SHA1, "gamma");
    // Four entries with four outcomes: b.txt is right, a.txt is wrong, gone.txt is missing, and
    // the checksum of c.txt is of no known kind.
    dir.write("list.sfv", "b.txt " + md5B + "\na.txt 00000000\ngone.txt 12345678\nc.txt zz\n");
    // c.txt is also named by itself, so it has two records: an error from the list and a computed
    // one.
    const std::vector<std::string> paths = {"list.sfv", "nothing here", "c.txt"};
    // Puts --batch in front, the options after it and the paths last. The vector is taken by
    // value, so each call builds a command of its own.
    auto command = [&](std::vector<std::string> options) {
        options.insert(options.begin(), "--batch");
        options.insert(options.end(), paths.begin(), paths.end());
        return options;
    };

    // The records intake makes (those in error) come while the arguments are taken in; then
    // the checksummed files, newest first: the file checksummed with --algorithm, then the
    // list's.
    const std::string gone = readRecord("error", "12345678", "Missing", "CRC32",
                                        "No such file or directory", dir / "gone.txt", false);
    // The text in the expected field stands for a checksum that was not recognized. Nothing was
    // computed, so the result is empty and the algorithm null.
    const std::string unknown =
        readRecord("error", "Unknown (not recognized)", "", "None",
                   "The list's checksum is not one Tallwick knows", c, false);
    const std::string failed = readRecord("failed", "00000000", crcA, "CRC32", "None", a, false);
    const std::string verifiedB = readRecord("verified", md5B, md5B, "MD5", "None", b, false);
    const std::string nothing = readRecord(
        "error", "", "Missing", "None", "No such file or directory", dir / "nothing here", false);
    // SHA1 comes from --algorithm and applies to the file named by itself; the entries of the list
    // keep the algorithms of their own checksums.
    const std::string computedC = readRecord("computed", "", sha1C, "SHA1", "None", c, false);
    const std::string summary = "files 6 computed 1 verified 1 failed 1 errors 3";

    Outcome json = tallwick(command({"--format", "json", "--algorithm", "sha1"}), dir.path());
    EXPECT_EQ(json.status, 1) << json.err;
    ReadBack all = readBackWithPython(json.out);
    // Intake gives gone.txt and c.txt from the list, then the missing argument. The files to
    // checksum were taken in as b.txt, a.txt, c.txt and come out the other way round.
    EXPECT_EQ(all.records,
              (std::vector<std::string>{gone, unknown, nothing, computedC, failed, verifiedB}));
    EXPECT_EQ(all.summary, summary);

    // --quiet leaves out the verified and computed records, whatever the format, and counts them
    // still; stderr tells the same in both.
    Outcome quietJson =
        tallwick(command({"--quiet", "--format=json", "--algorithm", "sha1"}), dir.path());
    EXPECT_EQ(quietJson.status, 1);
    ReadBack quiet = readBackWithPython(quietJson.out);
    EXPECT_EQ(quiet.records, (std::vector<std::string>{gone, unknown, nothing, failed}));
    // The summary is the same as without --quiet: the two records left out are still counted.
    EXPECT_EQ(quiet.summary, summary);
    EXPECT_EQ(quietJson.err, json.err);

    Outcome quietText = tallwick(command({"--algorithm", "sha1", "--quiet"}), dir.path());
    EXPECT_EQ(quietText.status, 1);
    EXPECT_EQ(quietText.out, "error\t12345678\tMissing\t" + dir / "gone.txt" + "\n" +
                                 "error\tUnknown (not recognized)\t\t" + c + "\n" +
                                 "error\t\tMissing\t" + dir / "nothing here" + "\n" +
                                 "failed\t00000000\t" + crcA + "\t" + a + "\n" +
                                 countsLine(6, 1, 1, 1, 3));
    EXPECT_EQ(quietText.err, json.err);
    // Two messages for three errors: the checksum that was not recognized has its reason in the
    // JSON record but no line on stderr.
    EXPECT_EQ(json.err, "tallwick: " + dir / "gone.txt" + ": No such file or directory\n" +
                            "tallwick: " + dir / "nothing here" + ": No such file or directory\n");

    // With nothing failed or in error, --quiet prints the counts alone, and the exit status
    // says all is well: a computed record is no failure.
    Outcome allVerified = tallwick({"--batch", "--quiet", "--format", "json", "b.txt"}, dir.path());
    EXPECT_EQ(allVerified.status, 0);
    EXPECT_EQ(allVerified.out,
              "{\"files\":1,\"computed\":1,\"verified\":0,\"failed\":0,\"errors\":0}\n");
}

// Ties the program, its help text and its manual page together: an option added to one of them and
// forgotten in another makes this fail.
TEST(Batch, HelpListsEveryOptionAndVersionSaysWhatItIs) {
    TempDir dir;
    const char* knownOptions[] = {"batch",  "algorithm", "save", "jobs",
                                  "format", "quiet",     "help", "version"};
    // --help is obeyed wherever it stands, also beside a path that does not exist, and what would
    // otherwise be an error leaves nothing on stderr.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, {"--batch", "--help"}, {"x", "--help", "--batch"}}) {
        Outcome help = tallwick(arguments, dir.path());
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_EQ(help.out.rfind("Usage: tallwick [FILE]...\n", 0), 0U) << help.out;
        for (const char* option : knownOptions) {
            // The line feed and the indent pin the option to the start of its line, and the space
            // after it keeps a longer option from passing for a shorter one.
            EXPECT_TRUE(holds(help.out, "\n  --" + std::string(option) + " "))
                << option << " is not in the help";
        }
    }
    // And every option the help lists is one the program takes, and the manual page
    // describes it (as a tagged paragraph, roff writing "-" as "\-").
    const std::string help = tallwick({"--help"}, dir.path()).out;
    // If the page cannot be read the text is empty, and the checks below then fail for each
    // option.
    const std::string manPage = contentsOfFile(TALLWICK_MAN_PAGE).value_or("");
    for (std::size_t at = help.find("\n  --"); at != std::string::npos;
         at = help.find("\n  --", at + 1)) {
        // `at` is the line feed and two spaces follow, so the option starts at at + 3 and runs to
        // the next space: "\n  --jobs N" gives "--jobs".
        const std::string option = help.substr(at + 3, help.find(' ', at + 3) - at - 3);
        Outcome tried = tallwick({"--batch", option}, dir.path());
        // The option is tried without a value or a path, so other complaints are to be expected;
        // the one that matters is that the program does not know it.
        EXPECT_FALSE(holds(tried.err, "unknown option")) << option;
        const std::string inRoff = "\\-\\-" + option.substr(2);
        // The page may set the option in one of two ways: .B for one that stands alone, .BI with a
        // quoted rest for one that takes a value.
        EXPECT_TRUE(holds(manPage, ".TP\n.B " + inRoff + "\n") ||
                    holds(manPage, ".TP\n.BI " + inRoff + " \""))
            << option << " is not described in the manual page";
    }

    Outcome version = tallwick({"--version"}, dir.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.err, "");
    // The first line with its line feed. Were there no line feed, npos + 1 would be 0 and the text
    // compared empty, so the check would fail.
    EXPECT_EQ(version.out.substr(0, version.out.find('\n') + 1),
              "Tallwick " + TWTallwick::buildVersion() + "\n");
    EXPECT_TRUE(holds(version.out, "\nCopyright (c) ")) << version.out;
    EXPECT_TRUE(holds(version.out, "\nLicense MIT")) << version.out;
}

}  // namespace
