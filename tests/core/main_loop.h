#pragma once

// The tests' stand-in for the window's event loop: the main thread's tasks run as they come.

#include <chrono>

#include "platform/queued_main_thread.h"

// Drains the main thread's tasks until `done` holds; false after `seconds`.
template <typename Predicate>
bool runMainUntil(QueuedMainThread& main, Predicate done, double seconds = 20) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        main.waitAndRunPending(0.02);
    }
    return true;
}
