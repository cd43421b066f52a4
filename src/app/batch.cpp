#include "app/batch.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/console.h"
#include "app/record_output.h"
#include "app/terminal_window.h"
#include "checksum/checksum.h"
#include "controller/counts.h"
#include "controller/record_words.h"
#include "controller/tallwick.h"
#include "intake/list_format.h"
#include "intake/sfv_writer.h"
#include "platform/file_system.h"
#include "platform/queued_main_thread.h"

namespace {

// Hands the arguments to intake, in order, as one intake; one at which nothing exists is a
// "Missing" record. An argument skipped for its hidden name is told on stderr, as given.
void takeIn(TWTallwick& tallwick, const BatchOptions& options) {
    std::vector<std::string> paths;
    paths.reserve(options.paths.size());
    for (const std::string& argument : options.paths) {
        paths.push_back(absolutePathForIntake(argument, options.workingFolder));
    }
    const PathIntake::Outcome outcome =
        tallwick.processFiles(paths, {.missingPathsAreRecords = true});
    for (const std::size_t skipped : outcome.hiddenSkipped) {
        printError(options.paths.at(skipped) + ": skipped (a hidden name)");
    }
}

// The format of the list `path`: its extension's, SFV for any other.
SaveFormat formatToSave(const std::string& path) {
    return saveFormatOfPath(path).value_or(SaveFormat::sfv);
}

int save(const TWTallwick& tallwick, const std::string& path) {
    if (const std::string changes = saveChangesWarning(tallwick.records); !changes.empty()) {
        printError(changes);
    }
    const SaveFormat format = formatToSave(path);
    const SaveOutcome outcome =
        saveSFVFile(tallwick.records, tallwick._applicationVersion(), path, format);
    if (outcome.leftOutNames > 0) {
        printError(std::to_string(outcome.leftOutNames) +
                   (format == SaveFormat::sfv ? " file name(s) hold a line break"
                                              : " file name(s) hold a NUL byte") +
                   " and were left out of " + path);
    }
    if (outcome.leftOutOtherAlgorithm > 0) {
        printError(std::to_string(outcome.leftOutOtherAlgorithm) +
                   " file(s) checksummed with another algorithm than " +
                   std::string(algorithmTitle(*saveFormatInfo(format).algorithm)) +
                   " were left out of " + path);
    }
    if (!outcome.ok) {
        printError("could not save " + path + ": " + outcome.error);
        return batch_exit::saveFailed;
    }
    return batch_exit::ok;
}

// The pop-up's stand-in: --algorithm, else the algorithm of the list to save, else CRC-32.
int algorithmIndexFor(const BatchOptions& options) {
    if (options.algorithmGiven || options.saveTo.empty()) {
        return options.algorithmIndex;
    }
    const std::optional<ChecksumAlgorithm> listed =
        saveFormatInfo(formatToSave(options.saveTo)).algorithm;
    return listed ? static_cast<int>(*listed) : options.algorithmIndex;
}

// Seconds between passes that nothing wakes: none comes by the clock.
constexpr double kNoTimedPasses = 1e9;
// How long the main thread waits for the worker's next task before it looks again.
constexpr double kInboxLook = 0.005;

// Whether the worker is done with all that was taken in and its records have all been run
// in from the inbox.
bool allRecordsIn(const TWTallwick& tallwick, QueuedMainThread& mainThread) {
    return tallwick.pendingFiles->count() == 0 && tallwick.workerIsIdle() &&
           mainThread.pendingCount() == 0;
}

// Records the batch mode holds at most before it writes them out and lets them go, when no
// --save needs them all at the end: a list of millions of entries is not held whole.
constexpr std::size_t kRecordsHeld = 65536;

// Writes the records as they come, counts them, and, unless they are to be saved, lets go of
// those it has written once many are held. On a terminal it writes them only then, or at the
// end, taking the progress line off first.
class RecordWriter {
public:
    RecordWriter(TWTallwick& tallwick, TerminalWindow& window, const BatchOptions& options)
        : tallwick_(tallwick),
          window_(window),
          output_(options.output),
          letGo_(options.saveTo.empty()) {}

    // Called for each record appended.
    void recordAppended() {
        if (letGo_ && tallwick_.records.size() >= kRecordsHeld) {
            window_.line.clear();
            writeNew();
            tallwick_.records.clear();
            written_ = 0;
        }
    }
    // Writes the records not yet written.
    void writeNew() {
        const RecordList& records = tallwick_.records;
        for (std::size_t row = written_; row < records.size(); ++row) {
            counts_.add(records[row]->state());
        }
        written_ = printRecordsFrom(records, written_, output_);
    }
    // Every record written so far, counted, whether still held or let go.
    const Counts& counts() const { return counts_; }

private:
    TWTallwick& tallwick_;
    TerminalWindow& window_;
    const RecordOutput& output_;
    const bool letGo_;
    std::size_t written_ = 0;
    Counts counts_;
};

int verdict(const Counts& counts) {
    return counts.failed == 0 && counts.errors == 0 ? batch_exit::ok : batch_exit::notOk;
}

}  // namespace

int runBatch(const BatchOptions& options) {
    if (::isatty(STDOUT_FILENO) == 0) {
        // Into a pipe or a file the records go in large writes rather than a page each.
        static std::array<char, std::size_t{64} << 10> outputBuffer;
        std::setvbuf(stdout, outputBuffer.data(), _IOFBF, outputBuffer.size());
    }
    QueuedMainThread mainThread;
    const bool onTerminal = ::isatty(STDERR_FILENO) == 1;
    TerminalWindow window(onTerminal ? stderr : nullptr, algorithmIndexFor(options));
    TWTallwick tallwick(window.outlets(), mainThread);
    TWTallwick::StartOptions start;
    start.passInterval = kNoTimedPasses;  // the intake's wake-up starts the one pass needed
    start.reportProgress = onTerminal;    // no one else would see it
    start.workerThreads = options.jobs > 0 ? options.jobs : TWTallwick::defaultWorkerThreads();
    tallwick.applicationWillFinishLaunching(start);

    RecordWriter writer(tallwick, window, options);
    window.table.onRowsInserted = [&writer] { writer.recordAppended(); };
    takeIn(tallwick, options);
    // The pass runs on the worker's thread; this one takes its records in as they come and,
    // with no progress line to keep whole, writes them out at once, while they are fresh.
    while (!allRecordsIn(tallwick, mainThread)) {
        mainThread.waitAndRunPending(kInboxLook);
        if (!onTerminal) {
            writer.writeNew();
        }
    }
    tallwick.applicationWillTerminate();
    window.table.onRowsInserted = nullptr;
    window.line.clear();

    writer.writeNew();
    const Counts counts = writer.counts();
    printCounts(counts, options.output);
    const bool wrote = finishStandardOutput();
    if (counts.files == 0) {
        printError("nothing to verify");
        return batch_exit::notOk;
    }
    if (!options.saveTo.empty()) {
        const int saved = save(tallwick, options.saveTo);
        if (saved != batch_exit::ok) {
            return saved;
        }
    }
    return wrote ? verdict(counts) : batch_exit::notOk;
}
