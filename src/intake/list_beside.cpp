#include "intake/list_beside.h"

#include <array>
#include <string_view>
#include <vector>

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

bool isSameFile(const PathInfo& a, const PathInfo& b) {
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

// The expected checksum the list at `listPath` gives for `file`, if it names it.
std::optional<std::string> entryFor(const std::string& listPath, const PathInfo& file) {
    AIQueue<const TWFileEntry> entries;
    DiscardedRecords discarded;
    readChecksumList(listPath, entries, discarded);
    while (entries.count() > 0) {
        const FileEntryRef entry = entries.dequeue();
        if (isSameFile(pathInfo(entry->filepath()), file)) {
            return entry->expected();
        }
    }
    return std::nullopt;
}

std::vector<std::string> candidateNames(const std::string& name) {
    std::vector<std::string> names;
    names.reserve(std::size(kListExtensions) + std::size(kFolderLists));
    for (std::string_view extension : kListExtensions) {
        names.push_back(name + "." + std::string(extension));
    }
    names.insert(names.end(), kFolderLists.begin(), kFolderLists.end());
    return names;
}

}  // namespace

std::optional<ListedBeside> checksumListedBeside(const std::string& path, const PathInfo& file) {
    const std::string folder = stringByDeletingLastPathComponent(path);
    for (const std::string& listName : candidateNames(lastPathComponent(path))) {
        const std::string listPath = stringByAppendingPathComponent(folder, listName);
        const PathInfo list = pathInfo(listPath);
        if (!list.exists || list.isFolder || isSameFile(list, file)) {
            continue;
        }
        if (std::optional<std::string> expected = entryFor(listPath, file)) {
            return ListedBeside{listName, std::move(*expected)};
        }
    }
    return std::nullopt;
}
