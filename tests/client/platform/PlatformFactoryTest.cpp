#include <gtest/gtest.h>

#include "backends/sim/SimDesktop.h"
#include "client/platform/Platform.h"

namespace taluvar {
namespace {

std::map<std::string, Platform::Maker> makers(bool withX11, std::optional<PlatformError> x11Fails = {}) {
    std::map<std::string, Platform::Maker> m;
    m["sim"] = [](const PlatformEnvironment&) -> PlatformResult<Platform> {
        return sim::SimDesktop::create()->platform();
    };
    if (withX11) {
        m["x11"] = [x11Fails](const PlatformEnvironment&) -> PlatformResult<Platform> {
            if (x11Fails) return *x11Fails;
            Platform p = sim::SimDesktop::create()->platform();
            p.name = "x11";
            return p;
        };
    }
    return m;
}

TEST(PlatformFactory, ChoosesTheBackendOrSaysWhyNone) {
    using Env = PlatformEnvironment;
    struct Case {
        Env env;
        bool withX11;
        std::optional<PlatformError> x11Fails;
        std::string name;
        std::string reason;
    };
    const Case cases[] = {
        {Env{"sim", {}, {}, {}}, false, {}, "sim", ""},
        {Env{{}, ":0", {}, "x11"}, true, {}, "x11", ""},
        {Env{"x11", ":0", "wayland-0", "wayland"}, true, {}, "x11", ""},  // XWayland has a DISPLAY
        {Env{{}, {}, "wayland-0", "wayland"},
         true,
         {},
         "unavailable",
         "this is a Wayland session without X11 (DISPLAY is not set), and Noravel needs an X11 session"},
        {Env{"x11", {}, {}, "wayland"},
         true,
         {},
         "unavailable",
         "this is a Wayland session without X11 (DISPLAY is not set), and Noravel needs an X11 session"},
        {Env{{}, {}, {}, {}}, true, {}, "unavailable", "no X11 display to use: DISPLAY is not set"},
        {Env{{}, "", {}, {}}, true, {}, "unavailable", "no X11 display to use: DISPLAY is not set"},
        {Env{{}, ":0", {}, {}},
         false,
         {},
         "unavailable",
         "the x11 platform backend is not part of this program"},
        {Env{{}, ":9", {}, {}}, true, PlatformError{"cannot open X11 display :9"}, "unavailable",
         "cannot open X11 display :9"},
        {Env{"mac", ":0", {}, {}},
         true,
         {},
         "unavailable",
         "unknown TALUVAR_PLATFORM value 'mac' (use sim or x11)"},
    };
    for (const auto& c : cases) {
        Platform p = Platform::make(c.env, makers(c.withX11, c.x11Fails));
        EXPECT_EQ(p.name, c.name) << c.reason;
        if (c.reason.empty()) {
            EXPECT_FALSE(p.unavailable.has_value());
        } else {
            ASSERT_TRUE(p.unavailable.has_value()) << c.reason;
            EXPECT_EQ(p.unavailable->message, c.reason);
        }
    }
}

TEST(PlatformFactory, UnavailablePlatformAnswersEveryCallWithTheReason) {
    Platform p = Platform::make(PlatformEnvironment{{}, {}, "wayland-0", {}}, makers(true));
    const std::string why = p.unavailable->message;
    ASSERT_TRUE(p.input && p.windows && p.displays && p.processes && p.accessibility && p.workspace &&
                p.inputMonitor && p.keyboardLayouts && p.screen && p.scaler && p.jpeg && p.audioIn &&
                p.audioOut && p.speech && p.keychain && p.permissions && p.hotKeys && p.overlaySurfaces &&
                p.preferences);
    EXPECT_EQ(p.overlaySurfaces->setInputArea(7, {}).error().message, why);
    EXPECT_EQ(p.overlaySurfaces->compositorRunning().error().message, why);
    EXPECT_FALSE(p.preferences->reduceMotion());
    EXPECT_EQ(p.input->inject(InjectedEvent{}, PostTarget::system()).error().message, why);
    EXPECT_FALSE(p.input->canInject());
    EXPECT_EQ(p.windows->onScreenWindows().error().message, why);
    EXPECT_EQ(p.windows->allWindows().error().message, why);
    EXPECT_EQ(p.displays->activeDisplays().error().message, why);
    EXPECT_EQ(p.displays->pointerLocation().error().message, why);
    EXPECT_EQ(p.accessibility->application(42).error().message, why);
    EXPECT_EQ(p.workspace->openURL("https://example.org").error().message, why);
    EXPECT_EQ(p.workspace->listFolder("/x").error().message, why);
    std::optional<LaunchReport> report;
    p.workspace->launch("/x", [&](LaunchReport r) { report = std::move(r); });
    ASSERT_TRUE(report && report->error);
    EXPECT_EQ(report->error->message, why);
    EXPECT_EQ(p.inputMonitor->start([](const MonitoredEvent&) {}).error().message, why);
    HotKeyResult grab = p.hotKeys->registerHotKey(49, 0, nullptr), watch = p.hotKeys->watchKeys(nullptr);
    ASSERT_FALSE(grab.ok() || watch.ok());
    EXPECT_EQ(grab.error(), (HotKeyError{HotKeyFailure::unavailable, why}));
    EXPECT_EQ(watch.error(), (HotKeyError{HotKeyFailure::unavailable, why}));
    EXPECT_EQ(p.screen->shareableContent().error().message, why);
    EXPECT_EQ(p.screen->startStream({}, {}, nullptr, nullptr).error().message, why);
    uint8_t px[4] = {};
    EXPECT_EQ(p.scaler->scale(px, 1, 1, 4, px, 1, 1, 4).error().message, why);
    EXPECT_EQ(p.jpeg->encode(px, 1, 1, 4, 0.5).error().message, why);
    EXPECT_EQ(p.audioIn->start(1024, nullptr).error().message, why);
    EXPECT_EQ(p.audioOut->start().error().message, why);
    EXPECT_EQ(p.speech->recognizer("en-US"), nullptr);
    EXPECT_FALSE(p.keyboardLayouts->currentLayout().has_value());
    EXPECT_FALSE(p.keychain->save("key", "OPENAI_API_KEY"));
    EXPECT_FALSE(p.keychain->has("OPENAI_API_KEY"));
    EXPECT_FALSE(p.permissions->screenRecording() || p.permissions->accessibility() ||
                 p.permissions->microphone() || p.permissions->inputMonitoring());
}

TEST(PlatformFactory, TheSimBackendIsChosenByTheEnvironmentVariable) {
    Platform p =
        Platform::make(PlatformEnvironment{"sim", {}, {}, {}}, {{"sim", sim::SimDesktop::backend()}});
    EXPECT_EQ(p.name, "sim");
    EXPECT_TRUE(p.displays->activeDisplays().ok());
}

TEST(SimDesktop, RecordsWhatItWasAskedAndFailsWhereScripted) {
    auto desktop = sim::SimDesktop::create();
    Platform p = desktop->platform();
    desktop->addWindowBack({1, 10, "Editor", Rect(0, 0, 100, 100), 0, 1.0, true});
    desktop->addWindowFront({2, 11, "Chat", Rect(50, 50, 100, 100), 0, 1.0, true});
    desktop->addWindowBack({3, 10, "Editor", Rect(0, 0, 10, 10), 0, 1.0, false});
    auto onScreen = p.windows->onScreenWindows();
    ASSERT_TRUE(onScreen.ok());
    ASSERT_EQ(onScreen.value().size(), 2u);
    EXPECT_EQ(onScreen.value()[0].number, 2);  // front-most first
    desktop->raiseWindow(1);
    EXPECT_EQ(p.windows->onScreenWindows().value()[0].number, 1);
    EXPECT_EQ(p.windows->allWindows().value().size(), 3u);
    desktop->failWindowList(PlatformError{"window list unreadable"});
    EXPECT_EQ(p.windows->onScreenWindows().error().message, "window list unreadable");

    InjectedEvent click{InjectedEvent::Kind::mouseDown, {5, 6}};
    EXPECT_TRUE(p.input->inject(click, PostTarget::process(10)).ok());
    desktop->failCall("inject", PlatformError{"no permission to inject input"});
    EXPECT_EQ(p.input->inject(click, PostTarget::system()).error().message, "no permission to inject input");
    ASSERT_EQ(desktop->injected().size(), 1u);
    EXPECT_EQ(desktop->injected()[0].second, PostTarget::process(10));

    EXPECT_TRUE(p.workspace->openURL("https://example.org").ok());
    desktop->failCall("openFolder", PlatformError{"no file manager"});
    EXPECT_FALSE(p.workspace->openFolder("/home/user").ok());
    auto calls = desktop->calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "openURL https://example.org"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "openFolder /home/user"), calls.end());
}

