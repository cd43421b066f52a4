/*
 * Meters work against a share of each clock frame: timeLeft answers from the time spent, which it
 * resets when the frame number has changed.
 */
#include "ui/frame_budget.h"

FrameBudget& FrameBudget::ofMainLoop() {
    static FrameBudget budget;
    return budget;
}

std::int64_t FrameBudget::frameNow() const {
    return (Clock::now() - origin_) / kFrame;
}

FrameBudget::Clock::duration FrameBudget::timeLeft() {
    const std::int64_t frame = frameNow();
    if (frame != frame_) {
        frame_ = frame;
        spent_ = Clock::duration::zero();
    }
    const Clock::duration share = kShare;
    return spent_ >= share ? Clock::duration::zero() : share - spent_;
}

int FrameBudget::msUntilNextFrame() const {
    const Clock::duration intoFrame = (Clock::now() - origin_) % kFrame;
    // Above 0 and at most 16 ms: 5.3 ms into a frame leaves 10.7, returned as 11.
    const Clock::duration left = Clock::duration(kFrame) - intoFrame;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}
