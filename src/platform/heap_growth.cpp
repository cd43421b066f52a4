#include "platform/heap_growth.h"

#include <malloc.h>

namespace {

// Each thread that allocates has a heap of its own, which glibc grows by what is asked plus
// 128 KiB, one mprotect each time. An mprotect holds the process's memory map for writing and
// so stops every other thread's page faults: a dozen threads making records of small files
// at once spent a good part of their time waiting on one another there. Steps of 1 MiB take
// eight times fewer. A heap trimmed after a large free keeps up to that much at its top for
// the allocations that follow.
constexpr int kHeapStep = 1 << 20;

}  // namespace

void growHeapsInLargeSteps() {
    (void)::mallopt(M_TOP_PAD, kHeapStep);
}
