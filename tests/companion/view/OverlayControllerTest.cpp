#include <QAccessible>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <cstring>

#include "backends/sim/SimDesktop.h"
#include "client/apps/Apps.h"
#include "client/capture/ScreenCapturer.h"
#include "client/platform/OwnWindows.h"
#include "companion/model/ManualMediaClock.h"
#include "companion/model/RecordingAnnouncements.h"
#include "companion/view/DesktopAccessibility.h"
#include "companion/view/DisplayScreens.h"
#include "companion/view/OverlayController.h"
#include "companion/view/OverlayPanel.h"
#include "companion/view/ViewFixture.h"

namespace taluvar::test {
namespace {

// The controller over the simulated desktop, its one display the offscreen
// platform's screen, stepped by hand on a manual clock.
class OverlayControllerTest : public ViewFixture {
  protected:
    OverlayControllerTest()
        : desktop(sim::SimDesktop::create()),
          platform(desktop->platform()),
          clock(100),
          model(BuddyModel::Services{clock, options, announcements, nullptr, Point{0, 0}}) {
        QRect g = QGuiApplication::primaryScreen()->geometry();
        screen = Rect(g.x(), g.y(), g.width(), g.height());
        desktop->setDisplays({sim::SimDisplay{7, screen, std::nullopt}}, 7);
        desktop->setPointer(Point{5, 5});
        model.setFollowPointer(false);
        controller = std::make_unique<OverlayController>(
            model, OverlayController::Services{*platform.overlaySurfaces, *platform.displays, clock,
                                               appearance, options, false});
    }
    ~OverlayControllerTest() override { controller.reset(); }

    void step(double seconds = 1.0 / 60) {
        clock.advance(seconds);
        controller->step();
    }
    // Puts the tip at `tip` at once.
    void placeAt(Point tip) {
        options.setReduceMotion(true);
        model.fly(tip);
        options.setReduceMotion(false);
        step();
    }
    OverlayPanel& panel() { return *controller->panels().at(0); }
    int64_t number() { return panel().windowNumber(); }
    size_t callCount(const std::string& prefix) {
        size_t n = 0;
        for (const auto& call : desktop->calls()) n += call.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    // The step as the overlay's timer runs it, one frame at a time: every
    // frame while awake, the first one at or after the wake time while it
    // sleeps. How many steps ran.
    int runFrames(double seconds) {
        int steps = 0;
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) {
            clock.advance(1.0 / 60);
            std::optional<double> until = controller->sleepsUntil();
            if (until && clock.now() < *until) continue;
            controller->step();
            ++steps;
        }
        return steps;
    }
    // The centre of a pill part in the panel's own coordinates.
    QPoint inPanel(QRectF partInPill) {
        QPointF p = partInPill.center() + QPointF(model.pillRect()->minX(), model.pillRect()->minY());
        return p.toPoint();
    }

