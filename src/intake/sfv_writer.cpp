// The checksum-list writer: the finished list as an SFV file or a coreutils list that the
// readers take back.
#include "intake/sfv_writer.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "checksum/checksum.h"
#include "intake/gnu_list_writer.h"
#include "intake/list_spaces.h"
#include "platform/file_system.h"
#include "platform/file_writer.h"
#include "platform/path_text.h"
#include "platform/real_path.h"

namespace {

// Records without a computed checksum are not written: error records and unreadable files.
bool hasChecksum(const TWFileEntry& record) {
    const std::string& result = record.result();
    return !result.empty() && result != sentinels::missing && result != sentinels::unreadable;
}

// A line feed or carriage return would break the name's line in two; no file has a name
// holding a NUL byte.
bool fitsOnOneLine(std::string_view name) {
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '\n' || c == '\r' || c == '\0'; });
}

// The components of a path into `components`, without empty ones (doubled, leading and
// trailing "/") and without "."; ".." stays, since only the file system knows where it leads.
void splitPath(std::string_view path, std::vector<std::string_view>& components) {
    components.clear();
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view component = path.substr(0, slash);
        if (!component.empty() && component != ".") {
            components.push_back(component);
        }
        if (slash == std::string_view::npos) {
            break;
        }
        path.remove_prefix(slash + 1);
    }
}

// The way from a folder to a path, given as components: a ".." for each component of the
// folder that the two do not share, then the rest of the path; "." for the folder itself.
std::string wayFrom(const std::vector<std::string_view>& from,
                    const std::vector<std::string_view>& to) {
    std::size_t shared = 0;
    while (shared < from.size() && shared < to.size() && from[shared] == to[shared]) {
        ++shared;
    }
    std::string way;
    for (std::size_t i = shared; i < from.size(); ++i) {
        way.append(way.empty() ? ".." : "/..");
    }
    for (std::size_t i = shared; i < to.size(); ++i) {
        way.append(way.empty() ? "" : "/").append(to[i]);
    }
    return way.empty() ? "." : way;
}

// Whether `path` lies in or below `folder` as text: every component of the folder begins it.
bool isBelow(const std::vector<std::string_view>& folder,
             const std::vector<std::string_view>& path) {
    return folder.size() <= path.size() && std::equal(folder.begin(), folder.end(), path.begin());
}

// A name that begins with ";" reads back as a comment, one that begins with white space is
// trimmed; "./" in front keeps it the same file.
std::string guarded(std::string name) {
    if (name.starts_with(';') || beginsWithListSpace(name)) {
        name.insert(0, "./");
    }
    return name;
}

// How the names of one list are made: from the list's folder as given when the file lies in
// or below it as text, otherwise from where the folder and the file really are.
class Naming {
public:
    using RealPath = std::function<std::string(const std::string&)>;
    Naming(std::string folder, std::string realFolder, RealPath realPath)
        : folder_(std::move(folder)),
          realFolder_(std::move(realFolder)),
          realPath_(std::move(realPath)) {
        splitPath(folder_, folderParts_);
        splitPath(realFolder_, realFolderParts_);
    }
    Naming(const Naming&) = delete;
    Naming& operator=(const Naming&) = delete;

    std::string nameOf(const std::string& path) {
        if (std::optional<std::string_view> bare = nameBeside(path)) {
            return guarded(std::string(*bare));
        }
        splitPath(path, pathParts_);
        if (isBelow(folderParts_, pathParts_)) {
            return guarded(wayFrom(folderParts_, pathParts_));
        }
        const std::string real = realPath_(path);
        splitPath(real, pathParts_);
        return guarded(wayFrom(realFolderParts_, pathParts_));
    }

private:
    // The common case, quickly: the folder as given, "/" and a name.
    std::optional<std::string_view> nameBeside(std::string_view path) const {
        if (!path.starts_with(folder_)) {
            return std::nullopt;
        }
        path.remove_prefix(folder_.size());
        if (!folder_.ends_with('/')) {
            if (!path.starts_with('/')) {
                return std::nullopt;
            }
            path.remove_prefix(1);
        }
        if (path.empty() || path == "." || path == ".." ||
            path.find('/') != std::string_view::npos) {
            return std::nullopt;
        }
        return path;
    }

