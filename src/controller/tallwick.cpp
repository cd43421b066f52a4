#include "controller/tallwick.h"

#include "tallwick_version.h"

std::string TWTallwick::buildVersion() {
    return TALLWICK_VERSION;
}

TWTallwick::TWTallwick(const Outlets& outlets, MainThread& mainThread, std::string version)
    : Outlets(outlets), mainThread_(mainThread), version_(std::move(version)) {}

TWTallwick::~TWTallwick() {
    if (worker_.joinable()) {
        applicationWillTerminate();
    }
    NotificationCenter::defaultCenter().removeObserver(removeObserver_);
}

void TWTallwick::applicationWillFinishLaunching(StartOptions options) {
    records.clear();
    pendingFiles = std::make_unique<AIQueue<const TWFileEntry>>();
    passInterval_ = options.passInterval;
    reportsProgress_ = options.reportProgress;
    // The flag is set right after the thread starts; the worker's first pass comes only
    // after its first wait, by which time it is long set.
    if (options.startWorker) {
        worker_ = std::thread(&TWTallwick::fileAddingThread, this);
    }
    continueProcessing = true;
    window_main->setup_toolbar();
    window_main->installStatusCell();
    window_main->registerForDraggedTypes();
    removeObserver_ = NotificationCenter::defaultCenter().addObserver(
        kRemoveRecordNotification, [this] { removeSelectedRecords(); });
    button_stop->setEnabled(false);
    updateUI();
    window_main->showMainWindow();
}

void TWTallwick::applicationWillTerminate() {
    {
        std::lock_guard<std::mutex> guard(timerLock_);
        terminating_ = true;
    }
    timerWake_.notify_all();
    if (pendingFiles) {
        pendingFiles->dump();
    }
    mainThread_.shutDown();
    if (worker_.joinable()) {
        worker_.join();
    }
}

void TWTallwick::setFileOpener(FileOpener* opener) {
    fileOpener_ = opener == nullptr ? &posixOpener_ : opener;
}
