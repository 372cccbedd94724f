#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "client/runtime/BandWorkers.h"

namespace taluvar {
namespace {

TEST(BandWorkers, RunsEveryBandOnceAndReturnsOnlyWhenAllHaveRun) {
    for (int threads : {1, 2, 4}) {
        BandWorkers workers(threads);
        EXPECT_EQ(workers.bands(), threads);
        for (int count : {0, 1, 3, 4, 17, 64}) {
            // Several jobs in a row: a helper still lingering from the last job
            // must take the next one's bands, never a band twice.
            for (int round = 0; round < 20; ++round) {
                std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
                std::atomic<int> unfinished{0};
                workers.run(count, [&](int band) {
                    ++unfinished;
                    if (band % 3 == 0) std::this_thread::yield();
                    ++runs[static_cast<size_t>(band)];
                    --unfinished;
                });
                EXPECT_EQ(unfinished.load(), 0) << "run returned while a band still ran";
                for (int b = 0; b < count; ++b)
                    ASSERT_EQ(runs[static_cast<size_t>(b)].load(), 1)
                        << "band " << b << " of " << count << " with " << threads << " threads";
            }
        }
    }
}

TEST(BandWorkers, SpreadsBandsOverItsThreadsAndTheCallers) {
    BandWorkers workers(4);
    std::mutex mutex;
    std::set<std::thread::id> seen;
    // Bands that wait for each other can only finish when four threads take them.
    std::atomic<int> arrived{0};
    workers.run(4, [&](int) {
        {
            std::lock_guard lock(mutex);
            seen.insert(std::this_thread::get_id());
        }
        ++arrived;
        while (arrived.load() < 4) std::this_thread::yield();
    });
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen.count(std::this_thread::get_id()), 1u) << "the caller takes bands too";
}

// A second caller must not take over the first one's job halfway.
TEST(BandWorkers, CallersFromTwoThreadsEachGetTheirWholeJob) {
    BandWorkers workers(3);
    auto caller = [&](std::vector<std::vector<int>>& jobs) {
        for (int round = 0; round < 200; ++round) {
            std::vector<std::atomic<int>> runs(9);
            workers.run(9, [&](int band) { ++runs[static_cast<size_t>(band)]; });
            std::vector<int> counts;
            for (const auto& r : runs) counts.push_back(r.load());
            jobs.push_back(counts);
        }
    };
    std::vector<std::vector<int>> a, b;
    std::thread other([&] { caller(b); });
    caller(a);
    other.join();
    const std::vector<int> once(9, 1);
    for (const auto& counts : a) ASSERT_EQ(counts, once);
    for (const auto& counts : b) ASSERT_EQ(counts, once);
}

// Helpers woken ahead of a job wait for it without taking a band twice,
// whether it comes while they wait, after they went back to sleep, or never.
TEST(BandWorkers, HelpersWokenAheadTakeEachBandOnceAndStillStop) {
    for (auto within :
         {std::chrono::microseconds{0}, std::chrono::microseconds{300}, std::chrono::microseconds{20000}}) {
        auto workers = std::make_unique<BandWorkers>(4);
        for (int round = 0; round < 50; ++round) {
            workers->expect(within);
            if (round % 10 == 9) std::this_thread::sleep_for(std::chrono::microseconds(500));
            std::vector<std::atomic<int>> runs(13);
            workers->run(13, [&](int band) { ++runs[static_cast<size_t>(band)]; });
            for (const auto& r : runs) ASSERT_EQ(r.load(), 1) << within.count() << " us, round " << round;
        }
        // Expected work that never comes: the helpers still stop when asked.
        workers->expect(within);
        workers.reset();
    }
}

TEST(BandWorkers, HalfTheMachinesThreadsAtMostEight) {
    struct Case {
        unsigned hardware;
        int bands;
    };
    for (Case c : {Case{0, 1}, Case{1, 1}, Case{2, 1}, Case{4, 2}, Case{8, 4}, Case{15, 7}, Case{64, 8}})
        EXPECT_EQ(BandWorkers::bandsFor(c.hardware), c.bands) << c.hardware;
}

}  // namespace
}  // namespace taluvar
