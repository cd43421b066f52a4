#include "worker/thread_pool.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/scheduler_turns.h"

ThreadPool::ThreadPool(int threads) {
    threads_.reserve(static_cast<std::size_t>(threads));
    for (int i = 0; i < threads; ++i) {
        threads_.emplace_back(&ThreadPool::run, this);
    }
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        ending_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void ThreadPool::submit(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

// Threads of one process share one table of file descriptors, and every open and close
// takes that table's lock: with a dozen threads opening small files one after another,
// waiting for the lock costs more than the reading. A thread of the pool opens, reads and
// closes its files alone, so it takes a table of its own. The copy's descriptors (from 3
// up) are closed at once, so that the pool holds no pipe or socket of the rest of the
// program open; 0 to 2 stay for messages on stderr. Where either call fails, the thread
// goes on with the shared table. ThreadSanitizer knows descriptors by their numbers across
// the process, and would take two threads' own descriptor 3 for one shared without a lock:
// built with it, the threads share the table.
void ThreadPool::useOwnDescriptorTable() {
#if !defined(__SANITIZE_THREAD__)
    if (::unshare(CLONE_FILES) == 0) {
        ::close_range(3, UINT_MAX, 0);
    }
#endif
}

// With every core checksumming, the window's thread and the pass that orders the records
// would wait for a core behind the pool's threads, and the window stall while rows arrive.
// The pool's threads run a few steps nicer than the thread that made them (on Linux a nice
// value is each thread's own): when cores are spare, they run as fast as before.
void ThreadPool::yieldToTheRestOfTheProgram() {
    takeDefaultTurns();  // the window's thread may have asked for short ones
    errno = 0;
    const int own = ::getpriority(PRIO_PROCESS, 0);
    if (errno == 0) {
        (void)::setpriority(PRIO_PROCESS, 0, std::min(own + kNicer, 19));
    }
}

void ThreadPool::run() {
    ::pthread_setname_np(::pthread_self(), "tallwick-hash");
    useOwnDescriptorTable();
    yieldToTheRestOfTheProgram();
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        wake_.wait(guard, [this] { return ending_ || !tasks_.empty(); });
        if (tasks_.empty()) {
            return;  // ending, and nothing left to run
        }
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        guard.unlock();
        task();
        guard.lock();
    }
}
