#pragma once

#include <optional>
#include <string>

#include "platform/file_system.h"

// A checksum list that lies beside a file and names it, found when the file alone is added.
// The lists looked for, in this order, in the file's own folder: NAME.sha256, NAME.sha512,
// NAME.sha1, NAME.md5, NAME.sfv (NAME being the file's name), then SHA256SUMS, SHA512SUMS,
// SHA1SUMS, MD5SUMS and CHECKSUM. Each is read with the reader its name chooses, and its
// entries resolved as for any list; the first list with a recognized entry for this very
// file (the same device and inode) gives the checksum. The list's other entries go nowhere.
struct ListedBeside {
    std::string listName;  // the list's file name, "SHA256SUMS"
    std::string expected;  // the checksum it gives for the file
};

// `file`: what pathInfo told of `path`, a file that exists.
std::optional<ListedBeside> checksumListedBeside(const std::string& path, const PathInfo& file);
