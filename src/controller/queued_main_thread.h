#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "controller/main_thread.h"

// A MainThread over a queue of tasks that the main thread drains. The front end says how the
// main thread learns that tasks wait (`wake`, called on the handing thread after each one is
// queued; a GUI posts an event that calls runPending) or drains from its own loop.
class QueuedMainThread : public MainThread {
  public:
    explicit QueuedMainThread(std::function<void()> wake = nullptr) : wake_(std::move(wake)) {}

    bool runAndWait(std::function<void()> task) override;
    void post(std::function<void()> task) override;
    void shutDown() override;

    // Main thread: runs the tasks waiting now, in order; returns how many ran.
    int runPending();
    // How many tasks wait to be run.
    std::size_t pendingCount();
    // Main thread: waits up to `seconds` for a task and runs what waits; false on time-out.
    bool waitAndRunPending(double seconds);

  private:
    void enqueue(std::function<void()> task);

    std::function<void()> wake_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> tasks_;
    bool down_ = false;
};
