#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/main_thread.h"

// For a front end whose worker passes run on the main thread itself (the batch mode): posted
// tasks are held and run together, in order, once a few hundred are there or the oldest has
// waited a display frame or so, and whenever runPending is called, so that what coalesces in a
// window's inbox (the summary's update behind many records, the latest file's progress) coalesces
// here too. A task waited for runs at once, after every task posted before it.
class DeferredMainThread : public MainThread {
public:
    bool runAndWait(std::function<void()> task) override;
    void post(std::function<void()> task) override;
    void shutDown() override;
    int runPending() override;

private:
    static constexpr std::size_t kTasksHeld = 256;
    static constexpr std::chrono::milliseconds kHeldFor{30};

    std::vector<std::function<void()>> held_;
    std::chrono::steady_clock::time_point firstHeldAt_;
    bool running_ = false;
    bool shutDown_ = false;
};
