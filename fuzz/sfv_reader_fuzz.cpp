// Fuzzes the checksum-list readers with arbitrary bytes as the list file, under the name of
// each list format in turn (SFV, coreutils, BSD tags), in a small real folder so that listed
// names are found or missing, then runs the worker over what each reading queued.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../tests/core/recording_window.h"
#include "controller/tallwick.h"
#include "platform/main_thread.h"
#include "platform/path_text.h"

namespace {

// The folder the lists are read in: a file, one in a sub-folder, an empty one, a folder, a
// name holding a backslash.
// It is removed when the fuzzer ends.
struct Folder {
    std::string path = "/tmp/tallwick-fuzz-XXXXXX";
    Folder() {
        if (::mkdtemp(path.data()) == nullptr) {
            std::abort();
        }
        std::ofstream(path + "/a.bin") << "alpha";
        std::ofstream(path + "/empty");
        ::mkdir((path + "/sub").c_str(), 0755);
        std::ofstream(path + "/sub/b.bin") << "beta";
        ::mkdir((path + "/folder").c_str(), 0755);
        std::ofstream(path + "/back\\slash") << "gamma";  // found as written, not as a folder
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::string& folder() {
    static const Folder made;
    return made.path;
}

void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// Reads `bytes` as the list `name` in the folder and checks what came of it.
void readAs(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::string list = folder() + "/" + name;
    {
        std::ofstream out(list, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    RecordingWindow window;
    InlineMainThread mainThread;
    TWTallwick tallwick(window.outlets(), mainThread);
    TWTallwick::StartOptions start;
    start.startWorker = false;
    tallwick.applicationWillFinishLaunching(start);
    tallwick.parseSFVFile(list);
    const std::size_t errors = tallwick.records.size();
    for (const FileEntryRef& record : tallwick.records) {
        check(record->status() == images::error());  // the reader's own records are errors
    }
    const std::size_t queued = tallwick.pendingFiles->count();
    while (tallwick.pendingFiles->count() > 0) {
        tallwick.addFiles();
    }
    // Every queued entry names something that exists, so each leaves a record.
    check(tallwick.records.size() == errors + queued);
    const Counts& counts = tallwick.counts();
    check(counts.files == counts.verified + counts.failed + counts.errors);
    for (std::size_t row = errors; row < tallwick.records.size(); ++row) {
        const TWFileEntry& record = *tallwick.records[row];
        check(record.result().size() == 8 || record.result().size() == 32 ||
              record.result().size() == 40 || record.result().size() == 64 ||
              record.result().size() == 128 || record.result() == "Unreadable");
        // Only a checksum of hexadecimal digits is checked against a file.
        check(std::all_of(record.expected().begin(), record.expected().end(),
                          [](char c) { return hexDigitValue(c) >= 0; }));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const char* name : {"list.sfv", "list.sha256", "MD5SUMS", "release-CHECKSUM"}) {
        readAs(name, data, size);
    }
    return 0;
}
