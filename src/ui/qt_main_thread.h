#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>

#include "platform/queued_main_thread.h"

// The worker's way to the Qt main thread. A task someone waits for wakes the event loop at
// once; posted tasks (records, progress) run with the next display refresh, at most 60 times
// a second, so a fast worker is never slowed down by the display; a drain that would take
// long is cut into frames, so that the event loop never stalls for it. Create it on the main
// thread.
class QtMainThread : public QObject, public QueuedMainThread {
    Q_OBJECT
public:
    explicit QtMainThread(QObject* parent = nullptr);

private:
    void wakeNow();
    void wakeSoon();
    void drain();
    void drainNextFrame();

    std::atomic<bool> drainPosted_{false};
    std::atomic<bool> refreshPosted_{false};
    QTimer refresh_;
};
