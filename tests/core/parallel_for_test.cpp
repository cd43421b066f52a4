// The helper that spreads small questions to the system over threads.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/parallel_for.h"

namespace {

// Every index is run exactly once whatever the number of threads, none too few or too many;
// a body that throws has its exception thrown again once every thread has ended.
TEST(ParallelFor, RunsEachIndexOnceAndPassesOnAFailure) {
    struct Case {
        std::size_t count;
        int threads;
    };
    for (const Case c :
         {Case{0, 4}, Case{1, 8}, Case{7, 16}, Case{1000, 1}, Case{1000, 0}, Case{10'000, 15}}) {
        SCOPED_TRACE(std::to_string(c.count) + " on " + std::to_string(c.threads));
        std::vector<std::atomic<int>> runs(c.count);
        parallelFor(c.count, c.threads, [&runs](std::size_t i) { ++runs[i]; });
        for (std::size_t i = 0; i < c.count; ++i) {
            ASSERT_EQ(runs[i].load(), 1) << "index " << i;
        }
    }
    std::atomic<int> ran{0};
    EXPECT_THROW(parallelFor(1000, 8,
                             [&ran](std::size_t i) {
                                 ++ran;
                                 if (i == 500) {
                                     throw std::runtime_error("lookup failed");
                                 }
                             }),
                 std::runtime_error);
    EXPECT_GT(ran.load(), 500);  // the other threads' runs went on to their ends
}

}  // namespace
