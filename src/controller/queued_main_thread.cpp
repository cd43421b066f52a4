/*
 * Carries tasks to the main thread through one queue. enqueue adds them under `lock_` and signals
 * `changed_`; runPending swaps the queue out and runs the batch outside the lock, so a task may
 * itself post more, which waits for the next drain. After shutDown nothing more is queued and
 * waiting callers are released.
 */
#include "controller/queued_main_thread.h"

#include <chrono>
#include <memory>

void QueuedMainThread::enqueue(std::function<void()> task, const std::function<void()>& wake) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (down_) {
            return;
        }
        tasks_.push_back(std::move(task));
    }
    changed_.notify_all();
    if (wake) {
        wake();
    }
}

// Must not be called on the draining thread, which would then wait for a task only it can run.
bool QueuedMainThread::runAndWait(std::function<void()> task) {
    // Shared, because shutDown can end the wait while runPending still holds the task in its
    // batch; the flag must outlive this call.
    auto ran = std::make_shared<bool>(false);
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (down_) {
            return false;
        }
    }
    enqueue(
        [this, ran, task = std::move(task)] {
            task();
            std::lock_guard<std::mutex> guard(lock_);
            *ran = true;
            changed_.notify_all();
        },
        wakeNow_);
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [this, &ran] { return *ran || down_; });
    return *ran;
}

void QueuedMainThread::post(std::function<void()> task) {
    enqueue(std::move(task), wakeSoon_);
}

void QueuedMainThread::shutDown() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> guard(lock_);
        down_ = true;
        dropped.swap(tasks_);
    }
    changed_.notify_all();
    // `dropped` is destroyed here, outside the lock.
}

int QueuedMainThread::runPending() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> guard(lock_);
        batch.swap(tasks_);
    }
    int ran = 0;
    for (std::function<void()>& task : batch) {
        task();
        ++ran;
    }
    return ran;
}

bool QueuedMainThread::waitAndRunPending(double seconds) {
    {
        std::unique_lock<std::mutex> guard(lock_);
        const auto limit = std::chrono::duration<double>(seconds);
        if (!changed_.wait_for(guard, limit, [this] { return !tasks_.empty() || down_; })) {
            return false;
        }
    }
    runPending();
    // True also when shutDown ended the wait with nothing queued.
    return true;
}

std::size_t QueuedMainThread::pendingCount() {
    std::lock_guard<std::mutex> guard(lock_);
    return tasks_.size();
}
