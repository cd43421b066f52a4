#pragma once

#include <chrono>
#include <cstdint>

// The display's frames, and the share of each that the window's own work may take: the
// taking in of records and the showing of arriving rows together take at most a quarter of
// a frame, so that painting and the user's input always have the rest, however fast the
// records come. Frames are counted on the clock alone, from the first use.
class FrameBudget {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kFrame{16};
    static constexpr std::chrono::microseconds kShare{4000};

    // The budget of the main thread's loop.
    static FrameBudget& ofMainLoop();

    // What is left of this frame's share; zero when it is spent.
    Clock::duration timeLeft();
    // How long until the next frame begins, in whole milliseconds rounded up (for a timer).
    int msUntilNextFrame() const;
    // Counts `spent` against this frame's share.
    void spend(Clock::duration spent) { spent_ += spent; }

private:
    std::int64_t frameNow() const;

    Clock::time_point origin_ = Clock::now();
    std::int64_t frame_ = 0;
    Clock::duration spent_ = Clock::duration::zero();
};