    std::string folder_;
    std::string realFolder_;
    RealPath realPath_;
    std::vector<std::string_view> folderParts_;
    std::vector<std::string_view> realFolderParts_;
    std::vector<std::string_view> pathParts_;  // reused from one record to the next
};

// What the name of a file needs to be written at all: SFV lines cannot carry a line break,
// escaped coreutils lines can; no file has a name holding a NUL byte.
bool canBeWritten(std::string_view name, SaveFormat format) {
    if (format == SaveFormat::sfv) {
        return fitsOnOneLine(name);
    }
    return name.find('\0') == std::string_view::npos;
}

SfvText textWithNames(const RecordList& records, std::string_view version, Naming& naming,
                      SaveFormat format) {
    SfvText out;
    const SaveFormatInfo& info = saveFormatInfo(format);
    if (format == SaveFormat::sfv) {
        out.text = "; Created using Tallwick v";
        out.text.append(version);
        out.text.append(" on Mac OS X");
    }
    for (const FileEntryRef& record : records) {
        if (!hasChecksum(*record)) {
            continue;
        }
        if (info.algorithm && record->result().size() != checksumLength(*info.algorithm)) {
            ++out.leftOutOtherAlgorithm;
            continue;
        }
        // The whole path is looked at: a NUL or line break in any folder of it is no file.
        if (!canBeWritten(record->filepath(), format)) {
            ++out.leftOutNames;
            continue;
        }
        const std::string name = naming.nameOf(record->filepath());
        if (!canBeWritten(name, format)) {  // a folder above both, on the way up
            ++out.leftOutNames;
            continue;
        }
        if (format == SaveFormat::sfv) {
            out.text.append("\n").append(name).append(" ").append(record->result());
        } else {
            appendDigestLine(out.text, record->result(), name);
        }
    }
    return out;
}

// Where a file really is: its folder with every link resolved, then its own name (a link
// itself is named, not followed); the path as given when its folder cannot be found.
class RealPaths {
public:
    std::string operator()(const std::string& path) {
        const std::string name = lastPathComponent(path);
        if (name == "/" || name == "." || name == "..") {
            return realPathOf(path).value_or(path);
        }
        const std::string folder = stringByDeletingLastPathComponent(path);
        auto known = folders_.find(folder);
        if (known == folders_.end()) {
            known = folders_.emplace(folder, realPathOf(folder.empty() ? "/" : folder)).first;
        }
        return known->second ? stringByAppendingPathComponent(*known->second, name) : path;
    }

private:
    std::unordered_map<std::string, std::optional<std::string>> folders_;
};

}  // namespace

SfvText sfvTextOf(const RecordList& records, std::string_view version, std::string_view listPath,
                  SaveFormat format) {
    const std::string folder = stringByDeletingLastPathComponent(listPath);
    Naming naming(folder, folder, [](const std::string& path) { return path; });
    return textWithNames(records, version, naming, format);
}

SaveOutcome saveSFVFile(const RecordList& records, std::string_view version,
                        const std::string& path, SaveFormat format) {
    std::string folder = stringByDeletingLastPathComponent(path);
    if (!folder.starts_with('/')) {
        folder = stringByAppendingPathComponent(currentDirectoryPath(), folder);
    }
    Naming naming(folder, realPathOf(folder).value_or(folder), RealPaths());
    const SfvText list = textWithNames(records, version, naming, format);
    const WriteOutcome written = saveFileContents(path, list.text);
    return {written.ok, written.error, list.leftOutNames, list.leftOutOtherAlgorithm};
}
