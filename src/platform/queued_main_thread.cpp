/*
 * Carries tasks from other threads to the main thread through a deque guarded by `lock_`. Handing
 * over queues a task, signals `changed_` and calls the front end's wake function; the draining
 * methods take the deque out under the lock and run its tasks without it. The atomics mirror the
 * guarded state so that spinning threads need no lock.
 */
#include "platform/queued_main_thread.h"

#include <chrono>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Waits for `ready` by spinning up to `limit`; true if it came. A hand-off answered within
// microseconds then costs no sleep and wake-up of the thread.
template <typename Ready>
bool spinUntil(Ready ready, std::chrono::microseconds limit) {
    const auto end = Clock::now() + limit;
    while (!ready()) {
        if (Clock::now() >= end) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

constexpr std::chrono::microseconds kHandOffSpin{100};

}  // namespace

void QueuedMainThread::enqueue(std::function<void()> task, const std::function<void()>& wake) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (down_) {
            return;
        }
        tasks_.push_back(std::move(task));
        waiting_.store(tasks_.size(), std::memory_order_release);
    }
    // Signalled and woken after the lock is released, so a wake function may call back into the
    // queue.
    changed_.notify_all();
    if (wake) {
        wake();
    }
}

// Not for the main thread itself, which would wait for a task that only it can run.
bool QueuedMainThread::runAndWait(std::function<void()> task) {
    // Shared with the queued task, which may outlive this call when shutDown releases the caller
    // first.
    auto ran = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (down_) {
            return false;
        }
    }
    enqueue(
        [this, ran, task = std::move(task)] {
            task();
            // Set under the lock so that a waiter between testing the flag and falling asleep
            // cannot miss the signal.
            std::lock_guard<std::mutex> guard(lock_);
            ran->store(true, std::memory_order_release);
            changed_.notify_all();
        },
        wakeNow_);
    if (spinUntil([&ran, this] { return ran->load(std::memory_order_acquire) || isDown(); },
                  kHandOffSpin)) {
        return ran->load(std::memory_order_acquire);
    }
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [this, &ran] { return ran->load(std::memory_order_acquire) || down_; });
    return ran->load(std::memory_order_acquire);
}

void QueuedMainThread::post(std::function<void()> task) {
    enqueue(std::move(task), wakeSoon_);
}

void QueuedMainThread::shutDown() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> guard(lock_);
        down_ = true;
        downFlag_.store(true, std::memory_order_release);
        dropped.swap(tasks_);
        waiting_.store(0, std::memory_order_release);
    }
    changed_.notify_all();
    // `dropped` is destroyed here, outside the lock.
}

int QueuedMainThread::runPending() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Tasks queued while this batch runs go into the emptied deque and wait for the next call.
        batch.swap(tasks_);
        waiting_.store(0, std::memory_order_release);
    }
    int ran = 0;
    for (std::function<void()>& task : batch) {
        task();
        ++ran;
    }
    return ran;
}

bool QueuedMainThread::runPendingWithin(std::chrono::microseconds budget) {
    const auto end = Clock::now() + budget;
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> guard(lock_);
        batch.swap(tasks_);
    }
    while (!batch.empty()) {
        std::function<void()> task = std::move(batch.front());
        batch.pop_front();
        task();
        // Checked only after a task, so even a budget of zero runs one and each call makes
        // progress.
        if (!batch.empty() && Clock::now() >= end) {
            break;
        }
    }
    std::lock_guard<std::mutex> guard(lock_);
    if (!batch.empty()) {
        // What is left goes before what came meanwhile, keeping the order tasks were posted.
        if (down_) {
            batch.clear();
        } else {
            // Goes backwards because each push lands in front: with B and C left and D newly
            // queued, C then B gives B, C, D.
            for (auto task = batch.rbegin(); task != batch.rend(); ++task) {
                tasks_.push_front(std::move(*task));
            }
        }
    }
    waiting_.store(tasks_.size(), std::memory_order_release);
    return !tasks_.empty();
}

int QueuedMainThread::drainFor(std::chrono::microseconds linger, std::chrono::microseconds budget) {
    const auto end = Clock::now() + budget;
    int ran = runPending();
    // `linger` starts afresh after each round, while `end` bounds them all and is looked at only
    // between rounds.
    while (Clock::now() < end &&
           spinUntil([this] { return waiting_.load(std::memory_order_acquire) > 0; }, linger)) {
        ran += runPending();
    }
    return ran;
}

std::size_t QueuedMainThread::pendingCount() {
    std::lock_guard<std::mutex> guard(lock_);
    return tasks_.size();
}

bool QueuedMainThread::waitAndRunPending(double seconds) {
    {
        std::unique_lock<std::mutex> guard(lock_);
        const auto limit = std::chrono::duration<double>(seconds);
        // A shutDown also ends the wait, and the result is then true though no task may have run.
        if (!changed_.wait_for(guard, limit, [this] { return !tasks_.empty() || down_; })) {
            return false;
        }
    }
    runPending();
    return true;
}
