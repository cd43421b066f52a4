// The window at work, timed from inside: the real main window and Qt main thread on the
// offscreen platform, with the worker thread running as in the program.
//
//   window_bench hash FILE crc32|md5|sha1   seconds from the start of FILE's checksum (the
//                                           progress display shown) to its row
//   window_bench add PATH ROWS              seconds from opening PATH until ROWS rows stand
//   window_bench rows N                     N rows appended one by one, then a header sort
//   window_bench paint N                    N rows, then the table's viewport repainted
//   window_bench filter N                   N rows, then the filter switched between its
//                                           toggles and a name, with and without every row
//                                           selected; then batches appended while filtered
//
// Prints "seconds <s>" lines and "peak-rss-kib <k>"; bench/compare reads them. filter prints
// "switch-ms <label> <ms>" for each switch (the click, the reset and the view's layout) and
// "append-ms <rows> <ms>" for each batch shown while filtered, then "seconds <s>": the slowest
// switch. hash and add
// also print "max-stall-ms <ms>": the longest the event loop went without running a timer due
// every millisecond, from the moment the work was handed over (for add, to a window already
// shown and painted, after the folder's walk, which runs on the main thread and is printed as
// "intake-seconds <s>"); add also prints "main-thread-cpu-ms <ms>", the processor time the
// window's thread spent meanwhile.
#include <sys/resource.h>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <ctime>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "controller/tallwick.h"
#include "platform/heap_growth.h"
#include "platform/scheduler_turns.h"
#include "ui/main_window.h"
#include "ui/qt_main_thread.h"
#include "ui/start_settings.h"