    std::shared_ptr<sim::SimDesktop> desktop;
    Platform platform;
    Rect screen;
    ManualMediaClock clock;
    RecordingAnnouncements announcements;
    BuddyModel model;
    std::unique_ptr<OverlayController> controller;
};

TEST_F(OverlayControllerTest, WithoutAPillEveryPanelLetsClicksThroughAndNothingTakesClicks) {
    controller->show();
    ASSERT_EQ(controller->panels().size(), 1u);
    EXPECT_EQ(panel().displayID(), 7u);
    EXPECT_EQ(panel().root().origin(), QPointF(screen.minX(), screen.minY()));
    for (int i = 0; i < 3; ++i) {
        step();
        EXPECT_TRUE(panel().ignoresMouseEvents());
        auto own = controller->ownWindows().snapshot();
        EXPECT_TRUE(own.takingClicks.empty());
        EXPECT_EQ(own.clickThrough.count(number()), 1u);
        EXPECT_EQ(own.overlays.count(number()), 1u);
    }
    EXPECT_EQ(desktop->inputArea(number()), std::vector<Rect>{});
    EXPECT_EQ(controller->windowNumbers(), std::vector<int64_t>{number()});
    EXPECT_FALSE(panel().hasKeyboard());
}

TEST_F(OverlayControllerTest, ThePanelsTakeClicksOnlyWithThePointerWithinTwoPointsOfThePill) {
    controller->show();
    placeAt(Point{200, 200});
    model.setLabel("Working");
    step();
    ASSERT_TRUE(model.pillRect());
    Rect pill = *model.pillRect();
    Rect hit = pill.insetBy(-2, -2);
    EXPECT_EQ(controller->ownWindows().snapshot().takingClicks, std::vector<Rect>{hit});

    // One point right of the pill: inside the margin.
    desktop->setPointer(Point{pill.maxX() + 1, pill.midY()});
    step();
    EXPECT_FALSE(panel().ignoresMouseEvents());
    EXPECT_EQ(controller->ownWindows().snapshot().clickThrough.count(number()), 0u);
    QPointF o = panel().root().origin();
    EXPECT_EQ(desktop->inputArea(number()),
              (std::vector<Rect>{Rect(hit.minX() - o.x(), hit.minY() - o.y(), hit.width(), hit.height())}));

    // While the pointer stays, nothing is written again.
    size_t writes = callCount("overlay.setInputArea");
    desktop->setPointer(Point{pill.midX(), pill.midY()});
    step();
    step();
    EXPECT_EQ(callCount("overlay.setInputArea"), writes);

    // Three points out: clicks go through again.
    desktop->setPointer(Point{pill.maxX() + 3, pill.midY()});
    step();
    EXPECT_TRUE(panel().ignoresMouseEvents());
    EXPECT_EQ(desktop->inputArea(number()), std::vector<Rect>{});
    EXPECT_EQ(controller->ownWindows().snapshot().clickThrough.count(number()), 1u);

    // No pill at all: nothing takes clicks.
    model.set(BuddyState::idle);
    step(1);
    EXPECT_FALSE(model.pillRect());
    EXPECT_TRUE(controller->ownWindows().snapshot().takingClicks.empty());
}

TEST_F(OverlayControllerTest, ARebuildReplacesThePanelsInTheRegistry) {
    controller->show();
    int64_t before = number();
    ASSERT_GT(before, 0);
    controller->rebuild();
    int64_t after = number();
    EXPECT_NE(after, before);
    auto own = controller->ownWindows().snapshot();
    EXPECT_EQ(own.clickThrough.count(before), 0u);
    EXPECT_EQ(own.overlays.count(before), 0u);
    EXPECT_EQ(own.clickThrough.count(after), 1u);
    EXPECT_EQ(own.overlays.count(after), 1u);
    // Showing again keeps one set of panels.
    controller->show();
    EXPECT_EQ(controller->panels().size(), 1u);
}

TEST_F(OverlayControllerTest, WhatTheOverlayDrawsIsMaskedOutOfCapturesUnlessItMayBeSeen) {
    controller->show();
    placeAt(Point{200, 200});
    auto drawn = controller->ownWindows().snapshot().drawn;
    ASSERT_FALSE(drawn.empty());
    bool figure = false;
    for (const Rect& r : drawn) figure = figure || r.contains(Point{210, 210});
    EXPECT_TRUE(figure);
    controller->setVisibleToCapture(true);
    EXPECT_TRUE(controller->visibleToCapture());
    EXPECT_TRUE(controller->ownWindows().snapshot().drawn.empty());
    step();
    EXPECT_TRUE(controller->ownWindows().snapshot().drawn.empty());
    controller->setVisibleToCapture(false);
    EXPECT_FALSE(controller->ownWindows().snapshot().drawn.empty());
}

// Keeps the last image it was asked to encode.
class LastImage final : public JpegEncoder {
  public:
    PlatformResult<std::vector<uint8_t>> encode(const uint8_t* bgra, int64_t width, int64_t,
                                                int64_t bytesPerRow, double) override {
        pixels.assign(bgra, bgra + bytesPerRow * height);
        stride = bytesPerRow;
        this->width = width;
        return std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xD9};
    }
    [[nodiscard]] uint32_t at(int64_t x, int64_t y) const {
        uint32_t v;
        std::memcpy(&v, pixels.data() + y * stride + x * 4, 4);
        return v;
    }
    std::vector<uint8_t> pixels;
    int64_t stride = 0, width = 0, height = 0;
};

// Symptom guarded against: the brain saw a black box over exactly what it had marked.
TEST_F(OverlayControllerTest, ACapturedFrameLosesOnlyTheInksStrokeNotWhatItMarks) {
    constexpr uint32_t white = 0xFFFFFFFF;
    const auto w = static_cast<int64_t>(screen.width()), h = static_cast<int64_t>(screen.height());
    desktop->setDisplays({sim::SimDisplay{7, screen, DisplayMode{screen.width(), screen.width()}}}, 7);
    desktop->setFramebuffer(w, h, white);
    controller->show();
    placeAt(Point{40, 40});
    model.draw(BuddyModel::Ink{"c", "circle", Rect(300, 150, 200, 120), Theme::Palette::canopy(appearance),
                               clock.now() + 5, std::nullopt});
    model.draw(BuddyModel::Ink{"b", "box", Rect(120, 300, 160, 100), Theme::Palette::canopy(appearance),
                               clock.now() + 5, std::nullopt});
    step();

    auto encoder = std::make_shared<LastImage>();
    encoder->height = h;
    auto apps = std::make_shared<Apps>(*platform.workspace, *platform.windows, 1);
    auto clock0 = std::make_shared<SessionClock>(1'000'000'000, [] { return uint64_t{1'000'000'000}; });
    ScreenCapturer::Services services{
        platform.screen,
        platform.scaler,
        encoder,
        platform.windows,
        platform.displays,
        platform.processes,
        platform.workspace,
        apps,
        [](std::chrono::milliseconds) {},
        nullptr,
        std::shared_ptr<const OwnWindows>(std::shared_ptr<void>(), &controller->ownWindows())};
    CaptureOptions o;
    o.maxEdge = static_cast<double>(std::max(w, h));
    int frames = 0;
    auto capturer =
        ScreenCapturer::make(std::move(services), o, clock0, [&](const CapturedFrame&) { ++frames; });
    ASSERT_FALSE(capturer->start());
    desktop->deliverFrame();
    capturer->queue().sync([] {});
    capturer->stop();
    ASSERT_EQ(frames, 1);
    ASSERT_EQ(encoder->width, w);

    EXPECT_EQ(encoder->at(300, 210), 0u);  // the ellipse's left and top edges
    EXPECT_EQ(encoder->at(400, 150), 0u);
    EXPECT_EQ(encoder->at(400, 210), white);  // what it circles
    EXPECT_EQ(encoder->at(320, 165), white);  // inside its rectangle, outside the ellipse
    int onDashes = 0;                         // along the box's left edge
    for (int64_t y = 320; y < 380; ++y) onDashes += encoder->at(120, y) == 0 ? 1 : 0;
    EXPECT_GT(onDashes, 20);
    EXPECT_EQ(encoder->at(200, 350), white);
    EXPECT_EQ(encoder->at(40 + 10, 40 + 10), 0u);  // the figure
}

