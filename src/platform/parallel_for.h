#pragma once

#include <cstddef>
#include <functional>

// Runs `body(i)` for every i below `count`, on up to `threads` threads at once (the calling
// thread among them), each thread taking a run of consecutive indices; returns when all are
// done. Meant for many small independent questions to the system, such as looking up the
// files a list names, whose waiting overlaps across threads. The first exception a body
// throws is thrown again here once every thread has ended.
void parallelFor(std::size_t count, int threads, const std::function<void(std::size_t)>& body);

// The number of cores this process may run on.
int usableCores();
