// Path texts and the file-system questions, on real files and folders.
#include "platform/path_text.h"
#include "platform/natural_order.h"
#include "platform/uri_list.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/file_writer.h"
#include "temp_dir.h"
#include "worker/file_reader.h"

namespace {

using TextFunction = std::string (*)(std::string_view);

// One table serves five functions of the same signature, so a row is a function pointer with its
// input and expected text. Slashes at the end don't make an empty last component: "/a/b//" has the
// last component "b", and "/a/b/" has the parent "/a". The root is its own last component and its
// own parent, while a bare relative name such as "a" has the empty string as its parent.
TEST(PathText, ComponentsExtensionsAndCase) {
    struct Case {
        TextFunction function;
        const char* name;
        // The texts are C strings, so a row cannot hold a NUL byte; the NUL cases have a test of
        // their own further down.
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {lastPathComponent, "last", "/a/b", "b"},
        {lastPathComponent, "last", "/a/b/", "b"},
        {lastPathComponent, "last", "/a/b//", "b"},
        {lastPathComponent, "last", "/", "/"},
        {lastPathComponent, "last", "", ""},
        {lastPathComponent, "last", "name", "name"},
        {lastPathComponent, "last", "/a/.hidden", ".hidden"},
        {lastPathComponent, "last", "/a/f\xFF\xFE", "f\xFF\xFE"},
        {pathExtension, "ext", "/a/list.sfv", "sfv"},
        {pathExtension, "ext", "/a/x.sfv.txt", "txt"},
        {pathExtension, "ext", "/a/notsfv", ""},
        {pathExtension, "ext", "/a.d/file", ""},  // a dot in a folder name is no extension
        {pathExtension, "ext", "/a/x.SFV/", "SFV"},
        {pathExtension, "ext", "/a/trailing.", ""},
        {pathExtension, "ext", "/", ""},
        {stringByDeletingLastPathComponent, "delete", "/a/b", "/a"},
        {stringByDeletingLastPathComponent, "delete", "/a/b/", "/a"},
        {stringByDeletingLastPathComponent, "delete", "/a//b", "/a"},
        {stringByDeletingLastPathComponent, "delete", "/a", "/"},
        {stringByDeletingLastPathComponent, "delete", "/", "/"},
        {stringByDeletingLastPathComponent, "delete", "a", ""},
        {stringByDeletingLastPathComponent, "delete", "a/b", "a"},
        {lowercaseString, "lower", "SfV", "sfv"},
        {lowercaseString, "lower", "\xC3\x89X", "\xC3\x89x"},  // bytes beyond ASCII kept
        {uppercaseString, "upper", "abcdef09", "ABCDEF09"},
        {uppercaseString, "upper", "\xC3\xA9x", "\xC3\xA9X"},
    };
    for (const Case& c : cases) {
        // The row's name is printed because a function pointer in a failure message would not tell
        // which function gave the wrong text.
        EXPECT_EQ(c.function(c.input), c.expected) << c.name << "(\"" << c.input << "\")";
    }
}

// Slashes at the end of the folder and at the start of the name collapse into one, so "/a" with
// "/b" stays below the folder as "/a/b". An empty folder adds nothing, which leaves "b" relative
// and "/abs" absolute. A backslash is an ordinary byte of a name, not a separator.
TEST(PathText, JoiningUsesExactlyOneSlash) {
    struct Case {
        const char* folder;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"/a", "b", "/a/b"},     {"/a/", "b", "/a/b"},      {"/a//", "b", "/a/b"},
        {"/", "b", "/b"},        {"/a", "/b", "/a/b"},      {"/a", "b/c", "/a/b/c"},
        {"", "b", "b"},          {"", "/abs", "/abs"},      {"rel", "b c", "rel/b c"},
        {"/a", "\\b", "/a/\\b"}, {"/a", "\xFF", "/a/\xFF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stringByAppendingPathComponent(c.folder, c.name), c.expected)
            << c.folder << " + " << c.name;
    }
}

TEST(PathTextFileSystem, PathInfoTellsFilesFoldersLinksAndNothing) {
    TempDir dir;
    const std::string file = dir.write("file", "x");
    const std::string folder = dir.mkdir("folder");
    ASSERT_EQ(::symlink(folder.c_str(), (dir / "to-folder").c_str()), 0);
    // The target "gone" is never made, so this link is an entry in the folder that leads to
    // nothing.
    ASSERT_EQ(::symlink((dir / "gone").c_str(), (dir / "dangling").c_str()), 0);

    EXPECT_TRUE(pathInfo(file).exists);
    EXPECT_FALSE(pathInfo(file).isFolder);
    EXPECT_TRUE(pathInfo(folder).isFolder);
    const PathInfo viaLink = pathInfo(dir / "to-folder");
    EXPECT_TRUE(viaLink.isFolder);
    // Device and inode together identify a folder whichever path leads to it. Equality here shows
    // that the link was followed; the link's own inode would differ.
    EXPECT_EQ(viaLink.inode, pathInfo(folder).inode);
    EXPECT_EQ(viaLink.device, pathInfo(folder).device);
    EXPECT_NE(pathInfo(file).inode, pathInfo(folder).inode);
    // The link itself is there, but the question is about what it points to.
    EXPECT_FALSE(pathInfo(dir / "dangling").exists);
    EXPECT_FALSE(fileExistsAtPath(dir / "gone"));
    EXPECT_TRUE(fileExistsAtPath(folder));
}

TEST(PathTextFileSystem, ListingGivesNamesWithoutDotEntries) {
    TempDir dir;
    dir.write("b", "");
    dir.write(".hidden", "");
    dir.write("a\xFF", "");
    dir.mkdir("sub");
    std::vector<std::string> names = directoryContentsAtPath(dir.path());
    // The system lists a folder in no promised order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "a\xFF", "b", "sub"}));
    EXPECT_TRUE(directoryContentsAtPath(dir / "none").empty());
    // A missing folder and a plain file both give an empty list, the same as a folder with nothing
    // in it. A caller that must tell them apart passes a string for the reason, as FailuresSayWhy
    // does.
    EXPECT_TRUE(directoryContentsAtPath(dir / "b").empty());
}

TEST(PathTextFileSystem, ContentsOfFileReadsRegularFilesOnly) {
    TempDir dir;
    std::string bytes(200000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The values run through 0 to 250 and repeat after 251 bytes: index 1 gives 7, index 36
        // gives 252 % 251 = 1. As 251 is prime, the pattern doesn't line up with blocks of a power
        // of two, so a block read twice or left out would show. The zeros among them also catch a
        // read that stops at a NUL.
        bytes[i] = static_cast<char>(i * 7 % 251);
    }
    const std::string file = dir.write("data", bytes);
    // A plain blocking open of a FIFO for reading waits until a writer comes, and none ever does
    // here, so a reader that did so would hang the test.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);

    EXPECT_EQ(contentsOfFile(file), bytes);
    // An empty file is a success with no bytes, which differs from the nullopt of a path that
    // cannot be read.
    EXPECT_EQ(contentsOfFile(dir.write("empty", "")), "");
    EXPECT_EQ(contentsOfFile(dir / "fifo"), std::nullopt);  // returns at once, no writer
    EXPECT_EQ(contentsOfFile(dir.path()), std::nullopt);
    EXPECT_EQ(contentsOfFile(dir / "none"), std::nullopt);
}

TEST(PathTextFileSystem, AtomicWriteReplacesOrLeavesTheOldFile) {
    TempDir dir;
    const std::string target = dir.write("list.sfv", "old");
    // The mode is set explicitly because the one a new file gets depends on the process's umask.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

    const WriteOutcome replaced = saveFileContents(target, "new text");
    EXPECT_TRUE(replaced.ok) << replaced.error;
    EXPECT_EQ(contentsOfFile(target), "new text");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask drops the file type bits: a regular file's 0100640 becomes 0640.
    EXPECT_EQ(info.st_mode & 07777, 0640u);  // the replaced file's mode is kept

    const std::string real = dir.write("real", "before");
    ASSERT_EQ(::symlink(real.c_str(), (dir / "link").c_str()), 0);
    EXPECT_TRUE(saveFileContents(dir / "link", "through").ok);
    EXPECT_EQ(contentsOfFile(real), "through");
    // lstat looks at the link itself, where stat would follow it. Renaming a new file over "link"
    // would have left a regular file here and "real" unchanged.
    EXPECT_EQ(::lstat((dir / "link").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));

    // A name as long as a name may be: the temporary file's name must fit as well.
    const std::string longest = dir.write(std::string(255, 'n'), "old");
    const WriteOutcome longName = saveFileContents(longest, "new");
    EXPECT_TRUE(longName.ok) << longName.error;
    EXPECT_EQ(contentsOfFile(longest), "new");
    // Removed so that the listing at the end has just the four short names to compare.
    ASSERT_EQ(::unlink(longest.c_str()), 0);

    const WriteOutcome noFolder = saveFileContents(dir / "none/list.sfv", "x");
    EXPECT_FALSE(noFolder.ok);
    EXPECT_FALSE(noFolder.error.empty());

    dir.mkdir("taken");
    EXPECT_FALSE(saveFileContents(dir / "taken", "x").ok);  // a folder is not replaced
    // This one listing covers all the saves above, the failed one onto "taken" included: a
    // temporary file left by any of them in this folder would be an extra name.
    std::vector<std::string> names = directoryContentsAtPath(dir.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"link", "list.sfv", "real", "taken"}))
        << "no temporary file is left behind";
}

