// The first-run window's dry run for real: the try-it page's button starts
// the stand-in brain through brain.json, its Demo provider plays one task in
// dry run on the X display, and the page says how it went.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QtTest/QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "AppStateRig.h"
#include "StandInBrain.h"
#include "app/KitFixture.h"
#include "app/kit/PrimaryButton.h"
#include "app/onboarding/ClampedText.h"
#include "app/onboarding/OnboardingView.h"
#include "app/onboarding/TryItPage.h"
#include "app/state/BrainControl.h"
#include "client/brain/BrainProcess.h"
#include "client/runtime/Spawn.h"
#include "support/FreePort.h"
#include "support/QtEventLoop.h"

#ifndef TALUVAR_SOURCE_DIR
#error "TALUVAR_SOURCE_DIR names the source tree"
#endif

namespace taluvar {
namespace {

namespace fs = std::filesystem;

class OnboardingDemoE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(qobject_cast<QApplication*>(QCoreApplication::instance()))
            << "the window needs a QApplication";
        ASSERT_TRUE(rig.unusable().empty()) << rig.unusable();
        // The brain installed as `make app` installs it.
        ASSERT_EQ(test::installStandInBrain(folder.path()), 0);

        port = test::freePort();
        rig.storeSetting("provider", JSONValue("Demo"));
        rig.storeSetting("model", JSONValue("demo"));
        rig.storeSetting("brainURL", JSONValue("ws://127.0.0.1:" + std::to_string(port) + "/v1/session"));
        // The window opens at the try-it page, as after a relaunch from it.
        rig.storeSetting("onboardingResumePage", JSONValue(int64_t{4}));
        brainProcess = std::make_shared<BrainProcess>(*rig.mainThread);
        rig.make(std::make_shared<BrainProcessControl>(brainProcess));
    }
    void TearDown() override {
        view.reset();
        if (rig.state) rig.state->connection().shutdown();
        rig.state.reset();
        if (brainProcess) brainProcess->stop();
        if (port) {
            EXPECT_FALSE(BrainProcess::listening("127.0.0.1", port)) << "the brain outlived the test";
        }
    }

    OnboardingView& open() {
        OnboardingView::Services services{
            OnboardingFlow::Services{PrivacySettings{rig.platform.permissions,
                                                     [](const std::string&) -> PlatformStatus { return {}; },
                                                     [](const std::string&) {}},
                                     MainTimers(rig.scheduler, rig.mainThread), rig.keychain},
            kit.context(), CompanionArt{}, [] { return std::string(); }};
        view = std::make_unique<OnboardingView>(*rig.state, std::move(services));
        view->show();
        return *view;
    }

    test::TemporaryFolder folder{"onboardingdemo"};
    test::AppStateRig rig{folder.path()};
    test::KitFixture kit;
    std::shared_ptr<BrainProcess> brainProcess;
    std::unique_ptr<OnboardingView> view;
    int port = 0;
};

TEST_F(OnboardingDemoE2E, TheTryItButtonsDryRunFinishesAgainstTheDemoBrainInsteadOfSpinningForEver) {
    OnboardingView& window = open();
    ASSERT_EQ(window.flow().page(), OnboardingPage::tryIt);
    auto* page = qobject_cast<TryItPage*>(window.content());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->primary()->text(), QStringLiteral("Run a dry run"));

    QTest::mouseClick(page->primary(), Qt::LeftButton);
    EXPECT_TRUE(rig.state->demo().is(DemoState::Kind::running));
    EXPECT_FALSE(page->primary()->isEnabled()) << "a second press would start a second run";

    ASSERT_TRUE(test::waitUntil([&] { return !rig.state->demo().is(DemoState::Kind::running); }, 60000))
        << "the dry run never ended\n"
        << rig.log();
    const DemoState& demo = rig.state->demo();
    ASSERT_TRUE(demo.is(DemoState::Kind::done)) << demo.text << "\n" << rig.log();
    // The Demo provider's task: move, click, type and wait, each planned and none carried out.
    EXPECT_EQ(demo.planned, 4);
    EXPECT_EQ(demo.text, "This is the demo brain. I'll show you what a task looks like.");
    EXPECT_EQ(page->text()->fullText(),
              QString::fromUtf8("\u201CThis is the demo brain. I'll show you what a task looks like.\u201D\n"
                                "Planned 4 steps. Nothing was clicked or typed."));
    EXPECT_EQ(page->primary()->text(), QStringLiteral("Continue"));
    EXPECT_TRUE(page->primary()->isEnabled());

    ASSERT_TRUE(rig.state->demoTaskID());
    const auto& tasks = rig.state->book().tasks();
    auto task = std::find_if(tasks.begin(), tasks.end(),
                             [&](const TaskRecord& t) { return t.id == *rig.state->demoTaskID(); });
    ASSERT_NE(task, tasks.end());
    EXPECT_EQ(task->state, "done");
    EXPECT_EQ(task->mode, "dry-run");
    // Nothing was carried out for real: each step went nowhere, or only into the dry run.
    ASSERT_EQ(task->steps.size(), 4u);
    for (const Step& step : task->steps) {
        EXPECT_TRUE(step.via == "dry-run" || step.via == "none" || step.via == "noop")
            << step.line << " went through " << step.via;
    }
    // The dry run's session went out in dry run, and the next one no longer has it forced.
    ASSERT_FALSE(rig.modes.empty());
    EXPECT_EQ(rig.modes[0], InputMode::dryRun);
    EXPECT_FALSE(rig.state->forcedMode());

    // "Continue" moves on to the greeting.
    QTest::mouseClick(page->primary(), Qt::LeftButton);
    EXPECT_EQ(window.flow().page(), OnboardingPage::sayHi);
}

}  // namespace
}  // namespace taluvar
