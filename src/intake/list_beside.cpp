/*
 * Finds the checksums that a list in the same folder gives a file. Candidate lists are tried in a
 * fixed order, and each one is parsed once into an index keyed by device and inode, which later
 * lookups reuse. Matching goes by file identity rather than by name, so however a list spells a
 * path, it counts when it leads to the same file. The entries found are then merged into distinct
 * checksums with their line numbers, from which the record's note is worded.
 */
#include "intake/list_beside.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "intake/list_format.h"
#include "model/linked_list.h"
#include "model/record_sink.h"
#include "platform/path_text.h"

namespace {

constexpr std::array<std::string_view, 5> kListExtensions = {"sha256", "sha512", "sha1", "md5",
                                                             "sfv"};
constexpr std::array<std::string_view, 5> kFolderLists = {"SHA256SUMS", "SHA512SUMS", "SHA1SUMS",
                                                          "MD5SUMS", "CHECKSUM"};

// Takes the error records a list's other entries give, and keeps none.
class DiscardedRecords : public RecordSink {
public:
    void takeRecord(FileEntryRef) override {}
};

// Both must exist before the numbers are compared, as those of a missing path identify no file.
bool isSameFile(const PathInfo& a, const PathInfo& b) {
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

// The order is the precedence: checksumsFor stops at the first list that names the file.
std::vector<std::string> candidateNames(const std::string& name) {
    std::vector<std::string> names;
    names.reserve(std::size(kListExtensions) + std::size(kFolderLists));
    for (std::string_view extension : kListExtensions) {
        names.push_back(name + "." + std::string(extension));
    }
    names.insert(names.end(), kFolderLists.begin(), kFolderLists.end());
    return names;
}

// "line 3", "lines 3, 7".
std::string linesText(const std::vector<std::size_t>& lines) {
    std::string text = lines.size() == 1 ? "line " : "lines ";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(lines[i]);
    }
    return text;
}

}  // namespace

std::string ListedBeside::noteFor(std::size_t index) const {
    const Checksum& checksum = checksums.at(index);
    std::string note = "Checked against " + listName;
    if (checksums.size() > 1) {
        return note + ", " + linesText(checksum.lines) + ", one of " +
               std::to_string(checksums.size()) + " different checksums it gives this file";
    }
    return checksum.lines.size() > 1 ? note + " (" + linesText(checksum.lines) + ")" : note;
}

// The modification time is part of the key, so a list changed since it was read gets a new index.
const ListsBeside::Index& ListsBeside::indexOf(const std::string& listPath, const PathInfo& list) {
    const ListKey key{list.device, list.inode, list.modifiedSeconds, list.modifiedNanoseconds};
    if (const auto known = read_.find(key); known != read_.end()) {
        return known->second;
    }
    AIQueue<const TWFileEntry> entries;
    DiscardedRecords discarded;
    std::vector<std::size_t> lines;
    readChecksumList(listPath, entries, discarded, &lines);
    // The queue gives the entries back newest first; the lines stand in the list's order.
    std::vector<FileEntryRef> inOrder(lines.size());
    // Filled from the back: with three entries, the first one dequeued goes to slot 2, beside the
    // third line number. Should the queue run out early, the remaining slots stay null and are
    // passed over below.
    for (std::size_t at = lines.size(); at > 0 && entries.count() > 0; --at) {
        inOrder[at - 1] = entries.dequeue();
    }
    Index index;
    for (std::size_t i = 0; i < inOrder.size(); ++i) {
        const PathInfo file = inOrder[i] ? pathInfo(inOrder[i]->filepath()) : PathInfo();
        if (file.exists) {
            index[{file.device, file.inode}].push_back({inOrder[i]->expected(), lines[i]});
        }
    }
    // Elements of a std::map stay where they are when others are added, so the reference handed
    // out outlives later reads.
    return read_.emplace(key, std::move(index)).first->second;
}

std::optional<ListedBeside> ListsBeside::checksumsFor(const std::string& path,
                                                      const PathInfo& file) {
    const std::string folder = stringByDeletingLastPathComponent(path);
    for (const std::string& listName : candidateNames(lastPathComponent(path))) {
        const std::string listPath = stringByAppendingPathComponent(folder, listName);
        const PathInfo list = pathInfo(listPath);
        // A file that is itself called CHECKSUM would otherwise be looked up in itself.
        if (!list.exists || list.isFolder || isSameFile(list, file)) {
            continue;
        }
        const Index& index = indexOf(listPath, list);
        const auto named = index.find({file.device, file.inode});
        if (named == index.end()) {
            continue;
        }
        ListedBeside listed{listName, {}};
        for (const Listed& entry : named->second) {
            const std::string upper = uppercaseString(entry.expected);
            auto same = std::find_if(
                listed.checksums.begin(), listed.checksums.end(),
                [&upper](const auto& known) { return uppercaseString(known.expected) == upper; });
            if (same == listed.checksums.end()) {
                listed.checksums.push_back({entry.expected, {}});
                // Taken anew because push_back may move the elements and invalidate the old
                // iterator.
                same = listed.checksums.end() - 1;
            }
            same->lines.push_back(entry.line);
        }
        return listed;
    }
    return std::nullopt;
}
