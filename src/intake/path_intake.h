#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "intake/list_beside.h"
#include "model/file_entry.h"
#include "model/linked_list.h"
#include "model/record_sink.h"
#include "platform/file_system.h"

// Path intake: every path handed to the program becomes a pending entry, a checksum list to
// read, a folder to walk, or nothing. One PathIntake serves one intake (one drop, one panel,
// one argument list): within it a folder, known by device and inode, is walked once, so a
// second way into it (a symbolic link, the same folder handed in twice) adds nothing, and a
// link back into a folder being walked ends there. Main thread.
class PathIntake {
public:
    struct Options {
        // A path handed in at which nothing exists (not one met in a walk or a list) gives
        // a "Missing" record with the reason, instead of a pending entry that leaves no row.
        bool missingPathsAreRecords = false;
        // A file handed in (not met in a walk or a list) that a checksum list beside it
        // names is checked against each checksum the list gives it (intake/list_beside.h);
        // within the intake each such list is read once.
        bool verifyWithListBesideFile = false;
    };

    // Entries to checksum go into `pending`; error records (a list or folder that cannot be
    // read, a listed file that is missing, ...) are handed to `errors`.
    PathIntake(AIQueue<const TWFileEntry>& pending, RecordSink& errors, Options options);

    // What became of the paths handed in, beyond the entries and records they gave.
    struct Outcome {
        // The positions in `paths` of those skipped for their hidden names (a name beginning
        // with "."), in order; a hidden name met in a walk is skipped without a word.
        std::vector<std::size_t> hiddenSkipped;
    };

    // Takes in `paths` in order, each whole (a folder's subtree included) before the next.
    // A path whose intake fails gives its "Unreadable" record and the others are still
    // taken in; nothing is thrown.
    Outcome processFiles(const std::vector<std::string>& paths);

private:
    void processPath(const std::string& path);
    void takePath(const std::string& path);
    // A file (`exists`) or nothing: a list to read, or an entry for the worker.
    void takeFile(const std::string& path, bool exists);
    // Whether nothing exists at `path`, handed in as it is; its "Missing" record is given.
    bool tookAsMissing(const std::string& path);
    // Whether `path` is a file that a list beside it names; its entry is then pending.
    bool tookWithListBeside(const std::string& path);
    void walkFolder(const std::string& path, const PathInfo& folder);

    AIQueue<const TWFileEntry>& pending_;
    RecordSink& errors_;
    const Options options_;
    std::set<std::pair<std::uint64_t, std::uint64_t>> walked_;  // device and inode
    ListsBeside listsBeside_;  // the lists beside files handed in, each read once
};
