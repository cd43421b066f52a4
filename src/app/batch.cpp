#include "app/batch.h"

#include <unistd.h>

#include <cstdio>

#include "app/terminal_window.h"
#include "controller/counts.h"
#include "controller/tallwick.h"
#include "intake/sfv_writer.h"
#include "platform/file_system.h"
#include "platform/main_thread.h"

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

int runBatch(const BatchOptions& options) {
    InlineMainThread mainThread;
    const bool onTerminal = ::isatty(STDERR_FILENO) == 1;
    TerminalWindow window(onTerminal ? stderr : nullptr, options.algorithmIndex);
    TWTallwick tallwick(window.outlets(), mainThread);
    TWTallwick::StartOptions start;
    start.startWorker = false;          // passes run here, back to back
    start.reportProgress = onTerminal;  // no one else would see it
    tallwick.applicationWillFinishLaunching(start);

    const std::string folder = currentDirectoryPath();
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