namespace {

long peakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The processor time the calling thread has used.
double threadCpuMs() {
    timespec spent{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
    return static_cast<double>(spent.tv_sec) * 1e3 + static_cast<double>(spent.tv_nsec) / 1e6;
}

// How late the event loop gets round to a timer that is due every millisecond: the longest
// gap between two of its runs, less the millisecond, is the longest stall.
class StallMeter {
public:
    StallMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void start() {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        timer_.start();
    }
    double longestStallMs() const {
        return std::max<double>(0, static_cast<double>(longest_) / 1e6 - 1);
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

struct Window {
    QtMainThread mainThread;
    TWMainWindow window;
    TWTallwick tallwick{window.outlets(), mainThread};
    Window() {
        window.connectController(&tallwick);
        tallwick.applicationWillFinishLaunching(windowStartOptions());
    }
    ~Window() { tallwick.applicationWillTerminate(); }

    // Runs the event loop until `rows` records stand and nothing waits for the worker.
    double runUntilRows(std::size_t rows) {
        QElapsedTimer clock;
        clock.start();
        while (tallwick.records.size() < rows || tallwick.pendingFiles->count() > 0) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        return static_cast<double>(clock.nsecsElapsed()) / 1e9;
    }
};

int hash(const char* file, const char* algorithm) {
    Window w;
    auto* popUp = w.window.findChild<QComboBox*>(QStringLiteral("popUpButton_checksum"));
    popUp->setCurrentText(QString::fromLatin1(algorithm).toUpper());
    w.tallwick.openFile(file);
    // The worker takes the file at its next pass, within half a second: start from there.
    while (w.tallwick.pendingFiles->count() > 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    QElapsedTimer clock;
    clock.start();
    StallMeter stalls;
    stalls.start();
    w.runUntilRows(1);
    std::printf("seconds %.4f\nresult %s\nmax-stall-ms %.1f\n",
                static_cast<double>(clock.nsecsElapsed()) / 1e9,
                w.tallwick.records[0]->result().c_str(), stalls.longestStallMs());
    return 0;
}

int add(const char* path, std::size_t rows) {
    Window w;
    // A user adds files to a window on screen: its first layout and paint (some 10-20 ms
    // here) come before, not while the rows arrive.
    (void)QTest::qWaitForWindowExposed(&w.window);
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    w.tallwick.openFile(path);
    const double intake = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    StallMeter stalls;
    stalls.start();
    const double cpuBefore = threadCpuMs();
    w.runUntilRows(rows);
    std::printf(
        "seconds %.4f\nrows %zu\nintake-seconds %.4f\nmax-stall-ms %.1f\npeak-rss-kib %ld\n"
        "main-thread-cpu-ms %.1f\n",
        static_cast<double>(clock.nsecsElapsed()) / 1e9, w.tallwick.records.size(), intake,
        stalls.longestStallMs(), peakRssKiB(), threadCpuMs() - cpuBefore);
    return 0;
}

int rows(std::size_t n) {
    Window w;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string path = "/bench/folder" + std::to_string(i % 1000) + "/file" +
                                 std::to_string((i * 7919) % n) + ".bin";
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08zX", (i * 2654435761U) & 0xFFFFFFFFU);
        w.tallwick.appendRecord(TWFileEntry::make(images::ok(), path, digits, digits));
        w.tallwick.updateUI();
        if (i % 1000 == 0) {
            QCoreApplication::processEvents();
        }
    }
    QCoreApplication::processEvents();
    std::printf("peak-rss-kib %ld\n", peakRssKiB());
    QHeaderView* header = w.window.tableView()->horizontalHeader();
    QElapsedTimer clock;
    clock.start();
    const QPoint centre(header->sectionViewportPosition(1) + header->sectionSize(1) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
    QCoreApplication::processEvents();
    std::printf("seconds %.4f\n", static_cast<double>(clock.nsecsElapsed()) / 1e9);
    return 0;
}

// A list of `n` rows with a few failures and errors among them, as a long verified list has.
void appendMixedRows(TWTallwick& tallwick, std::size_t first, std::size_t n) {
    for (std::size_t i = first; i < first + n; ++i) {
        const std::string path = "/bench/folder" + std::to_string(i % 1000) + "/file" +
                                 std::to_string(i) + (i % 3 == 0 ? ".JPG" : ".bin");
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08zX", (i * 2654435761U) & 0xFFFFFFFFU);
        const std::string result = i % 97 == 0    ? std::string("00000000")
                                   : i % 211 == 0 ? std::string(sentinels::missing)
                                                  : std::string(digits);
        tallwick.appendRecord(TWFileEntry::make(images::ok(), path, digits, result));
    }
    tallwick.updateUI();
}

double millisecondsOf(const std::function<void()>& step) {
    QElapsedTimer clock;
    clock.start();
    step();
    QCoreApplication::processEvents();  // the view lays out and paints the new rows
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

int filter(std::size_t n) {
    Window w;
    w.window.resize(820, 520);
    w.window.show();
    appendMixedRows(w.tallwick, 0, n);
    w.window.refreshDisplay();
    QCoreApplication::processEvents();
    const auto toggle = [&w](const char* name) {
        return [&w, name] { w.window.findChild<QToolButton*>(QString::fromLatin1(name))->click(); };
    };
    auto* field = w.window.findChild<QLineEdit*>(QStringLiteral("searchField_filterName"));
    // From every row shown, whatever the last run left in the settings.
    field->clear();
    toggle("button_filterAll")();
    QCoreApplication::processEvents();
    const std::pair<const char*, std::function<void()>> switches[] = {
        {"failed", toggle("button_filterFailed")},
        {"errors", toggle("button_filterErrors")},
        {"verified", toggle("button_filterVerified")},
        {"all", toggle("button_filterAll")},
        {"name-jpg", [field] { field->setText(QStringLiteral("jpg")); }},
        {"name-jpg-failed", toggle("button_filterFailed")},
        {"name-none", [field] { field->clear(); }},
        {"all-again", toggle("button_filterAll")},
    };
    double slowest = 0;
    for (bool selectAll : {false, true}) {
        if (selectAll) {
            w.window.tableView()->selectAll();
        }
        for (const auto& [label, step] : switches) {
            const double ms = millisecondsOf(step);
            slowest = std::max(slowest, ms);
            std::printf("switch-ms %s%s %.2f\n", label, selectAll ? "-selected" : "", ms);
        }
    }
    toggle("button_filterFailed")();
    for (std::size_t batch = 0; batch < 5; ++batch) {
        const std::size_t rows = 5000;
        const double ms = millisecondsOf([&] {
            appendMixedRows(w.tallwick, w.tallwick.records.size(), rows);
            w.window.refreshDisplay();
        });
        std::printf("append-ms %zu %.2f\n", rows, ms);
    }
    std::printf("rows %zu\nvisible %d\nseconds %.4f\npeak-rss-kib %ld\n", w.tallwick.records.size(),
                w.window.tableModel()->rowCount(), slowest / 1e3, peakRssKiB());
    return 0;
}

// The table's paint with `n` rows, scrolled to its end as while rows arrive: the median of
// 200 repaints of its viewport.
int paint(std::size_t n) {
    Window w;
    w.window.resize(820, 520);
    w.window.show();
    (void)QTest::qWaitForWindowExposed(&w.window);
    appendMixedRows(w.tallwick, 0, n);
    w.window.refreshDisplay();
    QCoreApplication::processEvents();
    w.window.tableView()->scrollToBottom();
    QCoreApplication::processEvents();
    QWidget* viewport = w.window.tableView()->viewport();
    std::vector<double> ms;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer clock;
        clock.start();
        viewport->repaint();
        ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    std::printf("paint-ms %.3f\nseconds %.6f\n", median, median / 1e3);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    growHeapsInLargeSteps();  // as the program does, first thing
    askForShortTurns();       // as the window does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tallwick"));
    QApplication::setApplicationName(QStringLiteral("Tallwick Bench"));
    // Every run starts from the first start's settings: what one run chose (an algorithm, a
    // filter that hides rows) must not change what the next one measures.
    QSettings().clear();
    if (argc == 4 && std::strcmp(argv[1], "hash") == 0) {
        return hash(argv[2], argv[3]);
    }
    if (argc == 4 && std::strcmp(argv[1], "add") == 0) {
        return add(argv[2], std::strtoull(argv[3], nullptr, 10));
    }
    if (argc == 3 && std::strcmp(argv[1], "rows") == 0) {
        return rows(std::strtoull(argv[2], nullptr, 10));
    }
    if (argc == 3 && std::strcmp(argv[1], "paint") == 0) {
        return paint(std::strtoull(argv[2], nullptr, 10));
    }
    if (argc == 3 && std::strcmp(argv[1], "filter") == 0) {
        return filter(std::strtoull(argv[2], nullptr, 10));
    }
    std::fprintf(
        stderr,
        "usage: window_bench hash FILE ALGORITHM | add PATH ROWS | rows N | paint N | filter N\n");
    return 2;
}
