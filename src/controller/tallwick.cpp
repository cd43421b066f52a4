/*
 * Starts and ends the controller's worker and feeds it files. Start-up builds the queue and the
 * worker over it, and must come before any intake, which dereferences `pendingFiles`. Paths go
 * through processFiles into that queue, intake's error records go straight to the list through
 * IntakeRecords, and wakeWorker sets the worker going. What the worker hands over waits until the
 * main thread runs it, and termination shuts that path down before joining the thread.
 */
#include "controller/tallwick.h"

#include "controller/worker_link.h"
#include "intake/list_format.h"
#include "platform/file_system.h"
#include "tallwick_version.h"

std::string TWTallwick::buildVersion() {
    return TALLWICK_VERSION;
}

// `worker_` is declared last, so it is destroyed before the link and the queue its ports are built
// on; keep that order.
TWTallwick::TWTallwick(const Outlets& outlets, MainThread& mainThread, std::string version)
    : Outlets(outlets),
      mainThread_(mainThread),
      version_(std::move(version)),
      workerLink_(std::make_unique<WorkerLink>(*this, mainThread)) {}

TWTallwick::~TWTallwick() {
    if (worker_) {
        applicationWillTerminate();
    }
    // The observer's callback captures `this`, so it must be gone before the object is.
    NotificationCenter::defaultCenter().removeObserver(removeObserver_);
}

void TWTallwick::applicationWillFinishLaunching(StartOptions options) {
    worker_.reset();  // a second start-up: the old worker goes before its queue
    records.clear();
    comparisons_.clear();
    pendingFiles = std::make_unique<AIQueue<const TWFileEntry>>();
    worker_ = std::make_unique<Worker>(
        Worker::Ports{*pendingFiles, *workerLink_, *workerLink_, *workerLink_, continueProcessing},
        Worker::Options{options.passInterval, options.reportProgress, options.workerThreads});
    // An opener or disk rule set before launch was only remembered, as no worker existed; both are
    // handed over here, before the thread starts.
    worker_->setFileOpener(fileOpener_);
    worker_->setDiskRule(diskRule_);
    // The flag is set right after the thread starts; the worker's first pass comes only
    // after its first wait, by which time it is long set.
    if (options.startWorker) {
        worker_->start();
    }
    continueProcessing = true;
    window_main->setup_toolbar();
    window_main->installStatusCell();
    window_main->registerForDraggedTypes();
    removeObserver_ = NotificationCenter::defaultCenter().addObserver(
        kRemoveRecordNotification, [this] { removeSelectedRecords(); });
    button_stop->setEnabled(false);
    workerLink_->publishAlgorithm(algorithmAtIndex(popUpButton_checksum->indexOfSelectedItem()));
    updateUI();
    window_main->showMainWindow();
}

// `worker_` stays set afterwards, so the destructor goes through these steps once more.
void TWTallwick::applicationWillTerminate() {
    if (worker_) {
        worker_->requestTermination();
    }
    if (pendingFiles) {
        pendingFiles->dump();
    }
    mainThread_.shutDown();  // releases a worker waiting for the main thread
    if (worker_) {
        // Joining any earlier could hang: this thread runs no tasks while it waits here, so a
        // worker blocked in a hand-off would never finish.
        worker_->join();
    }
}

void TWTallwick::addFiles() {
    if (worker_) {
        worker_->addFiles();
    }
}

bool TWTallwick::workerIsIdle() const {
    return !worker_ || worker_->isIdle();
}

void TWTallwick::stopClicked() {
    if (worker_) {
        worker_->stopClicked();
    }
}

int TWTallwick::defaultWorkerThreads() {
    return Worker::defaultThreadCount();
}

int TWTallwick::mostWorkerThreads() {
    return Worker::kMostThreads;
}

void TWTallwick::wakeWorker() {
    // Published before the wake, so that the pass it brings finds the present choice.
    workerLink_->publishAlgorithm(algorithmAtIndex(popUpButton_checksum->indexOfSelectedItem()));
    if (worker_) {
        worker_->wake();
    }
}

void TWTallwick::catchUpWithWorker() {
    mainThread_.runPending();
}

void TWTallwick::setDiskRule(DiskRule* rule) {
    diskRule_ = rule;
    if (worker_) {
        worker_->setDiskRule(rule);
    }
}

void TWTallwick::setFileOpener(FileOpener* opener) {
    fileOpener_ = opener;
    if (worker_) {
        worker_->setFileOpener(opener);
    }
}

PathIntake::Outcome TWTallwick::processFiles(const std::vector<std::string>& paths,
                                             PathIntake::Options options) {
    // Goes by the name alone, and the last match wins: of a.sfv and c.sfv, c.sfv is kept, whether
    // or not it exists.
    for (const std::string& path : paths) {
        if (listFormatOfName(path) != ListFormat::none) {
            lastListPath = path;
        }
    }
    PathIntake::Outcome outcome =
        PathIntake(*pendingFiles, intakeRecords_, options).processFiles(paths);
    wakeWorker();
    return outcome;
}

namespace {

// "1 hidden name was skipped", "3 hidden names were skipped"; "" for none.
std::string hiddenNamesNote(std::size_t count) {
    if (count == 0) {
        return {};
    }
    return count == 1 ? "1 hidden name was skipped"
                      : std::to_string(count) + " hidden names were skipped";
}

}  // namespace

void TWTallwick::addPaths(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        if (onListUsed && listFormatOfName(path) != ListFormat::none) {
            const PathInfo info = pathInfo(path);
            // Unlike `lastListPath`, this takes only a list that exists and is no folder.
            if (info.exists && !info.isFolder) {
                onListUsed(path);  // a list the user opened
            }
        }
    }
    const PathIntake::Outcome outcome = processFiles(paths, addOptions());
    intakeNote_ = hiddenNamesNote(outcome.hiddenSkipped.size());
    // While a pass shows its file, the note waits for the pass's end (endProgress).
    if (progressBar_progress->isHidden()) {
        // Set even when empty: after "3 hidden names were skipped", an add that skips none clears
        // and hides the line.
        textField_status->setStringValue(intakeNote_);
        textField_status->setHidden(intakeNote_.empty());
    }
}

PathIntake::Options TWTallwick::addOptions() const {
    PathIntake::Options options;
    options.verifyWithListBesideFile = verifyWithListBesideFile;
    return options;
}

// Unlike processFiles, this neither wakes the worker nor changes `lastListPath`.
void TWTallwick::parseSFVFile(const std::string& path) {
    readChecksumList(path, *pendingFiles, intakeRecords_);
}

void TWTallwick::IntakeRecords::takeRecord(FileEntryRef record) {
    owner_.appendRecord(std::move(record));
    owner_.updateUI();
}