// No file can have a name holding a NUL byte; cut there, the path would name another file.
TEST(PathTextFileSystem, EveryHelperRefusesAPathHoldingANulByte) {
    using namespace std::string_literals;
    TempDir dir;
    const std::string file = dir.write("a.txt", "kept");
    dir.write("sub/x", "kept");
    // The s suffix keeps the bytes after the NUL, which a plain C string literal would lose on
    // conversion. Cut at the NUL, the paths of the loop would name "a.txt" or "sub", which both
    // exist, so a helper that dropped the rest would find something and fail the checks.
    const std::string inFile = dir / "a.txt\0.bak"s;
    const std::string inFolder = dir / "sub\0/x"s;
    for (const std::string& path : {inFile, inFolder, dir / "sub\0"s}) {
        // PrintToString escapes the NUL, so the trace shows where in the path it is.
        SCOPED_TRACE(::testing::PrintToString(path));
        const PathInfo info = pathInfo(path);
        EXPECT_FALSE(info.exists);
        EXPECT_FALSE(info.isFolder);
        EXPECT_FALSE(fileExistsAtPath(path));
        EXPECT_TRUE(directoryContentsAtPath(path).empty());
        EXPECT_EQ(fileSizeWithoutFollowingLink(path), std::nullopt);
        EXPECT_EQ(contentsOfFile(path), std::nullopt);
        EXPECT_EQ(PosixFileOpener().open(path).outcome, FileOpener::Outcome::missing);
        EXPECT_FALSE(saveFileContents(path, "replaced").ok);
    }
    EXPECT_EQ(contentsOfFile(file), "kept");
    EXPECT_EQ(contentsOfFile(dir / "sub/x"), "kept");
    std::vector<std::string> names = directoryContentsAtPath(dir.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "sub"})) << "nothing written beside";
    // Intake's own path making keeps the NUL, for the helpers above to refuse.
    EXPECT_EQ(stringByAppendingPathComponent("/d", "a\0b"s), "/d/a\0b"s);
    // The ".." stays as it is too: the relative path is joined to the folder without being
    // resolved.
    EXPECT_EQ(absolutePathForIntake("sub\0/.."s, dir.path()), dir / "sub\0/.."s);
}

