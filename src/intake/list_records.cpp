// The records of a checksum list's entries, and the looking up of their names.
#include "intake/list_records.h"

#include <algorithm>
#include <utility>

#include "intake/intake_failure.h"
#include "platform/file_system.h"
#include "platform/parallel_for.h"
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

// Entries held before their names are looked up together.
constexpr std::size_t kEntriesHeld = 65536;
// Lookups each thread takes at least: fewer would not pay for starting it.
constexpr std::size_t kLookupsPerThread = 512;
constexpr int kMostLookupThreads = 16;

// The path a reading of a listed name stands for. A name written beginning with "/" names
// that file itself, as sha256sum -c and cksfv read it; any other is joined to the list's
// folder, and so are its Windows readings: "\dir\file" is looked for as "dir/file" there.
std::string pathOfReading(const std::string& folder, std::string_view reading, bool absolute) {
    // Tidy, as every path the program shows: a list of "find . | xargs sha256sum" names
    // "./a.txt", which would otherwise stand as "folder/./a.txt".
    return tidyPath(absolute ? reading : stringByAppendingPathComponent(folder, reading));
}

// The path of a listed name: as written when something is there, else the first of the
// Windows readings at which something is; as written (and missing) when none is or the name
// is exact.
Found lookUp(const std::string& folder, std::string_view name, ListedName how) {
    const bool absolute = name.starts_with('/');
    Found asWritten{pathOfReading(folder, name, absolute), {}};
    asWritten.info = pathInfo(asWritten.path);
    if (asWritten.info.exists || how == ListedName::exact || holdsNulByte(name)) {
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
        Found other{pathOfReading(folder, readings[i], absolute), {}};
        other.info = pathInfo(other.path);
        if (other.info.exists) {
            return other;
        }
    }
    return asWritten;
}

}  // namespace

ListRecords::ListRecords(const std::string& listPath, AIQueue<const TWFileEntry>& pending,
                         RecordSink& errors, std::vector<std::size_t>* entryLines)
    : listPath_(listPath),
      folder_(stringByDeletingLastPathComponent(listPath)),
      pending_(pending),
      errors_(errors),
      entryLines_(entryLines) {}

void ListRecords::takeEntry(std::string_view name, std::string_view checksum, bool recognized,
                            ListedName how, std::size_t lineNumber) {
    ++entries_;
    held_.push_back({std::string(name), std::string(checksum), recognized, how, 0, lineNumber});
    if (held_.size() >= kEntriesHeld) {
        handOnHeld();
    }
}

void ListRecords::takeNonEntry(std::size_t lineNumber) {
    Held line;
    line.nonEntryLine = lineNumber;
    held_.push_back(std::move(line));
    if (held_.size() >= kEntriesHeld) {
        handOnHeld();
    }
}

void ListRecords::finish() {
    handOnHeld();
    if (entries_ == 0) {
        errors_.takeRecord(unreadableRecord(listPath_, "No checksum entries in this list"));
    }
}

void ListRecords::handOnHeld() {
    // The pending entries are made on the threads that looked their files up; the error
    // records here, where the system's messages are kept.
    std::vector<Found> found(held_.size());
    std::vector<FileEntryRef> entries(held_.size());
    const int threads = std::min<int>(
        {usableCores(), kMostLookupThreads, static_cast<int>(held_.size() / kLookupsPerThread)});
    parallelFor(held_.size(), threads, [this, &found, &entries](std::size_t i) {
        Held& held = held_[i];
        if (held.nonEntryLine != 0) {
            return;
        }
        found[i] = lookUp(folder_, held.name, held.how);
        if (found[i].info.exists && held.recognized) {
            entries[i] = TWFileEntry::make(images::pending(), std::move(found[i].path),
                                           std::move(held.checksum), "");
        }
    });
    for (std::size_t i = 0; i < held_.size(); ++i) {
        if (entries[i]) {
            if (entryLines_ != nullptr) {
                entryLines_->push_back(held_[i].entryLine);
            }
            pending_.enqueue(std::move(entries[i]));
        } else if (held_[i].nonEntryLine == 0) {
            takeErrorEntry(held_[i], std::move(found[i].path), found[i].info);
        } else {
            errors_.takeRecord(TWFileEntry::make(
                images::error(), listPath_, std::string(sentinels::unknown), "",
                "Line " + std::to_string(held_[i].nonEntryLine) + " is not a checksum entry"));
        }
    }
    held_.clear();
}

// An entry whose file is missing or whose checksum is none the program knows.
void ListRecords::takeErrorEntry(Held& held, std::string path, const PathInfo& info) {
    const bool exists = info.exists;
    std::string expected =
        held.recognized ? uppercaseString(held.checksum) : std::string(sentinels::unknown);
    std::string result(exists ? std::string_view() : sentinels::missing);
    std::shared_ptr<const std::string> reason = exists ? nullptr : whyMissing(path, info.error);
    errors_.takeRecord(TWFileEntry::make(images::error(), std::move(path), std::move(expected),
                                         std::move(result), std::move(reason)));
}

// Why nothing is at a listed file's path. The system's message is looked up once for a run of
// lines that fail alike, and held once for all of them: the lookup goes through the locale's
// translations, which would cost a long list of missing files a good part of its time.
std::shared_ptr<const std::string> ListRecords::whyMissing(const std::string& path, int error) {
    if (holdsNulByte(path)) {
        static const auto nulByte = std::make_shared<const std::string>("Name holds a NUL byte");
        return nulByte;
    }
    if (error != lastError_) {
        lastError_ = error;
        lastMessage_ = std::make_shared<const std::string>(systemMessage(error));
    }
    return lastMessage_;
}
