#include "platform/deferred_main_thread.h"

#include <utility>

bool DeferredMainThread::runAndWait(std::function<void()> task) {
    if (shutDown_) {
        return false;
    }
    runPending();
    task();
    return true;
}

void DeferredMainThread::post(std::function<void()> task) {
    if (shutDown_) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (held_.empty()) {
        firstHeldAt_ = now;
    }
    held_.push_back(std::move(task));
    if ((held_.size() >= kTasksHeld || now - firstHeldAt_ >= kHeldFor) && !running_) {
        runPending();
    }
}

void DeferredMainThread::shutDown() {
    shutDown_ = true;
    held_.clear();
}

int DeferredMainThread::runPending() {
    if (running_) {
        return 0;  // a task asked: the run under way takes what it posts
    }
    running_ = true;
    int ran = 0;
    std::vector<std::function<void()>> running;
    // Tasks that the tasks post come after every task held before them, as in a queue.
    while (!held_.empty() && !shutDown_) {
        running.swap(held_);
        for (std::function<void()>& task : running) {
            if (shutDown_) {
                break;
            }
            task();
            ++ran;
        }
        running.clear();
    }
    running_ = false;
    return ran;
}
