#include "ui/qt_main_thread.h"

#include <QMetaObject>

namespace {
constexpr int kRefreshMs = 16;
// The most one drain runs before the event loop gets its turn again (input, the table's
// refresh and painting, which take some 5 ms each with many rows):
// records that arrive faster than this are taken in over several turns.
constexpr std::chrono::milliseconds kDrainBudget{4};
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
            this, [this] { refresh_.start(); }, Qt::QueuedConnection);
    }
}

void QtMainThread::drain() {
    if (runPendingWithin(kDrainBudget)) {
        wakeNow();  // the rest right after the events that wait
    }
}