TEST_F(OverlayControllerTest, WithoutACompositorThePanelIsShapedToWhatItDraws) {
    desktop->setCompositor(false);
    controller->show();
    EXPECT_FALSE(controller->composited());
    placeAt(Point{200, 200});
    auto shown = desktop->shownArea(number());
    ASSERT_TRUE(shown);
    bool figure = false, far = false;
    for (const Rect& r : *shown) {
        figure = figure || r.contains(Point{212, 212});
        far = far || r.contains(Point{600, 500});
    }
    EXPECT_TRUE(figure);
    EXPECT_FALSE(far);
    // A compositor that starts is seen within a second; the shape goes.
    desktop->setCompositor(true);
    step(1.1);
    EXPECT_TRUE(controller->composited());
    EXPECT_FALSE(desktop->shownArea(number()));
}

TEST_F(OverlayControllerTest, HoveringTheConfirmPillPausesTheCountdown) {
    std::vector<std::pair<std::string, bool>> answers;
    model.setOnConfirm([&](const std::string& id, bool approved) { answers.emplace_back(id, approved); });
    controller->show();
    placeAt(Point{200, 200});
    model.requestConfirm("c1", "Delete 3 files", 3);
    step();
    ASSERT_TRUE(model.pillRect());
    desktop->setPointer(Point{model.pillRect()->minX() + 4, model.pillRect()->midY()});
    step();
    ASSERT_TRUE(model.confirm());
    EXPECT_TRUE(model.confirm()->hoverStart);
    for (int i = 0; i < 5; ++i) step(1);
    EXPECT_TRUE(model.confirm());
    EXPECT_TRUE(answers.empty());
    desktop->setPointer(Point{5, 5});
    step();
    EXPECT_FALSE(model.confirm()->hoverStart);
    for (int i = 0; i < 4; ++i) step(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (std::pair<std::string, bool>{"c1", false}));
}

