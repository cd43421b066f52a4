#include "ui/qt_main_thread.h"

#include <QMetaObject>
#include <algorithm>

#include "ui/frame_budget.h"

namespace {
constexpr int kRefreshMs = 16;
// The most one drain runs before the event loop gets its turn again (input, the table's
// refresh and painting, which take some 5 ms each with many rows): records that arrive
// faster than this are taken in over several frames. A drain whose frame has spent its
// share still runs for the least, so that records move on however busy the window is.
constexpr std::chrono::microseconds kDrainBudget{3000};
constexpr std::chrono::microseconds kDrainLeast{1000};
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

// The records come first: a drain takes what the frame's share has left, the least at least,
// and goes on in the same frame while the share lasts; the rows to show get what remains.
void QtMainThread::drain() {
    FrameBudget& frame = FrameBudget::ofMainLoop();
    const auto budget =
        std::clamp(std::chrono::duration_cast<std::chrono::microseconds>(frame.timeLeft()),
                   kDrainLeast, kDrainBudget);
    const auto began = FrameBudget::Clock::now();
    const bool more = runPendingWithin(budget);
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
