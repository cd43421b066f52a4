#pragma once

#include <cstdint>

// How long the scheduler lets the calling thread run before it may hand the core to another
// (Linux 6.12 and later keep a length per thread; older kernels ignore the request).
//
// The window's thread asks for short turns before it starts any other: a thread that wakes
// with a shorter turn than the one running takes the core at once. The window, and the
// helper threads Qt starts to fill large areas while it paints (the window waits for them),
// then no longer wait behind a checksumming thread's turn of some 3 ms for a core. Threads
// inherit the length; a thread that computes for long without waiting takes the default back.
void askForShortTurns();
void takeDefaultTurns();

// The length of the calling thread's turn in nanoseconds as the kernel reports it; 0 when it
// reports none.
std::uint64_t turnNanoseconds();