TEST_F(OverlayControllerTest, AConfirmationThatReplacesAnotherUnderThePointerStaysPaused) {
    std::vector<std::pair<std::string, bool>> answers;
    model.setOnConfirm([&](const std::string& id, bool approved) { answers.emplace_back(id, approved); });
    controller->show();
    placeAt(Point{200, 200});
    model.requestConfirm("c1", "Delete 3 files", 3);
    step();
    ASSERT_TRUE(model.pillRect());
    desktop->setPointer(Point{model.pillRect()->midX(), model.pillRect()->midY()});
    step();
    ASSERT_TRUE(model.confirm()->hoverStart);
    // The brain asks again, for something else, the pointer still resting on the pill.
    model.requestConfirm("c2", "Empty the bin", 3);
    step();
    ASSERT_TRUE(model.confirm());
    EXPECT_EQ(model.confirm()->id, "c2");
    EXPECT_TRUE(model.confirm()->hoverStart);
    for (int i = 0; i < 5; ++i) step(1);
    EXPECT_TRUE(answers.empty());
    // And once more under the same id.
    model.requestConfirm("c2", "Empty the bin", 3);
    step();
    EXPECT_TRUE(model.confirm()->hoverStart);
    for (int i = 0; i < 5; ++i) step(1);
    EXPECT_TRUE(answers.empty());
}

TEST_F(OverlayControllerTest, TheStopButtonCallsOnStopAndTheRestOfThePillDoesNot) {
    int stops = 0;
    model.setOnStop([&] { ++stops; });
    controller->show();
    placeAt(Point{200, 200});
    model.setLabel("Working");
    step();
    ASSERT_TRUE(model.pillRect());
    LabelPill::Layout l = LabelPill::layout(QStringLiteral("Working"));
    QTest::mouseClick(&panel(), Qt::LeftButton, Qt::NoModifier, inPanel(l.text));
    EXPECT_EQ(stops, 0);
    QTest::mouseClick(&panel(), Qt::LeftButton, Qt::NoModifier, inPanel(l.stop));
    EXPECT_EQ(stops, 1);
    // Pressed on the button but let go elsewhere: no stop.
    QTest::mousePress(&panel(), Qt::LeftButton, Qt::NoModifier, inPanel(l.stop));
    QTest::mouseRelease(&panel(), Qt::LeftButton, Qt::NoModifier, inPanel(l.text));
    EXPECT_EQ(stops, 1);
    // Without a stop handler the button does nothing.
    model.setOnStop(nullptr);
    QTest::mouseClick(&panel(), Qt::LeftButton, Qt::NoModifier, inPanel(l.stop));
}

TEST_F(OverlayControllerTest, AClickOnTheConfirmPillTakesTheKeyboardUntilItIsAnswered) {
    std::vector<std::pair<std::string, bool>> answers;
    model.setOnConfirm([&](const std::string& id, bool approved) { answers.emplace_back(id, approved); });
    desktop->setKeyboardWindow(4242);
    controller->show();
    placeAt(Point{200, 200});
    model.requestConfirm("c1", "Delete 3 files", 10);
    step();
    ASSERT_TRUE(model.pillRect());
    // Shown, the panel leaves the keyboard where it was.
    EXPECT_EQ(desktop->keyboardWindow(), 4242);
    auto layout = ConfirmPill::layout(QStringLiteral("Delete 3 files"), 10);
    QTest::mouseClick(&panel(), Qt::LeftButton, Qt::NoModifier, inPanel(layout.summary));
    EXPECT_TRUE(panel().hasKeyboard());
    EXPECT_EQ(desktop->keyboardWindow(), number());
    EXPECT_TRUE(answers.empty());
    QTest::keyClick(&panel(), Qt::Key_Escape);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (std::pair<std::string, bool>{"c1", false}));
    step();
    EXPECT_FALSE(panel().hasKeyboard());
    EXPECT_EQ(desktop->keyboardWindow(), 4242);

    // Return approves; so does the "Now" button.
    model.requestConfirm("c2", "Pay the bill", 10);
    step();
    QTest::keyClick(&panel(), Qt::Key_Return);
    EXPECT_EQ(answers.back(), (std::pair<std::string, bool>{"c2", true}));
    model.requestConfirm("c3", "Pay the bill", 10);
    step();
    auto pay = ConfirmPill::layout(QStringLiteral("Pay the bill"), 10);
    QTest::mouseClick(&panel(), Qt::LeftButton, Qt::NoModifier, inPanel(pay.now));
    EXPECT_EQ(answers.back(), (std::pair<std::string, bool>{"c3", true}));
}

