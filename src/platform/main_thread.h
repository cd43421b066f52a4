#pragma once

#include <functional>

// The worker's way to the main thread. Tasks run on the main thread in the order they were
// handed over, whichever of the two calls handed them over.
class MainThread {
public:
    virtual ~MainThread() = default;

    // Runs `task` on the main thread and returns once it has run: true. Returns false at
    // once, without running it, after shutDown, and releases a caller already waiting when
    // shutDown comes.
    virtual bool runAndWait(std::function<void()> task) = 0;

    // Hands `task` over without waiting for it. It may wait for the next refresh of the
    // display (a GUI draws at most so often), but never past a later runAndWait's task.
    // Dropped after shutDown.
    virtual void post(std::function<void()> task) = 0;

    // The main loop is ending: no task runs any more. Called on the main thread.
    virtual void shutDown() = 0;

    // Main thread: runs now, in order, the tasks that wait (posted ones included), so that a
    // command acts on everything handed over before it; returns how many ran.
    virtual int runPending() = 0;
};

// Runs every task at once on the calling thread: for front ends whose worker passes run on
// the main thread itself (the batch mode), and for tests.
class InlineMainThread : public MainThread {
public:
    bool runAndWait(std::function<void()> task) override {
        if (shutDown_) {
            return false;
        }
        task();
        return true;
    }
    void post(std::function<void()> task) override {
        if (!shutDown_) {
            task();
        }
    }
    void shutDown() override { shutDown_ = true; }
    int runPending() override { return 0; }  // nothing ever waits

private:
    bool shutDown_ = false;
};