TEST(PathTextFileSystem, FailuresSayWhy) {
    TempDir dir;
    dir.write("file", "x");
    std::string whyNot;
    EXPECT_TRUE(directoryContentsAtPath(dir / "none", &whyNot).empty());
    EXPECT_EQ(whyNot, "No such file or directory");
    EXPECT_TRUE(directoryContentsAtPath(dir / "file", &whyNot).empty());
    EXPECT_EQ(whyNot, "Not a directory");
    // Cleared because the string still holds "Not a directory", so that the check below sees just
    // what the next call writes.
    whyNot.clear();
    dir.mkdir("empty");
    EXPECT_TRUE(directoryContentsAtPath(dir / "empty", &whyNot).empty());
    EXPECT_EQ(whyNot, "") << "an empty folder is listed, not failed";
    EXPECT_EQ(pathInfo(dir / "none").error, ENOENT);
    // Here "file" exists but is no folder, so the lookup fails on the way to "x", with another
    // error than for a missing name.
    EXPECT_EQ(pathInfo(dir / "file/x").error, ENOTDIR);

    const std::string bytes(100, 'b');
    const std::string file = dir.write("data", bytes);
    EXPECT_EQ(readWholeFile(file, 100).bytes, bytes);
    // The limit is inclusive: 100 bytes pass at 100 and fail at 99. A file over the limit gives no
    // bytes at all, not the first 99.
    const FileContents over = readWholeFile(file, 99);
    EXPECT_EQ(over.bytes, std::nullopt);
    EXPECT_TRUE(over.tooLarge);
    // A file that reports less than it holds is bounded by what it gives.
    const FileContents lying = readWholeFile("/proc/self/maps", 16);
    // Files under /proc report a size of 0, so a check of the size beforehand would let this one
    // through; the limit has to hold while reading.
    EXPECT_EQ(lying.bytes, std::nullopt);
    EXPECT_TRUE(lying.tooLarge);
    const FileContents folder = readWholeFile(dir.path(), 1000);
    EXPECT_FALSE(folder.tooLarge);
    EXPECT_EQ(folder.whyNot, "Is a directory");
    EXPECT_EQ(readWholeFile(dir / "none", 1000).whyNot, "No such file or directory");
}

