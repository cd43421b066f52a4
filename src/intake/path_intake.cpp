#include "intake/path_intake.h"

#include <optional>

#include "intake/intake_failure.h"
#include "intake/list_beside.h"
#include "intake/list_format.h"
#include "platform/argument_paths.h"
#include "platform/path_text.h"

namespace {

// A name beginning with "." is hidden and never taken in.
bool isHidden(const std::string& path) {
    return lastPathComponent(path).starts_with('.');
}

// Only a file is read as a checksum list: a folder named like one is walked like any other,
// except a folder with the extension "sfv", which is neither read nor walked.
bool isSkippedFolder(const std::string& path) {
    return listFormatOfName(path) == ListFormat::sfv;
}

}  // namespace

PathIntake::PathIntake(AIQueue<const TWFileEntry>& pending, RecordSink& errors, Options options)
    : pending_(pending), errors_(errors), options_(options) {}

PathIntake::Outcome PathIntake::processFiles(const std::vector<std::string>& paths) {
    Outcome outcome;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string path = tidyPath(paths[i]);
        guardedIntake(path, errors_, [this, &path, &outcome, i] {
            if (tookAsMissing(path)) {
                return;
            }
            if (isHidden(path)) {
                outcome.hiddenSkipped.push_back(i);
            } else if (!tookWithListBeside(path)) {
                takePath(path);
            }
        });
    }
    return outcome;
}

bool PathIntake::tookAsMissing(const std::string& path) {
    if (!options_.missingPathsAreRecords) {
        return false;
    }
    const int missing = missingPathError(path);
    if (missing == 0) {
        return false;
    }
    errors_.takeRecord(TWFileEntry::make(images::error(), path, "", std::string(sentinels::missing),
                                         systemMessage(missing)));
    return true;
}

bool PathIntake::tookWithListBeside(const std::string& path) {
    if (!options_.verifyWithListBesideFile || listFormatOfName(path) != ListFormat::none) {
        return false;
    }
    const PathInfo info = pathInfo(path);
    if (!info.exists || info.isFolder) {
        return false;
    }
    const std::optional<ListedBeside> listed = listsBeside_.checksumsFor(path, info);
    if (!listed) {
        return false;
    }
    // One entry for each checksum the list gives the file. The note goes with the entry onto
    // the finished record, where the row's tooltip shows it.
    for (std::size_t i = 0; i < listed->checksums.size(); ++i) {
        pending_.enqueue(TWFileEntry::make(images::pending(), path, listed->checksums[i].expected,
                                           "", listed->noteFor(i)));
    }
    return true;
}

void PathIntake::processPath(const std::string& path) {
    guardedIntake(path, errors_, [this, &path] { takePath(path); });
}

void PathIntake::takePath(const std::string& path) {
    if (isHidden(path)) {
        return;
    }
    const PathInfo info = pathInfo(path);
    if (info.isFolder) {
        if (!isSkippedFolder(path)) {
            walkFolder(path, info);
        }
        return;
    }
    takeFile(path, info.exists);
}

void PathIntake::takeFile(const std::string& path, bool exists) {
    if (listFormatOfName(path) != ListFormat::none) {
        if (exists) {
            readChecksumList(path, pending_, errors_);
        }
        return;
    }
    if (!exists) {
        return;  // nothing there: the batch mode made its record before; the window shows none
    }
    pending_.enqueue(TWFileEntry::make(images::pending(), path, "", ""));
}

void PathIntake::walkFolder(const std::string& path, const PathInfo& folder) {
    if (!walked_.emplace(folder.device, folder.inode).second) {
        return;  // walked already, or being walked: a link back into it would never end
    }
    // The listing is taken once, here; the entries are handled depth first in its order.
    std::string whyNot;
    const std::vector<DirectoryEntry> entries = directoryEntriesAtPath(path, &whyNot);
    if (!whyNot.empty()) {
        errors_.takeRecord(unreadableRecord(path, std::move(whyNot)));
        return;
    }
    for (const DirectoryEntry& entry : entries) {
        const std::string inside = stringByAppendingPathComponent(path, entry.name);
        if (entry.isRegularFile) {
            // The folder says what it is: no need to ask the file itself.
            guardedIntake(inside, errors_, [this, &inside] {
                if (!isHidden(inside)) {
                    takeFile(inside, true);
                }
            });
        } else {
            processPath(inside);
        }
    }
}
