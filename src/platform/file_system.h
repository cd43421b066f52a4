#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The file-system questions the program asks, on byte paths exactly as given. A path that
// holds a NUL byte names nothing: each helper answers for it as for a path at which nothing
// exists (ENOENT), never for the shorter path before the NUL.

struct PathInfo {
    bool exists = false;
    bool isFolder = false;
    std::uint64_t device = 0;  // with `inode`, names the file or folder itself
    std::uint64_t inode = 0;
    int error = 0;  // when nothing exists: why the system said so (an errno value)
    // When its contents last changed, as the system keeps it (seconds and nanoseconds).
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
};

// The system's message for an errno value: "No such file or directory", ...
std::string systemMessage(int error);
// Why what has file type `mode` (from stat) is not read as a regular file: "Is a directory",
// "Is a named pipe", "Is a socket", "Is a character device", ...
std::string whatIsThere(mode_t mode);

// Whether something exists at `path` and whether it is a folder; a final symbolic link is
// followed (a link to a folder is a folder, a dangling link does not exist).
PathInfo pathInfo(const std::string& path);
bool fileExistsAtPath(const std::string& path);

// The names of a folder's entries in the order the folder lists them, without "." and "..";
// empty when the folder cannot be listed, and `whyNot` (when given) then says why. A listing
// that fails part way gives nothing either.
std::vector<std::string> directoryContentsAtPath(const std::string& path,
                                                 std::string* whyNot = nullptr);

// The same listing with what the folder tells of each entry's type without asking the entry
// itself: `isRegularFile` only when the folder says so (no link, no folder, nor a file system
// that tells nothing); for the others, pathInfo knows.
struct DirectoryEntry {
    std::string name;
    bool isRegularFile = false;
};
std::vector<DirectoryEntry> directoryEntriesAtPath(const std::string& path,
                                                   std::string* whyNot = nullptr);

// The size of what is at `path`, a final symbolic link not followed; none when unknown.
std::optional<std::uint64_t> fileSizeWithoutFollowingLink(const std::string& path);

// A regular file read whole, up to a bound. The size the file reports is never trusted: a
// sparse file may report far more than could be held, so the bytes are gathered as they
// come and the read ends once they pass the bound.
struct FileContents {
    std::optional<std::string> bytes;  // none when the file could not be read whole
    bool tooLarge = false;             // it holds more than the bound allowed
    std::string whyNot;  // otherwise, without bytes: the system's message, or what is there
};
FileContents readWholeFile(const std::string& path, std::uint64_t limit);

// The whole file as bytes, however large; none when it cannot be read.
std::optional<std::string> contentsOfFile(const std::string& path);

// The folder the process works in ("/" should it have none).
std::string currentDirectoryPath();

// A path from a command line as a drop would hand it in: absolute, without "." components
// or doubled and trailing "/". A path ending in ".." is resolved, since intake would take its
// last component for a hidden name.
std::string absolutePathForIntake(const std::string& argument, const std::string& workingFolder);

// The user's home folder: $HOME, else the password database's, else "/".
std::string homeDirectory();