// Rows dragged out of the table go as a text/uri-list; every name comes back exact.
TEST(UriList, PathsGoOutAsFileUrisAndComeBackExact) {
    // These names hold what would break a list if written raw: a line feed or carriage return
    // would end the line, "#" and "?" would begin a fragment or query, and a bare "%" would read
    // as the start of an escape. The lone byte E9 is not valid UTF-8, so names have to be escaped
    // byte by byte.
    const std::vector<std::string> paths = {
        "/srv/plain.iso", "/srv/with blank", "/srv/100%", "/srv/#hash?q",   "/srv/caf\xc3\xa9",
        "/srv/latin\xe9", "/srv/line\nfeed", "/srv/cr\r", "/srv/a+b&c;d=e", "/srv/back\\slash",
    };
    const std::string list = uriListOfPaths(paths);
    EXPECT_EQ(list.substr(0, list.find('\n') + 1), "file:///srv/plain.iso\r\n");
    // One line feed per path means that the last line is ended as well, and that the line feed
    // inside "/srv/line\nfeed" went out escaped; written raw, it would make the count 11.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), static_cast<long>(paths.size()));
    EXPECT_EQ(filePathsFromUriList(list), paths);
}

// Repeated slashes go, and so does a "." with a further name after it: "/a/.//./b" becomes "/a/b".
// A ".." is kept, since after a symbolic link it leads to the parent of the link's target, and
// dropping it together with the name before it could name another place. A slash or "." at the end
// is kept as well, though "/a//" shrinks to "/a/".
TEST(PathText, TidyPathLeavesOutWhatNamesNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b", "/a/b"},
        {"/a//b", "/a/b"},
        {"/a/./b", "/a/b"},
        {"/a/././b", "/a/b"},
        {"/a/.//./b", "/a/b"},
        {"./x", "x"},
        {"/./x", "/x"},
        {"//x", "/x"},
        {"/a/../b", "/a/../b"},
        {"a/./../b", "a/../b"},
        {"/a/", "/a/"},
        {"/a//", "/a/"},
        {"/a/.", "/a/."},
        {"/a/./", "/a/./"},
        {".", "."},
        {"/", "/"},
        {"", ""},
        {"/a/.b/..c/...", "/a/.b/..c/..."},
        {"/srv/list/./;name", "/srv/list/;name"},
    };
    for (const auto& [given, tidy] : cases) {
        EXPECT_EQ(tidyPath(given), tidy) << given;
    }
}

// Each pair is in natural order: the first name's key sorts before the second's.
TEST(NaturalOrder, NumbersCompareAsNumbersAndCaseGoesTogether) {
    // The 20 and 21 digit numbers are beyond 64 bits, so digit runs cannot be compared by
    // converting them to a built-in integer. Plain byte order would fail several rows: "track_19"
    // would come before "track_2", and "Beta" before "alpha".
    const std::pair<std::string, std::string> ordered[] = {
        {"track_2", "track_19"},
        {"a9", "a10"},
        {"a", "a1"},
        {"a1", "ab"},
        {"alpha", "Beta"},
        {"Beta", "gamma"},
        {"file007", "file8"},
        {"x1y2", "x1y10"},
        {"9a", "10"},
        {"99999999999999999999", "100000000000000000000"},
        {"A", "a"},
        {"photo.jpg", "photo1.jpg"},
        {"photo 2.jpg", "photo1.jpg"},
        {"photo1.jpg", "photoA.jpg"},
        {"v1.9.2", "v1.10.0"},
        {"", "0"},
        {"007", "7"},  // equal numbers: by their bytes
    };
    for (const auto& [first, second] : ordered) {
        EXPECT_LT(naturalSortKey(first), naturalSortKey(second)) << first << " / " << second;
        // Asking both ways round also makes sure that the two keys are never equal, even for names
        // that differ just in case or in leading zeros.
        EXPECT_GT(naturalSortKey(second), naturalSortKey(first)) << first << " / " << second;
    }
    EXPECT_EQ(naturalSortKey("same"), naturalSortKey("same"));
}

}  // namespace
