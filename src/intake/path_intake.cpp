// Path intake: every path handed to the program becomes a pending entry, a checksum list to
// read, a folder to walk, or nothing.
#include <algorithm>

#include "controller/tallwick.h"
#include "platform/path_text.h"

namespace {

// A name beginning with "." is hidden and never taken in.
bool isHidden(const std::string& path) {
    return lastPathComponent(path).starts_with('.');
}

bool hasListExtension(const std::string& path) {
    return lowercaseString(pathExtension(path)) == "sfv";
}

bool sameItem(const PathInfo& a, const PathInfo& b) {
    return a.device == b.device && a.inode == b.inode;
}

}  // namespace

void TWTallwick::processFiles(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        processPath(path);
    }
    wakeWorker();
}

void TWTallwick::processPath(const std::string& path) {
    if (isHidden(path)) {
        return;
    }
    const PathInfo info = pathInfo(path);
    if (hasListExtension(path)) {
        if (info.exists && !info.isFolder) {
            parseSFVFile(path);
        }
        return;
    }
    if (info.isFolder) {
        walkFolder(path, info);
        return;
    }
    // A file, or nothing at all: the worker finds out which.
    pendingFiles->enqueue(TWFileEntry::make(images::pending(), path, "", ""));
}

void TWTallwick::walkFolder(const std::string& path, const PathInfo& folder) {
    if (isOnWalkPath(folder)) {
        return;  // a link back into a folder being walked: entering it would never end
    }
    // The listing is taken once, here; the entries are handled depth first in its order.
    const std::vector<std::string> names = directoryContentsAtPath(path);
    walkStack_.push_back(folder);
    struct Leave {
        std::vector<PathInfo>& stack;
        ~Leave() { stack.pop_back(); }
    } leave{walkStack_};
    for (const std::string& name : names) {
        processPath(stringByAppendingPathComponent(path, name));
    }
}

bool TWTallwick::isOnWalkPath(const PathInfo& folder) const {
    return std::any_of(walkStack_.begin(), walkStack_.end(),
                       [&folder](const PathInfo& entered) { return sameItem(entered, folder); });
}
