#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/file_system.h"

// A checksum list that lies beside a file and names it, found when the file alone is added.
// The lists looked for, in this order, in the file's own folder: NAME.sha256, NAME.sha512,
// NAME.sha1, NAME.md5, NAME.sfv (NAME being the file's name), then SHA256SUMS, SHA512SUMS,
// SHA1SUMS, MD5SUMS and CHECKSUM. Each is read with the reader its name chooses, and its
// entries resolved as for any list; the first list with a recognized entry for this very
// file (the same device and inode) gives the checksums. The list's other entries go nowhere.
struct ListedBeside {
    struct Checksum {
        std::string expected;            // as the list writes it
        std::vector<std::size_t> lines;  // the lines that give it, in the list's order
    };
    std::string listName;  // the list's file name, "SHA256SUMS"
    // Every checksum the list gives the file, one for each that differs from the others in
    // more than letter case, in the order of their first lines. The file is checked against
    // each: a list that names it twice with two checksums cannot be all right.
    std::vector<Checksum> checksums;

    // The note of the record checked against `checksums[index]`, shown in its row's tooltip:
    // "Checked against SHA256SUMS" for a list that names the file once; with the lines
    // ("..., line 3, one of 2 different checksums it gives this file") when it names it more.
    std::string noteFor(std::size_t index) const;
};

// The lists beside the files of one intake. A list is read once, the first time a file
// needs it, and what it gives each file it names is kept: the other files beside it are
// looked up in what was kept, as long as the list is the same file (device and inode) with
// the same modification time. Main thread.
class ListsBeside {
public:
    // The first list beside `path` that names it; none when no list does. `file`: what
    // pathInfo told of `path`, a file that exists.
    std::optional<ListedBeside> checksumsFor(const std::string& path, const PathInfo& file);

private:
    struct Listed {
        std::string expected;
        std::size_t line = 0;
    };
    using FileKey = std::pair<std::uint64_t, std::uint64_t>;  // device and inode
    using Index = std::map<FileKey, std::vector<Listed>>;     // each listed file's entries
    using ListKey = std::tuple<std::uint64_t, std::uint64_t, std::int64_t, std::int64_t>;

    const Index& indexOf(const std::string& listPath, const PathInfo& list);

    std::map<ListKey, Index> read_;
};
