// Lists saved by the program checked by coreutils and rhash, and lists those tools write
// checked by the program with the same verdicts: every tool is run for real.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "temp_dir.h"

namespace {

struct Ran {
    int status = -1;
    std::string out;
};

// Runs `command` with sh in `folder`; stdout and stderr together.
Ran shell(const std::string& folder, const std::string& command) {
    TempDir capture;
    const std::string out = capture / "out";
    const std::string line = "cd '" + folder + "' && (" + command + ") >'" + out + "' 2>&1";
    const int status = std::system(line.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, contentsOfFile(out).value_or("")};
}

std::string program() {
    return std::string("timeout 60 '") + TALLWICK_PROGRAM + "'";
}

// How many files a check found right, wrong and missing.
struct Verdicts {
    int ok = 0;
    int failed = 0;
    int missing = 0;
    bool operator==(const Verdicts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Verdicts& v) {
    return out << "{ok " << v.ok << ", failed " << v.failed << ", missing " << v.missing << "}";
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// The verdicts of `sha256sum -c` and its kin: "NAME: OK", "NAME: FAILED", "NAME: FAILED open
// or read" (names are escaped, so a file is one line).
Verdicts coreutilsVerdicts(const std::string& out) {
    Verdicts v;
    for (const std::string& line : linesOf(out)) {
        v.ok += line.ends_with(": OK") ? 1 : 0;
        v.failed += line.ends_with(": FAILED") ? 1 : 0;
        v.missing += line.ends_with(": FAILED open or read") ? 1 : 0;
    }
    return v;
}

// The verdicts of `rhash -c`: each file's line ends with OK, ERR or the system's reason.
Verdicts rhashVerdicts(const std::string& out) {
    Verdicts v;
    for (const std::string& line : linesOf(out)) {
        if (line == "Everything OK") {
            continue;  // the summary
        }
        v.ok += line.ends_with(" OK") ? 1 : 0;
        v.failed += line.ends_with(" ERR") ? 1 : 0;
        v.missing += line.ends_with("No such file or directory") ? 1 : 0;
    }
    return v;
}

// The program's verdicts from its record lines.
Verdicts programVerdicts(const std::string& out) {
    Verdicts v;
    for (const std::string& line : linesOf(out)) {
        v.ok += line.starts_with("verified\t") ? 1 : 0;
        v.failed += line.starts_with("failed\t") ? 1 : 0;
        v.missing +=
            line.starts_with("error\t") && line.find("\tMissing\t") != std::string::npos ? 1 : 0;
    }
    return v;
}

// Files whose names every tool takes (blanks, a line feed, a sub-folder) in "common", and one
// holding a backslash in "backslash": rhash 1.4 reads "\" as a folder separator, even in the
// names it is asked to hash itself, so it is left out of rhash's cases.
struct Files {
    TempDir dir;
    Files(bool withBackslash) {
        dir.write("common/plain.bin", "plain");
        dir.write("common/with blanks.txt", "blanks");
        dir.write("common/line\nfeed", "line feed");
        dir.write("common/sub/inner.bin", "inner");
        if (withBackslash) {
            dir.write("backslash/back\\slash", "backslash");
        }
    }
    // The shell words naming every file, the line feed's left out for rhash (see below);
    // `before` stands before each ("\"$PWD\"/" names them by absolute paths).
    static std::string words(bool withBackslash, bool withLineFeed = true,
                             const std::string& before = {}) {
        std::vector<std::string> names = {"common/plain.bin", "'common/with blanks.txt'",
                                          "common/sub/inner.bin"};
        if (withLineFeed) {
            names.emplace_back("'common/line\nfeed'");
        }
        if (withBackslash) {
            names.emplace_back("'backslash/back\\slash'");
        }
        std::string words;
        for (const std::string& name : names) {
            words += (words.empty() ? "" : " ") + before + name;
        }
        return words;
    }
    // One file changed, one removed.
    void spoil() {
        dir.write("common/plain.bin", "changed");
        std::filesystem::remove(dir / "common/sub/inner.bin");
    }
};

TEST(Interop, SavedListsVerifyWithCoreutilsAndRhash) {
    struct Case {
        const char* list;
        const char* check;  // the tool's checking command, the list's name after it
        bool withBackslash;
    };
    const Case cases[] = {
        {"saved.sha256", "sha256sum -c", true}, {"saved.sha512", "sha512sum -c", true},
        {"saved.sha1", "sha1sum -c", true},     {"saved.md5", "md5sum -c", true},
        {"saved.sha256", "rhash -c", false},    {"saved.md5", "rhash -c", false},
        {"saved.sfv", "rhash -c", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " with " + c.check);
        Files files(c.withBackslash);
        const std::string folders = c.withBackslash ? " common backslash" : " common";
        const Ran saved =
            shell(files.dir.path(), program() + " --batch --save " + c.list + folders);
        ASSERT_EQ(saved.status, 0) << saved.out;
        const int count = c.withBackslash ? 5 : 4;
        // An SFV list cannot carry the line feed's name.
        const bool sfv = std::string(c.list).ends_with(".sfv");
        const Verdicts whole{sfv ? count - 1 : count, 0, 0};
        const bool rhash = std::string(c.check).starts_with("rhash");
        const std::string command = std::string(c.check) + " " + c.list;

        Ran checked = shell(files.dir.path(), command);
        EXPECT_EQ(checked.status, 0) << checked.out;
        EXPECT_EQ(rhash ? rhashVerdicts(checked.out) : coreutilsVerdicts(checked.out), whole)
            << checked.out;

        files.spoil();
        checked = shell(files.dir.path(), command);
        EXPECT_NE(checked.status, 0);
        EXPECT_EQ(rhash ? rhashVerdicts(checked.out) : coreutilsVerdicts(checked.out),
                  (Verdicts{whole.ok - 2, 1, 1}))
            << checked.out;
    }
}

TEST(Interop, ListsTheToolsWriteVerifyWithTheSameVerdicts) {
    struct Case {
        const char* list;
        const char* make;   // the tool that writes it, the files' names after it
        const char* check;  // the tool's own check
        bool withBackslash;
        bool absolute = false;  // the files named by absolute paths
        int linesPerFile = 1;   // a line for each algorithm asked for
    };
    const Case cases[] = {
        {"SHA256SUMS", "sha256sum", "sha256sum -c", true},
        {"SHA512SUMS", "sha512sum -b", "sha512sum -c", true},
        {"SHA1SUMS", "sha1sum", "sha1sum -c", true},
        {"MD5SUMS", "md5sum", "md5sum -c", true},
        {"CHECKSUM", "sha256sum --tag", "sha256sum -c", true},
        {"tagged.md5", "md5sum --tag", "md5sum -c", true},
        {"rhash.CHECKSUM", "rhash --bsd --sha256", "rhash -c", false},
        {"rhash.sha512", "rhash --sha512", "rhash -c", false},
        {"rhash.sfv", "rhash --sfv", "rhash -c", false},
        {"absolute.sha256", "sha256sum", "sha256sum -c", true, true},
        {"absolute.CHECKSUM", "sha512sum --tag", "sha512sum -c", true, true},
        {"absolute.sfv", "rhash --sfv", "rhash -c", false, true},
        // rhash pads the shorter tags with blanks to align the names: "MD5   (a) = ...".
        {"padded.CHECKSUM", "rhash --bsd --crc32 --md5 --sha1 --sha256 --sha512", "rhash -c", false,
         false, 5},
        {"padded-absolute.CHECKSUM", "rhash --bsd --md5 --sha1", "rhash -c", false, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " by " + c.make);
        Files files(c.withBackslash);
        // rhash writes a line feed of a name as it is, which breaks its own line: the
        // line feed's file is hashed by the coreutils tools only.
        const bool rhash = std::string(c.make).starts_with("rhash");
        const std::string words =
            Files::words(c.withBackslash, !rhash, c.absolute ? "\"$PWD\"/" : "");
        const Ran made = shell(files.dir.path(), std::string(c.make) + " " + words + " >" + c.list);
        ASSERT_EQ(made.status, 0) << made.out;
        if (c.absolute) {
            ASSERT_NE(contentsOfFile(files.dir / c.list).value_or("").find(files.dir.path()),
                      std::string::npos);
        }
        const int fileCount = rhash ? 3 : (c.withBackslash ? 5 : 4);
        const int count = fileCount * c.linesPerFile;

        Ran ours = shell(files.dir.path(), program() + " --batch " + c.list);
        EXPECT_EQ(ours.status, 0) << ours.out;
        EXPECT_EQ(programVerdicts(ours.out), (Verdicts{count, 0, 0})) << ours.out;

        files.spoil();
        ours = shell(files.dir.path(), program() + " --batch " + c.list);
        EXPECT_EQ(ours.status, 1);
        const Ran theirs = shell(files.dir.path(), std::string(c.check) + " " + c.list);
        const Verdicts expected{count - 2 * c.linesPerFile, c.linesPerFile, c.linesPerFile};
        EXPECT_EQ(rhash ? rhashVerdicts(theirs.out) : coreutilsVerdicts(theirs.out), expected)
            << theirs.out;
        EXPECT_EQ(programVerdicts(ours.out), expected) << ours.out;
    }
}

// coreutils escapes a name that holds a backslash, which is then a letter of the name: a
// listed "dir\file" that is gone is missing, though "dir/file" is there with the same bytes.
TEST(Interop, AnEscapedNameIsNotReadAsAWindowsOne) {
    for (const char* make : {"sha256sum", "sha256sum --tag"}) {
        SCOPED_TRACE(make);
        TempDir dir;
        dir.write("dir\\file", "same");
        dir.write("dir/file", "same");
        const Ran made = shell(dir.path(), std::string(make) + " 'dir\\file' >SHA256SUMS");
        ASSERT_EQ(made.status, 0) << made.out;
        ASSERT_TRUE(contentsOfFile(dir / "SHA256SUMS").value_or("").starts_with("\\"));
        std::filesystem::remove(dir / "dir\\file");
        const Ran theirs = shell(dir.path(), "sha256sum -c SHA256SUMS");
        const Ran ours = shell(dir.path(), program() + " --batch SHA256SUMS");
        EXPECT_EQ(ours.status, 1);
        EXPECT_EQ(coreutilsVerdicts(theirs.out), (Verdicts{0, 0, 1})) << theirs.out;
        EXPECT_EQ(programVerdicts(ours.out), (Verdicts{0, 0, 1})) << ours.out;
    }
}

}  // namespace
