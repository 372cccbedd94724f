#include "app/state/PermissionCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "AppStateFixture.h"
#include "app/state/PermissionsModel.h"
#include "client/runtime/SerialQueue.h"

namespace taluvar {
namespace {

using namespace std::chrono_literals;
using test::AppStateTest;

// Counts the probes made on the thread that built it (the test's main thread).
class CountingProbe final : public PermissionProbe {
  public:
    explicit CountingProbe(std::shared_ptr<PermissionProbe> inner) : m_inner(std::move(inner)) {}
    bool screenRecording() override { return count(), m_inner->screenRecording(); }
    bool accessibility() override { return count(), m_inner->accessibility(); }
    bool microphone() override { return count(), m_inner->microphone(); }
    bool inputMonitoring() override { return count(), m_inner->inputMonitoring(); }

    std::atomic<int> onMainThread{0};
    std::atomic<int> elsewhere{0};

  private:
    void count() { (std::this_thread::get_id() == m_main ? onMainThread : elsewhere)++; }
    std::shared_ptr<PermissionProbe> m_inner;
    std::thread::id m_main = std::this_thread::get_id();
};

// Accessibility as the bus answers behind a long tree walk: nothing until
// released, and after a wait of its own, "not trusted".
class StallingProbe final : public PermissionProbe {
  public:
    bool screenRecording() override { return true; }
    bool accessibility() override {
        std::unique_lock lock(m_mutex);
        m_wake.wait_for(lock, 10s, [this] { return m_released; });
        return m_released && m_trusted;
    }
    bool microphone() override { return true; }
    bool inputMonitoring() override { return true; }

    void answer(bool trusted) {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
            m_trusted = trusted;
        }
        m_wake.notify_all();
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_released = false;
    bool m_trusted = false;
};

TEST_F(AppStateTest, AStalledAccessibilityProbeNeitherHoldsUpNorRefusesARequest) {
    auto stalling = std::make_shared<StallingProbe>();
    auto counted = std::make_shared<CountingProbe>(stalling);
    auto probes = std::make_shared<SerialQueue>("taluvar.permissions");
    permissionProbe = std::make_shared<PermissionCache>(
        counted, mainThread, [probes](std::function<void()> work) { probes->async(std::move(work)); });
    keychain->save("k", "OPENAI_API_KEY");
    AppState& s = make();
    s.ask("open the files", false);
    EXPECT_EQ(s.lastError(), std::nullopt);
    EXPECT_EQ(s.pendingText(), std::vector<std::string>{"open the files"});
    EXPECT_EQ(counted->onMainThread, 0);

    // A refusal comes from an answer, and lands on the main thread.
    stalling->answer(false);
    probes->sync([] {});
    mainThread->runPending();
    s.ask("again", false);
    EXPECT_EQ(s.lastError(), "Noravel needs Accessibility permission to click and type.");
    EXPECT_EQ(counted->onMainThread, 0);
    probes->sync([] {});
}

TEST_F(AppStateTest, TheCacheAnswersFromTheLastProbeAndAsksAgainOnlyWhenNoneIsUnderWay) {
    auto screenProbes = [this] {
        auto calls = desktop->calls();
        return std::count(calls.begin(), calls.end(), "permissions.screen");
    };
    desktop->setScreenPermission(false);
    PermissionCache cache(desktop->platform().permissions, mainThread,
                          [this](std::function<void()> work) { backgroundWork.push_back(std::move(work)); });
    EXPECT_EQ(backgroundWork.size(), 4u);
    // Not answered yet: given.
    EXPECT_TRUE(cache.screenRecording());
    EXPECT_TRUE(cache.screenRecording());
    EXPECT_EQ(backgroundWork.size(), 4u);
    EXPECT_EQ(screenProbes(), 0);
    runBackground();
    EXPECT_EQ(screenProbes(), 1);
    EXPECT_FALSE(cache.screenRecording());
    desktop->setScreenPermission(true);
    EXPECT_FALSE(cache.screenRecording());
    runBackground();
    EXPECT_TRUE(cache.screenRecording());
    EXPECT_EQ(screenProbes(), 2);
}

// The sound server was asked for its default source on the main thread at
// every tick while the onboarding or the privacy pane was shown.
TEST_F(AppStateTest, APolledPermissionListProbesTheMicrophoneOnlyOffTheMainThread) {
    auto counted = std::make_shared<CountingProbe>(desktop->platform().permissions);
    auto probes = std::make_shared<SerialQueue>("taluvar.permissions");
    auto cache = std::make_shared<PermissionCache>(
        counted, mainThread, [probes](std::function<void()> work) { probes->async(std::move(work)); });
    probes->sync([] {});
    mainThread->runPending();
    PermissionsModel model(cache, MainTimers(scheduler, mainThread));
    model.poll();
    EXPECT_TRUE(model.microphone());
    desktop->setMicrophonePermission(MicrophonePermission::denied);
    for (int second = 0; second < 3; ++second) {
        scheduler->advance(PermissionsModel::pollInterval);
        mainThread->runPending();
        probes->sync([] {});
        mainThread->runPending();
    }
    EXPECT_FALSE(model.microphone());
    EXPECT_EQ(counted->onMainThread, 0);
    EXPECT_GT(counted->elsewhere, 4);
    model.stopPolling();
}

}  // namespace
}  // namespace taluvar