TEST_F(OverlayControllerTest, AssistiveTechnologiesSeeOnlyAPendingConfirmationWithItsTwoActions) {
    std::vector<std::pair<std::string, bool>> answers;
    model.setOnConfirm([&](const std::string& id, bool approved) { answers.emplace_back(id, approved); });
    controller->show();
    placeAt(Point{200, 200});
    model.setLabel("Working");
    step();
    QAccessibleInterface* overlay = QAccessible::queryAccessibleInterface(&panel());
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->state().invisible);
    EXPECT_EQ(overlay->childCount(), 0);

    model.requestConfirm("c1", "Delete 3 Files", 5);
    step();
    EXPECT_FALSE(overlay->state().invisible);
    ASSERT_EQ(overlay->childCount(), 1);
    QAccessibleInterface* pill = overlay->child(0);
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->text(QAccessible::Name), QStringLiteral("Noravel wants to delete 3 files in 5 seconds"));
    QAccessibleActionInterface* actions = pill->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->actionNames(), (QStringList{QStringLiteral("Cancel"), QStringLiteral("Do it now")}));
    actions->doAction(QStringLiteral("Do it now"));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].second);
    step();
    EXPECT_TRUE(overlay->state().invisible);
    EXPECT_EQ(overlay->childCount(), 0);
}

TEST_F(OverlayControllerTest, AScreenWithoutItsDisplayDrawsWithTheMainDisplaysBounds) {
    // The platform knows another arrangement than Qt's screens: nothing matches.
    desktop->setDisplays({sim::SimDisplay{3, Rect(-500, 40, 640, 480), std::nullopt}}, 3);
    controller->show();
    ASSERT_EQ(controller->panels().size(), 1u);
    EXPECT_EQ(panel().displayID(), 3u);
    EXPECT_EQ(panel().root().origin(), QPointF(-500, 40));
    EXPECT_EQ(panel().root().size(), QSizeF(640, 480));
}

TEST_F(OverlayControllerTest, DisplaysAndScreensAreMatchedByTheirFrames) {
    EXPECT_EQ(DisplayScreens::screen(*platform.displays, 7), QGuiApplication::primaryScreen());
    EXPECT_EQ(DisplayScreens::screen(*platform.displays, 99), nullptr);
    EXPECT_EQ(DisplayScreens::display(*platform.displays, *QGuiApplication::primaryScreen()), 7u);
    desktop->setDisplays({sim::SimDisplay{8, Rect(0, 0, 10, 10), std::nullopt}}, 8);
    EXPECT_EQ(DisplayScreens::display(*platform.displays, *QGuiApplication::primaryScreen()), std::nullopt);
}

TEST_F(OverlayControllerTest, HidingTakesThePanelsOffScreenAndNothingTakesClicks) {
    controller->show();
    placeAt(Point{200, 200});
    model.setLabel("Working");
    step();
    ASSERT_FALSE(controller->ownWindows().snapshot().takingClicks.empty());
    EXPECT_TRUE(panel().isVisible());
    controller->hide();
    EXPECT_FALSE(controller->shown());
    EXPECT_FALSE(panel().isVisible());
    EXPECT_TRUE(controller->ownWindows().snapshot().takingClicks.empty());
    // The panels stay registered as the overlay's own.
    EXPECT_EQ(controller->ownWindows().snapshot().overlays.count(number()), 1u);
    controller->show();
    EXPECT_TRUE(panel().isVisible());
}

