#include "ui/qt_main_thread.h"

#include <QMetaObject>

namespace {
constexpr int kRefreshMs = 16;
}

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
    runPending();
}
