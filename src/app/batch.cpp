#include "app/batch.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/terminal_window.h"
#include "controller/counts.h"
#include "controller/main_thread.h"
#include "controller/tallwick.h"
#include "intake/sfv_writer.h"

namespace {

const char* stateName(RecordState state) {
    switch (state) {
        case RecordState::verified:
            return "verified";
        case RecordState::failed:
            return "failed";
        case RecordState::error:
            break;
    }
    return "error";
}

void printRecords(const RecordList& records, const Counts& counts) {
    for (const FileEntryRef& record : records) {
        const std::string line = std::string(stateName(classify(*record))) + "\t" +
                                 record->expected() + "\t" + record->result() + "\t" +
                                 record->filepath() + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    std::printf("files: %zu verified: %zu failed: %zu errors: %zu\n", counts.files, counts.verified,
                counts.failed, counts.errors);
    std::fflush(stdout);
}

std::string workingFolder() {
    std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
    return folder ? std::string(folder.get()) : std::string("/");
}

// The real path of a folder named by "." or "..", which intake would take for hidden.
std::string resolved(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : path;
}

int save(const TWTallwick& tallwick, const std::string& path) {
    const SaveOutcome outcome = saveSFVFile(tallwick.records, tallwick._applicationVersion(), path);
    if (outcome.leftOutNames > 0) {
        std::fprintf(stderr,
                     "tallwick: %zu file name(s) hold a line break and were left out of %s\n",
                     outcome.leftOutNames, path.c_str());
    }
    if (!outcome.ok) {
        std::fprintf(stderr, "tallwick: could not save %s: %s\n", path.c_str(),
                     outcome.error.c_str());
        return batch_exit::saveFailed;
    }
    return batch_exit::ok;
}

}  // namespace

std::string absolutePathForIntake(const std::string& argument, const std::string& workingFolder) {
    std::string joined =
        argument.empty() || argument[0] != '/' ? workingFolder + "/" + argument : argument;
    // Drop "." components and doubled or trailing slashes; ".." stays for the kernel.
    std::string clean;
    std::size_t start = 0;
    while (start <= joined.size()) {
        std::size_t end = joined.find('/', start);
        if (end == std::string::npos) {
            end = joined.size();
        }
        const std::string part = joined.substr(start, end - start);
        if (!part.empty() && part != ".") {
            clean += "/" + part;
        }
        start = end + 1;
    }
    if (clean.empty()) {
        return "/";
    }
    const std::size_t lastSlash = clean.rfind('/');
    if (clean.compare(lastSlash + 1, std::string::npos, "..") == 0) {
        return resolved(clean);
    }
    return clean;
}

int runBatch(const BatchOptions& options) {
    InlineMainThread mainThread;
    TerminalWindow window(::isatty(STDERR_FILENO) == 1 ? stderr : nullptr, options.algorithmIndex);
    TWTallwick tallwick(window.outlets(), mainThread);
    TWTallwick::StartOptions start;
    start.startWorker = false;  // passes run here, back to back
    tallwick.applicationWillFinishLaunching(start);

    const std::string folder = workingFolder();
    for (const std::string& path : options.paths) {
        tallwick.processFiles({absolutePathForIntake(path, folder)});
    }
    while (tallwick.pendingFiles->count() > 0) {
        tallwick.addFiles();
    }
    window.line.clear();

    const Counts counts = tallwick.counts();
    printRecords(tallwick.records, counts);
    if (counts.files == 0) {
        std::fputs("tallwick: nothing to verify\n", stderr);
        return batch_exit::notOk;
    }
    if (!options.saveTo.empty()) {
        const int saved = save(tallwick, options.saveTo);
        if (saved != batch_exit::ok) {
            return saved;
        }
    }
    return counts.failed == 0 && counts.errors == 0 ? batch_exit::ok : batch_exit::notOk;
}
