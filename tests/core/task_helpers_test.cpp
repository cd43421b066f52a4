// The helpers that spread small questions over threads and hold a batch front end's tasks.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/deferred_main_thread.h"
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

// Held tasks run in the order they were posted, those they post after every task held before
// them; a task waited for runs after all posted before it; nothing runs after shut-down.
TEST(DeferredMainThread, HeldTasksRunInTheOrderOfAQueue) {
    DeferredMainThread main;
    std::vector<std::string> ran;
    main.post([&] {
        ran.push_back("a");
        main.post([&] { ran.push_back("a's"); });
    });
    main.post([&] { ran.push_back("b"); });
    EXPECT_TRUE(ran.empty());  // held until asked for, or until many wait
    EXPECT_TRUE(main.runAndWait([&] { ran.push_back("waited"); }));
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "a's", "waited"}));

    ran.clear();
    for (int i = 0; i < 1000; ++i) {
        main.post([&ran, i] { ran.push_back(std::to_string(i)); });
    }
    EXPECT_FALSE(ran.empty());  // a long run of posts does not wait for the end
    main.runPending();
    ASSERT_EQ(ran.size(), 1000U);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(ran[static_cast<std::size_t>(i)], std::to_string(i));
    }

    main.post([&] { ran.push_back("dropped"); });
    main.shutDown();
    EXPECT_EQ(main.runPending(), 0);
    EXPECT_FALSE(main.runAndWait([&] { ran.push_back("dropped too"); }));
    EXPECT_EQ(ran.size(), 1000U);
}

}  // namespace
