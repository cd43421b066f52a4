#include "ui/qt_main_thread.h"

#include <QMetaObject>

#include "ui/frame_budget.h"

namespace {
constexpr int kRefreshMs = 16;
// The most one drain runs before the event loop gets its turn again (input, the table's
// refresh and painting, which take some 5 ms each with many rows): records that arrive
// faster than this are taken in over several frames.
constexpr std::chrono::milliseconds kDrainBudget{3};
}  // namespace

QtMainThread::QtMainThread(QObject* parent)
    : QObject(parent), QueuedMainThread([this] { wakeNow(); }, [this] { wakeSoon(); }) {
    refresh_.setSingleShot(true);
    refresh_.setInterval(kRefreshMs);
    connect(&refresh_, &QTimer::timeout, this, [this] {
        refreshPosted_ = false;
        drain();
    });
}

void QtMainThread::wakeNow() {
    if (!drainPosted_.exchange(true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                drainPosted_ = false;
                drain();
            },
            Qt::QueuedConnection);
    }
}

void QtMainThread::wakeSoon() {
    if (!refreshPosted_.exchange(true)) {
        QMetaObject::invokeMethod(
            this, [this] { refresh_.start(FrameBudget::ofMainLoop().msUntilNextFrame()); },
            Qt::QueuedConnection);
    }
}

// The records come first: a drain takes its own budget whatever the frame has left, and goes
// on in the same frame while its share lasts; the rows to show get what remains.
void QtMainThread::drain() {
    FrameBudget& frame = FrameBudget::ofMainLoop();
    const auto began = FrameBudget::Clock::now();
    const bool more = runPendingWithin(kDrainBudget);
    frame.spend(FrameBudget::Clock::now() - began);
    if (!more) {
        return;
    }
    if (frame.timeLeft() > FrameBudget::Clock::duration::zero()) {
        wakeNow();
    } else {
        drainNextFrame();
    }
}

// What is left waits for the next frame; a later wake-up of a worker finds the drain due.
void QtMainThread::drainNextFrame() {
    refreshPosted_ = true;
    refresh_.start(FrameBudget::ofMainLoop().msUntilNextFrame());
}
