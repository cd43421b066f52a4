// The records of a checksum list's entries, and the looking up of their names.
#include "intake/list_records.h"

#include <algorithm>
#include <utility>

#include "platform/file_system.h"
#include "platform/path_text.h"

namespace {

std::string withSlashes(std::string_view name) {
    std::string slashed(name);
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    return slashed;
}

std::string_view withoutTrailingBlanks(std::string_view name) {
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) {
        name.remove_suffix(1);
    }
    return name;
}

struct Found {
    std::string path;
    PathInfo info;
};

// The path of a listed name: as written when something is there, else the first of the
// Windows readings at which something is; as written (and missing) when none is.
Found lookUp(const std::string& folder, std::string_view name) {
    Found asWritten{stringByAppendingPathComponent(folder, name), {}};
    asWritten.info = pathInfo(asWritten.path);
    if (asWritten.info.exists || holdsNulByte(name)) {
        return asWritten;
    }
    const std::string_view trimmed = withoutTrailingBlanks(name);
    const bool hasBackslash = name.find('\\') != std::string_view::npos;
    const bool hasTrailing = trimmed.size() != name.size() && !trimmed.empty();
    std::string readings[3];
    std::size_t count = 0;
    if (hasBackslash) {
        readings[count++] = withSlashes(name);
    }
    if (hasTrailing) {
        readings[count++] = std::string(trimmed);
    }
    if (hasBackslash && hasTrailing) {
        readings[count++] = withSlashes(trimmed);
    }
    for (std::size_t i = 0; i < count; ++i) {
        Found other{stringByAppendingPathComponent(folder, readings[i]), {}};
        other.info = pathInfo(other.path);
        if (other.info.exists) {
            return other;
        }
    }
    return asWritten;
}

}  // namespace

ListRecords::ListRecords(const std::string& listPath, AIQueue<const TWFileEntry>& pending,
                         RecordSink& errors)
    : listPath_(listPath),
      folder_(stringByDeletingLastPathComponent(listPath)),
      pending_(pending),
      errors_(errors) {}

void ListRecords::takeEntry(std::string_view name, std::string_view checksum, bool recognized) {
    Found found = lookUp(folder_, name);
    const bool exists = found.info.exists;
    if (exists && recognized) {
        pending_.enqueue(
            TWFileEntry::make(images::pending(), std::move(found.path), std::string(checksum), ""));
        return;
    }
    std::string expected(recognized ? checksum : sentinels::unknown);
    std::string result(exists ? std::string_view() : sentinels::missing);
    std::string reason = exists ? std::string() : whyMissing(found.path, found.info.error);
    errors_.takeRecord(TWFileEntry::make(images::error(), std::move(found.path),
                                         std::move(expected), std::move(result),
                                         std::move(reason)));
}

void ListRecords::takeNonEntry(std::size_t lineNumber) {
    errors_.takeRecord(
        TWFileEntry::make(images::error(), listPath_, std::string(sentinels::unknown), "",
                          "Line " + std::to_string(lineNumber) + " is no checksum entry"));
}

// Why nothing is at a listed file's path. The system's message is looked up once for a run of
// lines that fail alike: the lookup goes through the locale's translations, which would cost
// a long list of missing files a good part of its time.
std::string ListRecords::whyMissing(const std::string& path, int error) {
    if (holdsNulByte(path)) {
        return "Name holds a NUL byte";
    }
    if (error != lastError_) {
        lastError_ = error;
        lastMessage_ = systemMessage(error);
    }
    return lastMessage_;
}
