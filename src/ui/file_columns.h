#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

class TWFileEntry;

// The file table's columns, by their place in the model. The first four show the record's
// own values, which the controller sorts by; the others tell files of the same name apart
// and are sorted by the window. A column's place never changes: the settings keep widths,
// order and the columns shown by it.
namespace columns {
enum Column : int { status, file, expected, result, folder, size, algorithm, modified, count };
// Whether the controller sorts the records by the column's key.
inline bool sortedByController(int column) {
    return column >= status && column <= result;
}
}  // namespace columns

// The name the File column shows: the path's last component, trailing "/" ignored (as
// lastPathComponent gives it, without a copy).
std::string_view nameOfPath(std::string_view path);
// The folder that holds the path's last component, without a trailing "/": "/a/b/c" gives
// "/a/b", "/c" gives "" (the root), "c" gives "".
std::string_view folderOfPath(std::string_view path);

// The folder that every folder taken in lies in (the folder itself included), component by
// component: "/a/b" and "/a/bc" share "/a". Taking a folder costs a comparison of the two.
class SharedFolder {
public:
    // Takes one more folder (as folderOfPath gives it); true if the shared folder changed.
    bool take(std::string_view folder);
    void clear() {
        taken_ = false;
        shared_.clear();
    }
    // The shared folder as a path ("/" for the root), "" before any was taken.
    QString shown() const;
    // `folder` (one taken) from the shared folder: "" for the shared folder itself, "b/c"
    // for "/a/b/c" in "/a".
    std::string_view relative(std::string_view folder) const;

private:
    bool taken_ = false;
    std::string shared_;  // "" for the root
};

// What the file system tells of a record's file: read once, when its row first shows them.
struct FileFacts {
    bool exists = false;  // a file (or what a link leads to) was found
    std::uint64_t size = 0;
    std::int64_t modifiedMs = 0;  // since the epoch
};
// The facts of the file at `path`, a final symbolic link followed (as the file is read).
FileFacts readFileFacts(const std::string& path);
// "4.2 MiB", and "4,404,019 bytes" for the tooltip.
QString fileSizeText(std::uint64_t bytes);
QString exactSizeText(std::uint64_t bytes);
// The local date and time in the locale's short form.
QString modifiedText(std::int64_t modifiedMs);
// The algorithm the record's checksum names, as the pop-up titles it, and its place in the
// pop-up's order (CRC32 first; -1 for a record that names none).
QString algorithmText(const TWFileEntry& record);
int algorithmRank(const TWFileEntry& record);
