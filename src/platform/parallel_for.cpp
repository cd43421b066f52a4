/*
 * Splits an index range into consecutive runs, gives each but the first a thread of its own, and
 * does the first on the calling thread. Failures are kept until every helper is joined, because
 * they share this call's locals.
 */
#include "platform/parallel_for.h"

#include <sched.h>

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

int usableCores() {
    // A container or taskset may allow fewer cores than the machine has.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        return std::max(1, CPU_COUNT(&allowed));
    }
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

void parallelFor(std::size_t count, int threads, const std::function<void(std::size_t)>& body) {
    // At least one run and no more than there are indices: 8 threads for 3 indices make 3 runs.
    const std::size_t runs = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)),
                                                     1, std::max<std::size_t>(count, 1));
    std::mutex lock;
    std::exception_ptr failure;
    auto runOf = [&](std::size_t run) {
        try {
            // Neighbouring runs share a bound, so no index is missed or done twice: 10 indices in
            // 3 runs give 0-2, 3-5 and 6-9.
            for (std::size_t i = count * run / runs; i < count * (run + 1) / runs; ++i) {
                body(i);
            }
        } catch (...) {
            std::lock_guard<std::mutex> guard(lock);
            if (!failure) {
                failure = std::current_exception();
            }
        }
    };
    std::vector<std::thread> helpers;
    std::size_t started = 1;
    try {
        helpers.reserve(runs - 1);
        for (; started < runs; ++started) {
            helpers.emplace_back(runOf, started);
        }
    } catch (const std::exception&) {
        // No more threads to be had: this thread takes the runs left over.
    }
    runOf(0);
    for (std::size_t run = started; run < runs; ++run) {
        runOf(run);
    }
    for (std::thread& helper : helpers) {
        helper.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}
