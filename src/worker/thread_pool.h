#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A fixed set of threads that run the tasks handed to them, oldest first. The destructor
// lets the tasks already handed over run, then joins the threads.
class ThreadPool {
public:
    explicit ThreadPool(int threads);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    void submit(std::function<void()> task);
    int size() const { return static_cast<int>(threads_.size()); }
    // How much nicer than the thread that made it a thread of the pool runs.
    static constexpr int kNicer = 5;

private:
    static void useOwnDescriptorTable();
    static void yieldToTheRestOfTheProgram();
    void run();

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool ending_ = false;
    std::vector<std::thread> threads_;
};
