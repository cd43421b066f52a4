#include "platform/scheduler_turns.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace {

// A tenth of the default on this machine; the kernel takes 0.1 ms at the least.
constexpr std::uint64_t kShortTurnNs = 300'000;

// The kernel's scheduling attributes, in their first layout (which every kernel that has the
// call accepts). glibc 2.36 has no wrapper for the call.
struct SchedulingAttributes {
    std::uint32_t size = sizeof(SchedulingAttributes);
    std::uint32_t policy = 0;  // SCHED_OTHER
    std::uint64_t flags = 0;
    std::int32_t nice = 0;
    std::uint32_t priority = 0;
    std::uint64_t runtime = 0;  // for SCHED_OTHER: the turn's length, 0 for the default
    std::uint64_t deadline = 0;
    std::uint64_t period = 0;
};

// Sets the calling thread's turn, keeping its nice value (the call sets both).
void setTurn(std::uint64_t nanoseconds) {
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, 0);
    if (errno != 0) {
        return;
    }
    SchedulingAttributes attributes;
    attributes.nice = nice;
    attributes.runtime = nanoseconds;
    // A kernel that cannot is left as it is: the turns only change how soon a thread runs.
    (void)::syscall(SYS_sched_setattr, 0, &attributes, 0U);
}

}  // namespace

void askForShortTurns() {
    setTurn(kShortTurnNs);
}

void takeDefaultTurns() {
    setTurn(0);
}

std::uint64_t turnNanoseconds() {
    SchedulingAttributes attributes;
    if (::syscall(SYS_sched_getattr, 0, &attributes, sizeof attributes, 0U) != 0) {
        return 0;
    }
    return attributes.runtime;
}
