#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "backends/sim/ManualDispatcher.h"
#include "backends/sim/ManualScheduler.h"
#include "client/runtime/QtMainThreadDispatcher.h"
#include "client/runtime/SerialQueue.h"
#include "support/QtEventLoop.h"

namespace taluvar {
namespace {

using namespace std::chrono_literals;

TEST(SerialQueue, RunsWorkInSubmissionOrderFromManyThreads) {
    std::vector<int> seen;
    {
        SerialQueue queue("taluvar.exec");
        EXPECT_EQ(queue.label(), "taluvar.exec");
        // Each producer's items must stay in its own order; all run on one thread.
        std::vector<std::thread> producers;
        std::atomic<int> wrongThread{0};
        for (int p = 0; p < 4; ++p) {
            producers.emplace_back([&, p] {
                for (int i = 0; i < 250; ++i) {
                    queue.async([&, p, i] {
                        if (!queue.isCurrent()) ++wrongThread;
                        seen.push_back(p * 1000 + i);
                    });
                }
            });
        }
        for (auto& t : producers) t.join();
        EXPECT_FALSE(queue.isCurrent());
        queue.sync([] {});
        EXPECT_EQ(wrongThread.load(), 0);
    }
    ASSERT_EQ(seen.size(), 1000u);
    std::vector<int> last(4, -1);
    for (int v : seen) {
        int p = v / 1000, i = v % 1000;
        EXPECT_EQ(i, last[p] + 1) << "producer " << p;
        last[p] = i;
    }
}

TEST(SerialQueue, SyncWaitsNestsAndReturnsExceptions) {
    SerialQueue queue("taluvar.ax");
    int value = 0;
    queue.async([&] { value = 1; });
    queue.sync([&] { value *= 10; });  // runs after the queued work
    EXPECT_EQ(value, 10);

    bool nested = false;
    queue.sync([&] { queue.sync([&] { nested = queue.isCurrent(); }); });
    EXPECT_TRUE(nested);

    EXPECT_THROW(queue.sync([] { throw std::runtime_error("boom"); }), std::runtime_error);
    // A throwing async item is dropped; later work still runs.
    queue.async([] { throw std::runtime_error("dropped"); });
    queue.sync([&] { value = 7; });
    EXPECT_EQ(value, 7);
}

TEST(SerialQueue, AQueueDestroyedByItsOwnWorkStillDrainsWithoutWaitingForItself) {
    // The owner's last reference is dropped inside work on the owner's queue.
    struct Owner {
        SerialQueue queue{"taluvar.capture"};
    };
    auto owner = std::make_shared<Owner>();
    std::promise<void> laterRan;
    auto done = laterRan.get_future();
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    // Everything is queued before the worker may drop the owner.
    owner->queue.async([opened] { opened.wait(); });
    owner->queue.async([&owner] { owner.reset(); });
    owner->queue.async([&laterRan] { laterRan.set_value(); });
    gate.set_value();
    EXPECT_EQ(done.wait_for(5s), std::future_status::ready);
}

TEST(SerialQueue, DestructorDrainsQueuedWork) {
    std::atomic<int> ran{0};
    {
        SerialQueue queue("taluvar.capture");
        queue.async([&] {
            // Work queued while draining still runs.
            queue.async([&] { ++ran; });
            ++ran;
        });
        for (int i = 0; i < 100; ++i) queue.async([&] { ++ran; });
    }
    EXPECT_EQ(ran.load(), 102);
}

TEST(ManualDispatcher, RunsNothingUntilAskedThenAllInOrder) {
    sim::ManualDispatcher dispatcher;
    std::vector<int> order;
    MainThreadDispatcher& seam = dispatcher;
    seam.post([&] {
        order.push_back(1);
        seam.post([&] { order.push_back(3); });
    });
    seam.post([&] { order.push_back(2); });
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(dispatcher.pendingCount(), 2u);
    EXPECT_EQ(dispatcher.runPending(), 3u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(dispatcher.runPending(), 0u);
}

TEST(ManualScheduler, FiresDueTimersInOrderAndHonoursCancel) {
    sim::ManualScheduler clock(100);
    std::vector<std::pair<int, double>> fired;
    Scheduler& seam = clock;
    seam.after(500ms, [&] { fired.emplace_back(2, clock.now()); });
    seam.after(200ms, [&] {
        fired.emplace_back(1, clock.now());
        // Scheduled from fired work and due within the same advance.
        seam.after(100ms, [&] { fired.emplace_back(11, clock.now()); });
    });
    TimerHandle dropped = seam.after(300ms, [&] { fired.emplace_back(99, clock.now()); });
    dropped.cancel();
    seam.after(500ms, [&] { fired.emplace_back(3, clock.now()); });  // same time keeps order

    EXPECT_EQ(clock.advance(199ms), 0u);
    EXPECT_DOUBLE_EQ(clock.now(), 100.199);
    EXPECT_EQ(clock.advance(400ms), 4u);
    ASSERT_EQ(fired.size(), 4u);
    EXPECT_EQ(fired[0].first, 1);
    EXPECT_DOUBLE_EQ(fired[0].second, 100.2);
    EXPECT_EQ(fired[1].first, 11);
    EXPECT_DOUBLE_EQ(fired[1].second, 100.3);
    EXPECT_EQ(fired[2].first, 2);
    EXPECT_EQ(fired[3].first, 3);
    EXPECT_DOUBLE_EQ(clock.now(), 100.599);
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(QtMainThreadDispatcher, PostsFromAWorkerToTheApplicationThread) {
    QCoreApplication& app = test::qtApplication();
    ASSERT_EQ(app.thread(), QThread::currentThread());
    QtMainThreadDispatcher dispatcher;
    std::thread::id ranOn;
    int runs = 0;
    std::thread worker([&] { dispatcher.post([&] { ranOn = std::this_thread::get_id(), ++runs; }); });
    worker.join();
    EXPECT_EQ(runs, 0);  // queued, not run inline on the worker
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

}  // namespace
}  // namespace taluvar
