// The records of a checksum list's entries, and the looking up of their names.
#include "intake/list_records.h"

#include <algorithm>
#include <cstdint>
#include <memory>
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

// The pending entries of one piece of a list, held as their paths' and checksums' bytes: the
// list's folder once, and of each entry its path past the folder (or whole, when it lies
// elsewhere) and its checksum. A record is made of each as the queue hands it out.
class PendingEntries : public AIQueueBundle<const TWFileEntry> {
public:
    explicit PendingEntries(std::string folder) : folder_(std::move(folder)) {
        if (!folder_.ends_with('/')) {
            folder_.push_back('/');
        }
    }

    void add(std::string_view path, std::string_view expected) {
        const bool inFolder = path.starts_with(folder_);
        bytes_.push_back(inFolder ? kInFolder : kElsewhere);
        bytes_.append(inFolder ? path.substr(folder_.size()) : path);
        starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
        bytes_.append(expected);
        starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
    }
    std::size_t remaining() const override { return starts_.size() / 2; }
    // Gives back the room the texts grew into beyond their bytes: held until the worker
    // takes the entries, that would be some two thirds as much again.
    void fit() {
        bytes_.shrink_to_fit();
        starts_.shrink_to_fit();
    }

    FileEntryRef takeLast() override {
        const std::uint32_t end = starts_.back();
        starts_.pop_back();
        const std::uint32_t middle = starts_.back();
        starts_.pop_back();
        const std::uint32_t begin = starts_.empty() ? 0 : starts_.back();
        const std::string_view all = bytes_;
        const bool inFolder = all[begin] == kInFolder;
        std::string path = inFolder ? folder_ : std::string();
        path.append(all.substr(begin + 1, middle - begin - 1));
        std::string expected(all.substr(middle, end - middle));
        bytes_.resize(begin);
        return TWFileEntry::make(images::pending(), std::move(path), std::move(expected), "");
    }

private:
    static constexpr char kInFolder = 'f';
    static constexpr char kElsewhere = 'e';
    std::string folder_;
    std::string bytes_;                  // each entry: its mark, its path, its checksum
    std::vector<std::uint32_t> starts_;  // where each entry's checksum and the next entry begin
};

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
    // The names are looked up on several threads; the pending entries go to the queue as one
    // bundle, whose records are made only as the queue hands them out (a long list is not
    // held as records), and the error records are made here, where the system's messages are
    // kept.
    std::vector<Found> found(held_.size());
    const int threads = std::min<int>(
        {usableCores(), kMostLookupThreads, static_cast<int>(held_.size() / kLookupsPerThread)});
    parallelFor(held_.size(), threads, [this, &found](std::size_t i) {
        const Held& held = held_[i];
        if (held.nonEntryLine == 0) {
            found[i] = lookUp(folder_, held.name, held.how);
        }
    });
    auto pending = std::make_unique<PendingEntries>(folder_);
    for (std::size_t i = 0; i < held_.size(); ++i) {
        const bool isEntry = held_[i].nonEntryLine == 0;
        if (isEntry && found[i].info.exists && held_[i].recognized) {
            if (entryLines_ != nullptr) {
                entryLines_->push_back(held_[i].entryLine);
            }
            pending->add(found[i].path, held_[i].checksum);
        } else if (isEntry) {
            takeErrorEntry(held_[i], std::move(found[i].path), found[i].info);
        } else {
            errors_.takeRecord(TWFileEntry::make(
                images::error(), listPath_, std::string(sentinels::unknown), "",
                "Line " + std::to_string(held_[i].nonEntryLine) + " is not a checksum entry"));
        }
    }
    pending->fit();
    pending_.enqueueBundle(std::move(pending));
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
