#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The file-system questions the program asks, on byte paths exactly as given.

struct PathInfo {
    bool exists = false;
    bool isFolder = false;
    std::uint64_t device = 0;  // with `inode`, names the file or folder itself
    std::uint64_t inode = 0;
};

// Whether something exists at `path` and whether it is a folder; a final symbolic link is
// followed (a link to a folder is a folder, a dangling link does not exist).
PathInfo pathInfo(const std::string& path);
bool fileExistsAtPath(const std::string& path);

// The names of a folder's entries in the order the folder lists them, without "." and "..";
// empty when the folder cannot be listed.
std::vector<std::string> directoryContentsAtPath(const std::string& path);

// The size of what is at `path`, a final symbolic link not followed; none when unknown.
std::optional<std::uint64_t> fileSizeWithoutFollowingLink(const std::string& path);

// The whole file as bytes; none when it cannot be read.
std::optional<std::string> contentsOfFile(const std::string& path);

// The folder the process works in ("/" should it have none).
std::string currentDirectoryPath();

// A path from a command line as a drop would hand it in: absolute, without "." components
// or doubled and trailing "/". A path ending in ".." is resolved, since intake would take its
// last component for a hidden name.
std::string absolutePathForIntake(const std::string& argument, const std::string& workingFolder);