TEST(SimDesktop, InjectedInputReachesTheMonitorTaggedAndUserInputUntagged) {
    auto desktop = sim::SimDesktop::create();
    Platform p = desktop->platform();
    desktop->setOwnEventTag(0x4e4f5241);
    std::vector<MonitoredEvent> seen;
    ASSERT_TRUE(p.inputMonitor->start([&](const MonitoredEvent& e) { seen.push_back(e); }).ok());
    desktop->userInput({MonitoredEvent::Kind::keyDown, PointerButton::left, 53, 0});
    EXPECT_TRUE(p.input->inject({InjectedEvent::Kind::mouseMove, {3, 4}}, PostTarget::system()).ok());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].userData, 0);
    EXPECT_EQ(seen[1].userData, 0x4e4f5241);
    EXPECT_EQ(desktop->pointer(), (Point{3, 4}));
    p.inputMonitor->stop();
    p.inputMonitor->stop();
    desktop->userInput({MonitoredEvent::Kind::keyDown});
    EXPECT_EQ(seen.size(), 2u);
}

TEST(SimAccessibleElement, ScriptedSetCanSucceedWithoutChangingTheValue) {
    auto field = sim::SimAccessibleElement::make(10, "AXTextField");
    field->setAttr("AXValue", std::string("abc"));
    field->setSettable("AXValue", sim::SimAccessibleElement::SetBehaviour::succeedWithoutChange);
    EXPECT_TRUE(field->set("AXValue", std::string("abcd")).ok());
    EXPECT_EQ(std::get<std::string>(field->attribute("AXValue").value()), "abc");
    field->setSettable("AXValue", sim::SimAccessibleElement::SetBehaviour::store);
    EXPECT_TRUE(field->set("AXValue", std::string("abcd")).ok());
    EXPECT_EQ(std::get<std::string>(field->attribute("AXValue").value()), "abcd");
    EXPECT_FALSE(field->set("AXTitle", std::string("x")).ok());

    auto window = sim::SimAccessibleElement::make(10, "AXWindow");
    window->addChild(field);
    auto parent = std::get<AccessibleElementPtr>(field->attribute("AXParent").value());
    EXPECT_TRUE(parent->sameAs(*window));
    window->setAlive(false);
    EXPECT_FALSE(window->attribute("AXRole").ok());
    EXPECT_EQ(window->pid(), 0);
}

}  // namespace
}  // namespace taluvar
