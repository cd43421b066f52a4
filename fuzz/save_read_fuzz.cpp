// Fuzzes the save-then-read round trip: arbitrary file names (bytes) and checksums become real
// files in a scratch folder and records for them; the list saved for them, beside them, below
// them or above them, straight or through a linked folder, is read back. Every record with a
// checksum comes back as the same file with the same checksum, except those whose names the
// writer left out and counted, which are exactly the names holding a line break or a NUL.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../tests/core/recording_window.h"
#include "controller/tallwick.h"
#include "intake/sfv_writer.h"
#include "platform/main_thread.h"
#include "platform/real_path.h"

namespace {

void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// The scratch folder, made once per process and removed when the fuzzer ends; each run works
// in a fresh "w" inside it.
struct Scratch {
    std::string path = "/tmp/tallwick-save-fuzz-XXXXXX";
    Scratch() {
        check(::mkdtemp(path.data()) != nullptr);
        path = realPathOf(path).value();
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::string& scratch() {
    static const Scratch made;
    return made.path;
}

// A fresh work folder: the list's folders "l" and "l/m", and "link" leading to "l/m".
std::string freshWorkFolder() {
    const std::string work = scratch() + "/w";
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
    check(::mkdir(work.c_str(), 0755) == 0);
    check(::mkdir((work + "/l").c_str(), 0755) == 0);
    check(::mkdir((work + "/l/m").c_str(), 0755) == 0);
    check(::symlink("l/m", (work + "/link").c_str()) == 0);
    return work;
}

bool breaksTheLine(const std::string& name) {
    return name.find_first_of(std::string("\n\r\0", 3)) != std::string::npos;
}

// Whether `name`, taken from the work folder, stays inside it as text (links in it only lead
// deeper, so it then stays inside it on the disk as well).
bool staysInside(const std::string& name) {
    int depth = 0;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        const std::string component = name.substr(start, slash - start);
        if (component.size() > 255) {
            return false;
        }
        depth += component == ".." ? -1 : (component.empty() || component == ".") ? 0 : 1;
        if (depth < 0) {
            return false;
        }
        start = slash + 1;
    }
    return true;
}

// Makes the folders on the way to `path` and a file there; whether a regular file stands at
// `path` afterwards, with its real path.
std::optional<std::string> makeFile(const std::string& work, const std::string& name) {
    const std::string path = work + "/" + name;
    for (std::size_t slash = path.find('/', work.size() + 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::close(fd);
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return realPathOf(path);
}

std::string checksumFrom(FuzzedDataProvider& input) {
    static constexpr std::size_t lengths[] = {8, 32, 40};
    static constexpr char digits[] = "0123456789ABCDEF";
    const std::size_t length = lengths[input.ConsumeIntegralInRange<std::size_t>(0, 2)];
    std::string checksum;
    for (std::size_t i = 0; i < length; ++i) {
        checksum.push_back(digits[input.ConsumeIntegral<std::uint8_t>() % 16]);
    }
    return checksum;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The list at `list` read as a drop of it would read it: the real path and checksum of each
// queued entry. Every listed file exists, so no error record may come but the list's own when
// it holds no entry (every record was left out).
Pairs readBack(const std::string& list) {
    RecordingWindow window;
    InlineMainThread mainThread;
    TWTallwick tallwick(window.outlets(), mainThread);
    TWTallwick::StartOptions start;
    start.startWorker = false;
    tallwick.applicationWillFinishLaunching(start);
    tallwick.parseSFVFile(list);
    Pairs pairs;
    while (FileEntryRef entry = tallwick.pendingFiles->dequeue()) {
        const std::optional<std::string> real = realPathOf(entry->filepath());
        check(real.has_value());
        pairs.emplace_back(*real, entry->expected());
    }
    check(tallwick.records.size() == (pairs.empty() ? 1U : 0U));
    if (pairs.empty()) {
        check(tallwick.records[0]->filepath() == list);
        check(tallwick.records[0]->reason() == "No checksum entries in this list");
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string work = freshWorkFolder();
    static const char* const listPlaces[] = {"list.sfv", "l/list.sfv", "l/m/list.sfv",
                                             "link/list.sfv"};
    const std::string list =
        work + "/" + listPlaces[input.ConsumeIntegralInRange<std::size_t>(0, 3)];

    RecordList records;
    Pairs expected;
    std::size_t breaking = 0;
    const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, 24);
    for (std::size_t i = 0; i < count && input.remaining_bytes() > 0; ++i) {
        const bool computed = input.ConsumeIntegralInRange<int>(0, 7) != 0;
        const std::string checksum = computed ? checksumFrom(input) : "Missing";
        const std::string name = input.ConsumeRandomLengthString(64);
        if (breaksTheLine(name)) {  // no such file can be made; the writer must leave it out
            records.append(TWFileEntry::make(images::ok(), work + "/" + name, "", checksum));
            breaking += computed ? 1 : 0;
            continue;
        }
        if (!staysInside(name)) {
            continue;
        }
        const std::optional<std::string> real = makeFile(work, name);
        if (!real) {
            continue;  // a folder there already, a file on the way: no file of that name
        }
        records.append(TWFileEntry::make(images::ok(), work + "/" + name, "", checksum));
        if (computed) {
            expected.emplace_back(*real, checksum);
        }
    }
    struct stat info {};
    if (::stat(list.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return 0;  // a name made a folder where the list goes
    }
    const SaveOutcome saved = saveSFVFile(records, "1", list);
    check(saved.ok);
    check(saved.leftOutNames == breaking);
    std::sort(expected.begin(), expected.end());
    check(readBack(list) == expected);
    return 0;
}
