#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/main_thread.h"

// A MainThread over a queue of tasks that the main thread drains. The front end says how the
// main thread learns that tasks wait, or drains from a loop of its own: `wakeNow` is called
// on the handing thread after a task that someone waits for was queued, `wakeSoon` after a
// posted one (a GUI runs those with its next display refresh). Both may be left empty.
class QueuedMainThread : public MainThread {
public:
    QueuedMainThread() = default;
    QueuedMainThread(std::function<void()> wakeNow, std::function<void()> wakeSoon)
        : wakeNow_(std::move(wakeNow)), wakeSoon_(std::move(wakeSoon)) {}

    bool runAndWait(std::function<void()> task) override;
    void post(std::function<void()> task) override;
    void shutDown() override;

    // Main thread: runs the tasks waiting now, in order; returns how many ran.
    int runPending() override;
    // Main thread: runs the tasks waiting now, in order, until `budget` is spent; true when
    // some are left for later. The event loop can answer the user between two such runs.
    bool runPendingWithin(std::chrono::microseconds budget);
    // Main thread: runs what waits, then goes on running what keeps coming, as long as it
    // comes within `linger` of the last and for `budget` at most. A worker handing over one
    // task after another is then answered without a trip through the event loop each time.
    int drainFor(std::chrono::microseconds linger, std::chrono::microseconds budget);
    // How many tasks wait to be run.
    std::size_t pendingCount();
    // Main thread: waits up to `seconds` for a task and runs what waits; false on time-out.
    bool waitAndRunPending(double seconds);

private:
    void enqueue(std::function<void()> task, const std::function<void()>& wake);
    bool isDown() const { return downFlag_.load(std::memory_order_acquire); }

    std::function<void()> wakeNow_;
    std::function<void()> wakeSoon_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> tasks_;
    bool down_ = false;
    std::atomic<bool> downFlag_{false};    // down_, for looking without the lock
    std::atomic<std::size_t> waiting_{0};  // tasks_.size(), the same
};