TEST_F(OverlayControllerTest, TheDesktopsOptionsReadThroughAndNoCompositorMeansLessTransparency) {
    DesktopAccessibility desktopOptions(*platform.preferences, *platform.overlaySurfaces);
    EXPECT_FALSE(desktopOptions.reduceMotion());
    EXPECT_FALSE(desktopOptions.increaseContrast());
    EXPECT_FALSE(desktopOptions.reduceTransparency());
    desktop->setPreferences(true, true);
    desktop->setCompositor(false);
    EXPECT_TRUE(desktopOptions.reduceMotion());
    EXPECT_TRUE(desktopOptions.increaseContrast());
    EXPECT_TRUE(desktopOptions.reduceTransparency());
}

TEST_F(OverlayControllerTest, AtRestTheStepSleepsUntilThePointerMovesOrTheModelChanges) {
    controller.reset();
    controller = std::make_unique<OverlayController>(
        model,
        OverlayController::Services{*platform.overlaySurfaces, *platform.displays, clock, appearance, options,
                                    false, std::make_shared<OwnWindows>(), platform.inputMonitor});
    model.setFollowPointer(true);
    controller->show();
    EXPECT_EQ(runFrames(0.5), 30) << "settling on the pointer";
    runFrames(3);
    ASSERT_TRUE(controller->sleepsUntil());
    EXPECT_LE(runFrames(3.6), 40) << "a breath at rest: its drawn levels and the raises, of 216 frames";
    options.setReduceMotion(true);
    EXPECT_LE(runFrames(1), 5) << "still: only the raises";

    desktop->setPointer(Point{400, 300});
    desktop->userInput(MonitoredEvent{MonitoredEvent::Kind::mouseMove});
    EXPECT_FALSE(controller->sleepsUntil());
    EXPECT_EQ(runFrames(0.5), 30);
    runFrames(3);
    EXPECT_NEAR(model.pose().tip.x, 424, 0.05) << "followed the pointer";
    EXPECT_NEAR(model.pose().tip.y, 320, 0.05);
    ASSERT_TRUE(controller->sleepsUntil());

    // Without its motion heard, the pointer is read at the next raise.
    desktop->setPointer(Point{200, 300});
    runFrames(0.3);
    EXPECT_FALSE(controller->sleepsUntil());
    runFrames(3);
    EXPECT_NEAR(model.pose().tip.x, 224, 0.05);

    ASSERT_TRUE(controller->sleepsUntil());
    model.say("Hello there");
    EXPECT_FALSE(controller->sleepsUntil());
    EXPECT_EQ(runFrames(0.2), 12) << "typing";
}

TEST_F(OverlayControllerTest, WhileTheStepSleepsCountdownsRunAndTimedChangesComeOnTime) {
    options.setReduceMotion(true);
    controller->show();
    runFrames(1);
    ASSERT_TRUE(controller->sleepsUntil());

    model.set(BuddyState::working, std::string("Opening the settings"));
    EXPECT_EQ(runFrames(0.15), 9) << "the figure and the pill fade to the new state every frame";
    runFrames(1);
    ASSERT_TRUE(controller->sleepsUntil());

    model.requestConfirm("c1", "Send it?", 3);
    EXPECT_EQ(runFrames(2.9), 174) << "every frame of the countdown";
    ASSERT_TRUE(model.confirm());
    runFrames(0.2);
    EXPECT_FALSE(model.confirm()) << "declined when it ran out";

    runFrames(1);
    ASSERT_TRUE(controller->sleepsUntil());
    double until = clock.now() + 2;
    model.draw({BuddyModel::Ink::newID(), "circle", Rect(100, 100, 40, 40), Color{}, until, std::nullopt});
    runFrames(1.95);
    ASSERT_EQ(model.ink().size(), 1u);
    EXPECT_TRUE(controller->sleepsUntil());
    runFrames(0.1);
    EXPECT_TRUE(model.ink().empty()) << "gone right after its time, not at the next raise";

    runFrames(1);
    model.showError("It broke");
    runFrames(3.9);
    EXPECT_EQ(model.state(), BuddyState::error);
    size_t before = announcements.entries().size();
    runFrames(0.15);
    EXPECT_EQ(model.state(), BuddyState::idle);
    EXPECT_GT(announcements.entries().size(), before) << "the return to idle is announced";
}

}  // namespace
}  // namespace taluvar::test
