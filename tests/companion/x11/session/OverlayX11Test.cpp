#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <csignal>
#include <cstdlib>

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <sstream>

#include "backends/linux/PixmanScaler.h"
#include "backends/linux/ProcProcessTable.h"
#include "backends/linux/TurboJpegEncoder.h"
#include "backends/sim/SimDesktop.h"
#include "backends/x11/X11Connection.h"
#include "backends/x11/X11DisplaySource.h"
#include "backends/x11/X11InputInjector.h"
#include "backends/x11/X11InputMonitor.h"
#include "backends/x11/X11OverlaySurfaces.h"
#include "backends/x11/X11ScreenSource.h"
#include "backends/x11/X11WindowList.h"
#include "client/apps/Apps.h"
#include "client/capture/ScreenCapturer.h"
#include "client/platform/OwnWindows.h"
#include "client/runtime/MainThreadDispatcher.h"
#include "companion/model/RecordingAnnouncements.h"
#include "companion/model/SettableAccessibilityOptions.h"
#include "companion/model/SteadyMediaClock.h"
#include "companion/model/Theme.h"
#include "companion/view/AccessibleAnnouncements.h"
#include "companion/view/ConfirmPill.h"
#include "companion/view/LabelPill.h"
#include "companion/view/OverlayController.h"
#include "companion/view/OverlayPanel.h"
#include "companion/view/PaletteAppearance.h"
#include "companion/view/QtTheme.h"
#include "support/DecodedJpeg.h"
#include "support/LineChild.h"
#include "support/X11TestWindow.h"

extern char** environ;

namespace taluvar {
namespace {

using namespace std::chrono_literals;

constexpr uint16_t escapeKey = 53;  // the portable key code of Escape

// Hands work to the event loop the tests pump.
class QueuedDispatcher final : public MainThreadDispatcher {
  public:
    void post(std::function<void()> work) override {
        QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
    }
};

// The overlay controller on the session's display with the real X11 backends.
class OverlayX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
            const char* ci = std::getenv("CI");
            if (ci != nullptr && std::string(ci) == "true") FAIL() << "no X display for the overlay tests";
            GTEST_SKIP() << "no X display";
        }
        auto c = X11Connection::open();
        ASSERT_TRUE(c.ok()) << c.error().message;
        conn = c.value();
        displays = std::make_shared<X11DisplaySource>(conn);
        auto s = X11OverlaySurfaces::create();
        ASSERT_TRUE(s.ok()) << s.error().message;
        surfaces = s.value();
        auto i = X11InputInjector::create(std::make_shared<PostedEvents>());
        ASSERT_TRUE(i.ok()) << i.error().message;
        injector = i.value();
        model = std::make_unique<BuddyModel>(
            BuddyModel::Services{clock, options, announcements, nullptr, std::nullopt});
        model->setFollowPointer(false);
        // The pointer's motion wakes the overlay, as in the application.
        pointerMotion = std::make_shared<X11InputMonitor>(std::make_shared<QueuedDispatcher>(),
                                                          std::make_shared<PostedEvents>());
        controller = std::make_unique<OverlayController>(
            *model, OverlayController::Services{*surfaces, *displays, clock, appearance, options, true,
                                                ownWindows, pointerMotion});
        moveTo(Point{5, 5});
    }
    void TearDown() override {
        controller.reset();
        model.reset();
    }

    // Runs the event loop until `done` holds or the time is up.
    static bool pump(const std::function<bool()>& done, std::chrono::milliseconds timeout = 3s) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeout.count()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (done()) return true;
        }
        return done();
    }
    static void pumpFor(std::chrono::milliseconds time) {
        pump([] { return false; }, time);
    }

    void placeAt(Point tip) {
        options.setReduceMotion(true);
        model->fly(tip);
        options.setReduceMotion(false);
        pumpFor(100ms);
    }
    void inject(InjectedEvent::Kind kind, Point at = {}, uint16_t key = 0) {
        InjectedEvent e;
        e.kind = kind;
        e.point = at;
        e.keyCode = key;
        ASSERT_TRUE(injector->inject(e, PostTarget::system()).ok());
        (void)injector->sync();
    }
    void moveTo(Point p) { inject(InjectedEvent::Kind::mouseMove, p); }
    void click(Point p) {
        moveTo(p);
        // The next steps see the pointer and set the panels' input area.
        pumpFor(150ms);
        inject(InjectedEvent::Kind::mouseDown, p);
        inject(InjectedEvent::Kind::mouseUp, p);
    }
    void press(uint16_t key) {
        inject(InjectedEvent::Kind::keyDown, {}, key);
        inject(InjectedEvent::Kind::keyUp, {}, key);
    }

    xcb_window_t focus() {
        XcbReply<xcb_get_input_focus_reply_t> f(
            xcb_get_input_focus_reply(conn->get(), xcb_get_input_focus(conn->get()), nullptr));
        return f ? f->focus : xcb_window_t{XCB_WINDOW_NONE};
    }
    // The window's input or bounding rectangles, as the server keeps them.
    std::vector<xcb_rectangle_t> shape(int64_t window, xcb_shape_sk_t kind) {
        xcb_connection_t* c = conn->get();
        XcbReply<xcb_shape_get_rectangles_reply_t> r(xcb_shape_get_rectangles_reply(
            c, xcb_shape_get_rectangles(c, static_cast<xcb_window_t>(window), kind), nullptr));
        if (!r) return {};
        auto* rects = xcb_shape_get_rectangles_rectangles(r.get());
        return {rects, rects + xcb_shape_get_rectangles_rectangles_length(r.get())};
    }
    bool boundingShaped(int64_t window) {
        xcb_connection_t* c = conn->get();
        XcbReply<xcb_shape_query_extents_reply_t> r(xcb_shape_query_extents_reply(
            c, xcb_shape_query_extents(c, static_cast<xcb_window_t>(window)), nullptr));
        return r && r->bounding_shaped != 0;
    }
    // What the screen shows of a rectangle.
    QImage rootImage(const QRect& r) {
        xcb_connection_t* c = conn->get();
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        XcbReply<xcb_get_image_reply_t> reply(
            xcb_get_image_reply(c,
                                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(r.x()),
                                              static_cast<int16_t>(r.y()), static_cast<uint16_t>(r.width()),
                                              static_cast<uint16_t>(r.height()), ~0u),
                                nullptr));
        if (!reply || xcb_get_image_data_length(reply.get()) < r.width() * r.height() * 4) return {};
        return QImage(xcb_get_image_data(reply.get()), r.width(), r.height(), r.width() * 4,
                      QImage::Format_RGB32)
            .copy();
    }
    // What the screen shows at one pixel.
    QColor rootPixel(int x, int y) {
        xcb_connection_t* c = conn->get();
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        XcbReply<xcb_get_image_reply_t> r(
            xcb_get_image_reply(c,
                                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(x),
                                              static_cast<int16_t>(y), 1, 1, ~0u),
                                nullptr));
        if (!r || xcb_get_image_data_length(r.get()) < 4) return {};
        const uint8_t* bgrx = xcb_get_image_data(r.get());
        return QColor(bgrx[2], bgrx[1], bgrx[0]);
    }
    static bool covers(const std::vector<xcb_rectangle_t>& rects, int x, int y) {
        for (const auto& r : rects) {
            if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
        }
        return false;
    }

    std::shared_ptr<X11Connection> conn;
    std::shared_ptr<X11DisplaySource> displays;
    std::shared_ptr<X11OverlaySurfaces> surfaces;
    std::shared_ptr<X11InputInjector> injector;
    std::shared_ptr<InputMonitor> pointerMotion;
    SteadyMediaClock clock;
    SettableAccessibilityOptions options;
    PaletteAppearance appearance;
    RecordingAnnouncements announcements;
    std::unique_ptr<BuddyModel> model;
    std::shared_ptr<OwnWindows> ownWindows = std::make_shared<OwnWindows>();
    std::unique_ptr<OverlayController> controller;
};

// Symptoms guarded against: the overlay managed and framed by the window
// manager, missing on a screen, or taking the keyboard from the user's window.
TEST_F(OverlayX11, EveryScreenGetsAnOverrideRedirectPanelThatLeavesTheFocusAlone) {
    test::X11TestWindow window(100, 100, 300, 200);
    window.focus();
    ASSERT_TRUE(pump([&] { return focus() == window.id(); }));
    controller->show();
    pumpFor(300ms);
    ASSERT_EQ(controller->panels().size(), QGuiApplication::screens().size());
    for (OverlayPanel* panel : controller->panels()) {
        auto id = static_cast<xcb_window_t>(panel->windowNumber());
        xcb_connection_t* c = conn->get();
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
        ASSERT_TRUE(attributes);
        EXPECT_TRUE(attributes->override_redirect);
        EXPECT_EQ(attributes->map_state, XCB_MAP_STATE_VIEWABLE);
        XcbReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
        ASSERT_TRUE(geometry);
        auto bounds = displays->bounds(panel->displayID());
        ASSERT_TRUE(bounds.ok());
        EXPECT_EQ(geometry->width, bounds.value().width());
        EXPECT_EQ(geometry->height, bounds.value().height());
        // Click-through from the first frame: an empty input shape.
        EXPECT_TRUE(shape(panel->windowNumber(), XCB_SHAPE_SK_INPUT).empty());
        auto own = controller->ownWindows().snapshot();
        EXPECT_EQ(own.clickThrough.count(panel->windowNumber()), 1u);
        EXPECT_EQ(own.overlays.count(panel->windowNumber()), 1u);
    }
    EXPECT_EQ(focus(), window.id());
}

// The root's children, bottom to top.
std::vector<xcb_window_t> stacking(X11Connection& conn) {
    XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(conn.get(), xcb_query_tree(conn.get(), conn.root()), nullptr));
    if (!tree) return {};
    xcb_window_t* children = xcb_query_tree_children(tree.get());
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

// Symptom guarded against: the buddy hidden behind a window shown after it,
// such as another program's popup, which X stacks on top of everything.
TEST_F(OverlayX11, ThePanelsComeBackAboveAWindowShownAfterThem) {
    controller->show();
    pumpFor(200ms);
    xcb_connection_t* c = conn->get();
    xcb_window_t popup = xcb_generate_id(c);
    uint32_t values[] = {0x00FF00, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, popup, conn->root(), 200, 200, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, conn->screen()->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, popup);
    xcb_flush(c);
    auto panel = static_cast<xcb_window_t>(controller->windowNumbers().at(0));
    auto above = [&] {
        auto order = stacking(*conn);
        auto p = std::find(order.begin(), order.end(), panel);
        auto w = std::find(order.begin(), order.end(), popup);
        return p != order.end() && w != order.end() && p > w;
    };
    EXPECT_TRUE(pump(above, 2s));
    xcb_destroy_window(c, popup);
    xcb_flush(c);
}

// Symptom guarded against: a full-screen overlay that swallows every click.
TEST_F(OverlayX11, AClickAwayFromThePillReachesTheWindowBelow) {
    test::X11TestWindow window(300, 300, 300, 200);
    controller->show();
    placeAt(Point{100, 100});
    model->setLabel("Working");
    auto origin = window.rootOrigin();
    click(Point{origin.first + 150.0, origin.second + 100.0});
    auto events = window.waitFor([](const test::ArrivedEvent& e) { return e.type == XCB_BUTTON_PRESS; });
    bool pressed = false;
    for (const auto& e : events) pressed = pressed || e.type == XCB_BUTTON_PRESS;
    EXPECT_TRUE(pressed);
}

// Symptom guarded against: a pill that cannot be clicked through the click-through panel.
TEST_F(OverlayX11, WithThePointerOverThePillAClickReachesTheStopButton) {
    test::X11TestWindow window(200, 200, 500, 300);
    int stops = 0;
    model->setOnStop([&] { ++stops; });
    controller->show();
    placeAt(Point{300, 250});
    model->setLabel("Working");
    ASSERT_TRUE(pump([&] { return model->pillRect().has_value(); }));
    Rect pill = *model->pillRect();
    LabelPill::Layout l = LabelPill::layout(QStringLiteral("Working"));
    Point stop{pill.minX() + l.stop.center().x(), pill.minY() + l.stop.center().y()};
    click(stop);
    EXPECT_TRUE(pump([&] { return stops == 1; }));
    // While the pointer is on the pill the panel takes it, so the window below hears nothing.
    auto events =
        window.waitFor([](const test::ArrivedEvent& e) { return e.type == XCB_BUTTON_PRESS; }, 300ms);
    for (const auto& e : events) EXPECT_NE(e.type, XCB_BUTTON_PRESS);
    OverlayPanel* panel = controller->panels().at(0);
    EXPECT_FALSE(panel->ignoresMouseEvents());
    EXPECT_EQ(controller->ownWindows().snapshot().clickThrough.count(panel->windowNumber()), 0u);
    EXPECT_TRUE(covers(shape(panel->windowNumber(), XCB_SHAPE_SK_INPUT), static_cast<int>(stop.x),
                       static_cast<int>(stop.y)));
    // Off the pill again, clicks go through.
    moveTo(Point{650, 450});
    EXPECT_TRUE(pump([&] { return panel->ignoresMouseEvents(); }));
    EXPECT_TRUE(shape(panel->windowNumber(), XCB_SHAPE_SK_INPUT).empty());
}

// Symptom guarded against: Escape on the confirm pill going to the window
// behind it, or the keyboard left with the overlay after the answer.
TEST_F(OverlayX11, ClickingTheConfirmPillTakesTheKeyboardSoEscapeCancels) {
    test::X11TestWindow window(100, 500, 300, 200);
    window.focus();
    std::vector<std::pair<std::string, bool>> answers;
    model->setOnConfirm([&](const std::string& id, bool approved) { answers.emplace_back(id, approved); });
    controller->show();
    placeAt(Point{300, 250});
    ASSERT_TRUE(pump([&] { return focus() == window.id(); }));
    model->requestConfirm("c1", "Delete 3 files", 20);
    ASSERT_TRUE(pump([&] { return model->pillRect().has_value(); }));
    Rect pill = *model->pillRect();
    auto layout = ConfirmPill::layout(QStringLiteral("Delete 3 files"), 20);
    click(Point{pill.minX() + layout.summary.center().x(), pill.minY() + layout.summary.center().y()});
    OverlayPanel* panel = controller->panels().at(0);
    ASSERT_TRUE(pump([&] { return focus() == static_cast<xcb_window_t>(panel->windowNumber()); }));
    press(escapeKey);
    ASSERT_TRUE(pump([&] { return !answers.empty(); }));
    EXPECT_EQ(answers[0], (std::pair<std::string, bool>{"c1", false}));
    // The keyboard goes back to the window that had it.
    EXPECT_TRUE(pump([&] { return focus() == window.id(); }));
    auto keys = window.waitFor([](const test::ArrivedEvent& e) { return e.type == XCB_KEY_PRESS; }, 200ms);
    for (const auto& e : keys) EXPECT_NE(e.type, XCB_KEY_PRESS);
}

using Decoded = test::DecodedJpeg;

std::optional<Decoded> decode(const std::vector<uint8_t>& jpeg) {
    return Decoded::of(jpeg);
}

// Symptoms guarded against: the buddy in the brain's screenshots, or, masked
// as a whole window, a screenshot that is all black.
TEST_F(OverlayX11, ThePanelsAreOwnWindowsMaskedOutOfACaptureOnlyWhereTheyDraw) {
    // The red window belongs to another process: this process's own windows are masked.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t painter = ::fork();
    ASSERT_GE(painter, 0);
    if (painter == 0) {
        xcb_connection_t* other = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(other)) ::_exit(1);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
        xcb_window_t red = xcb_generate_id(other);
        uint32_t values[] = {0xFF0000, 1};
        xcb_create_window(other, XCB_COPY_FROM_PARENT, red, screen->root, 0, 0, 640, 480, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(other, red);
        free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
        char one = 1;
        (void)::write(ready[1], &one, 1);
        ::pause();
        ::_exit(0);
    }
    char mapped = 0;
    ASSERT_EQ(::read(ready[0], &mapped, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    controller->show();
    placeAt(Point{300, 300});
    pumpFor(200ms);

    auto windows = std::make_shared<X11WindowList>(conn);
    auto desktop = sim::SimDesktop::create();
    Platform sim = desktop->platform();
    auto apps = std::make_shared<Apps>(*sim.workspace, *windows, getpid());
    auto grab = [&](bool includeOwn) {
        std::mutex mutex;
        std::condition_variable wake;
        std::optional<CapturedFrame> got;
        CaptureOptions o;
        o.maxEdge = 4096;  // one pixel a point
        o.maxFPS = 20;
        o.heartbeat = 0;
        o.includeOwnWindows = includeOwn;
        ScreenCapturer::Services s{std::make_shared<X11ScreenSource>(conn),
                                   std::make_shared<linux_backend::PixmanScaler>(),
                                   std::make_shared<linux_backend::TurboJpegEncoder>(),
                                   windows,
                                   displays,
                                   std::make_shared<linux_backend::ProcProcessTable>(),
                                   sim.workspace,
                                   apps,
                                   nullptr,
                                   nullptr,
                                   ownWindows};
        auto capturer = ScreenCapturer::make(std::move(s), o, std::make_shared<SessionClock>(),
                                             [&](const CapturedFrame& f) {
                                                 std::lock_guard lock(mutex);
                                                 if (!got) got = f;
                                                 wake.notify_all();
                                             });
        EXPECT_FALSE(capturer->start());
        // The capture queue waits for nothing of the main thread; keep the overlay stepping meanwhile.
        pump(
            [&] {
                std::lock_guard lock(mutex);
                return got.has_value();
            },
            5s);
        capturer->stop();
        capturer->queue().sync([] {});
        return got ? decode(got->jpeg) : std::nullopt;
    };
    auto hidden = grab(false);
    ASSERT_TRUE(hidden);
    // The body, just inside from the tip at (300, 300): black; the window beside it: red.
    auto body = hidden->rgb(310, 312);
    EXPECT_LT(body[0] + body[1] + body[2], 60);
    auto beside = hidden->rgb(500, 400);
    EXPECT_GT(beside[0], 180);
    EXPECT_LT(beside[2], 80);
    auto seen = grab(true);
    ASSERT_TRUE(seen);
    auto shown = seen->rgb(310, 312);
    EXPECT_GT(shown[0] + shown[1] + shown[2], 150);
    ::kill(painter, SIGKILL);
    ::waitpid(painter, nullptr, 0);
}

pid_t spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// Symptom guarded against: without a compositor the transparent panel shows
// as a black screen; with one it must not be cut to shapes.
TEST_F(OverlayX11, WithoutACompositorThePanelIsShapedToWhatItDrawsAndWithOneItIsNot) {
    controller->show();
    placeAt(Point{400, 300});
    ASSERT_TRUE(controller->panels().size() >= 1);
    OverlayPanel* panel = controller->panels().at(0);
    ASSERT_FALSE(controller->composited()) << "a compositor already runs on the test display";
    EXPECT_TRUE(boundingShaped(panel->windowNumber()));
    auto bounding = shape(panel->windowNumber(), XCB_SHAPE_SK_BOUNDING);
    EXPECT_TRUE(covers(bounding, 412, 312));
    EXPECT_FALSE(covers(bounding, 20, 20));

    pid_t compositor = spawn({"xcompmgr"});
    ASSERT_GT(compositor, 0) << "xcompmgr could not be started";
    bool composited = pump([&] { return controller->composited(); }, 6s);
    bool unshaped = composited && pump([&] { return !boundingShaped(panel->windowNumber()); });
    kill(compositor, SIGTERM);
    waitpid(compositor, nullptr, 0);
    EXPECT_TRUE(composited);
    EXPECT_TRUE(unshaped);
    EXPECT_TRUE(pump([&] { return !controller->composited(); }, 6s));
    EXPECT_TRUE(pump([&] { return boundingShaped(panel->windowNumber()); }));
}

// Symptom guarded against: on a plain X server voice input gave no level
// feedback, since the listening rings were drawn only for a compositor.
TEST_F(OverlayX11, WithoutACompositorTheListeningRingsAreOnScreen) {
    controller->show();
    placeAt(Point{400, 300});
    ASSERT_FALSE(controller->composited()) << "a compositor already runs on the test display";
    OverlayPanel* panel = controller->panels().at(0);
    const int cx = 413, cy = 313;  // the body's centre, 13 points from the tip
    // Right of the body, along the line through its centre: on screen and in the ring's colour.
    auto ringPixels = [&] {
        auto bounding = shape(panel->windowNumber(), XCB_SHAPE_SK_BOUNDING);
        QColor canopy = qt::color(Theme::Palette::canopy(appearance));
        int found = 0;
        for (int x = cx + 17; x < cx + 45; ++x) {
            if (!covers(bounding, x, cy)) continue;
            QColor seen = rootPixel(x, cy);
            if (std::abs(seen.red() - canopy.red()) + std::abs(seen.green() - canopy.green()) +
                    std::abs(seen.blue() - canopy.blue()) <
                60)
                ++found;
        }
        return found;
    };
    EXPECT_EQ(ringPixels(), 0);
    model->set(BuddyState::listening);
    model->setMicLevel(1);
    EXPECT_TRUE(pump([&] { return ringPixels() >= 2; }, 3s)) << "no ring pixels on screen";
}

// Symptom guarded against: a frame painted a band at a time into the strip
// shown with a band in the wrong place, or stale pixels left in one: the
// screen must show what the panel paints of the frame, row for row.
TEST_F(OverlayX11, WithoutACompositorTheScreenShowsTheFigureBubbleAndPillAsThePanelPaintsThem) {
    controller->show();
    placeAt(Point{400, 300});
    ASSERT_FALSE(controller->composited()) << "a compositor already runs on the test display";
    OverlayPanel* panel = controller->panels().at(0);
    ASSERT_EQ(panel->devicePixelRatioF(), 1);
    model->setLabel("Working", std::string("Opening the privacy settings"));
    model->say("I found the settings page and I am opening the privacy section.");
    // A mark around it all: taller than a band of the strip, so that it is painted in several.
    BuddyModel::Ink ring{BuddyModel::Ink::newID(), "circle",         Rect(330, 230, 420, 260),
                         Color{0.9, 0.2, 0.2, 1},  clock.now() + 60, std::nullopt};
    model->draw(ring);
    auto drawnBox = [&] {
        QRegion drawn;
        for (const QRectF& r : panel->root().drawnAreas()) drawn += r.toAlignedRect();
        return drawn.boundingRect() & panel->rect();
    };
    EXPECT_TRUE(pump([&] { return drawnBox().height() > OverlayPanel::stripRows; }));
    auto mismatches = [&] {
        QRect box = drawnBox();
        QImage painted = panel->grab(box).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage shown = rootImage(box);
        auto bounding = shape(panel->windowNumber(), XCB_SHAPE_SK_BOUNDING);
        int wrong = 0, compared = 0;
        for (int y = 0; y < box.height(); ++y)
            for (int x = 0; x < box.width(); ++x) {
                if (!covers(bounding, box.x() + x, box.y() + y)) continue;
                ++compared;
                QRgb p = painted.pixel(x, y), s = shown.pixel(x, y);
                if (std::abs(qRed(p) - qRed(s)) + std::abs(qGreen(p) - qGreen(s)) +
                        std::abs(qBlue(p) - qBlue(s)) >
                    6)
                    ++wrong;
            }
        return compared > 0 ? wrong : -1;
    };
    int last = -1;
    EXPECT_TRUE(pump([&] { return (last = mismatches()) == 0; }, 4s)) << last << " pixels differ";
}

// The sizes of the shared-memory images this process maps (window stores among them), in bytes.
std::vector<int64_t> sharedImageSizes() {
    std::vector<int64_t> sizes;
    std::ifstream smaps("/proc/self/smaps");
    bool shared = false;
    for (std::string line; std::getline(smaps, line);) {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (!first.empty() && first.back() != ':') {
            shared = line.find("memfd:") != std::string::npos || line.find("SYSV") != std::string::npos;
        } else if (shared && first == "Size:") {
            int64_t kb = 0;
            fields >> kb;
            sizes.push_back(kb * 1024);
        }
    }
    return sizes;
}

// Symptom guarded against: a shown overlay holding a shared-memory store the
// size of its display (8 MB at 1920 x 1080) for the little it draws.
TEST_F(OverlayX11, TheShownOverlayHoldsNoStoreTheSizeOfItsDisplay) {
    controller->show();
    placeAt(Point{400, 300});
    model->set(BuddyState::listening);
    model->setMicLevel(1);
    pumpFor(300ms);
    OverlayPanel* panel = controller->panels().at(0);
    const double scale = panel->devicePixelRatioF();
    const int64_t displayBytes =
        static_cast<int64_t>(panel->width() * scale) * static_cast<int64_t>(panel->height() * scale) * 4;
    std::vector<int64_t> sizes = sharedImageSizes();
    if (sizes.empty()) GTEST_SKIP() << "Qt paints without MIT-SHM here";
    for (int64_t size : sizes) EXPECT_LT(size, displayBytes / 4) << "a store of " << size << " bytes";
}

std::vector<std::pair<QObject*, QString>> heard;
void hear(QAccessibleEvent* event) {
    if (event->type() == QAccessible::NameChanged && event->accessibleInterface() != nullptr)
        heard.emplace_back(event->object(), event->accessibleInterface()->text(QAccessible::Name));
}

// Symptom guarded against: announcements that never leave the process for the
// desktop's accessibility bus.
TEST_F(OverlayX11, AnnouncementsReachTheAccessibilityBridgeAsNameChanges) {
    // The bridge comes up once the event loop has reached the accessibility bus.
    ASSERT_TRUE(pump([] { return QAccessible::isActive(); }))
        << "Qt's accessibility bridge is not active in this session";
    AccessibleAnnouncements sink;
    heard.clear();
    QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(hear);
    sink.announce("Noravel is Working", Announcements::Priority::medium);
    QAccessible::installUpdateHandler(previous);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, sink.statusObject());
    EXPECT_EQ(heard[0].second, QStringLiteral("Noravel is Working"));
}

// Prints each change of an accessible name in the process given, with the
// source's role and whether its application lists it among its children.
const char* nameListener = R"PY(
import sys
import gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi

pid = int(sys.argv[1])

def heard(event):
    source = event.source
    try:
        if source.get_process_id() != pid:
            return
        app = source.get_application()
        listed = any(app.get_child_at_index(i) == source for i in range(app.get_child_count()))
        fields = ['EVENT', source.get_role_name(), 'listed' if listed else 'unlisted', source.get_name()]
    except Exception as error:
        fields = ['ERROR', str(error)]
    print('\t'.join(fields), flush=True)

listener = Atspi.EventListener.new(heard)
listener.register('object:property-change:accessible-name')
print('READY', flush=True)
Atspi.event_main()
)PY";

// Symptom guarded against: announcements that no screen reader on the
// accessibility bus ever heard, and a priority it could not tell.
TEST_F(OverlayX11, AnAnnouncementReachesAListenerOnTheAccessibilityBusWithItsTextAndPriority) {
    ASSERT_TRUE(pump([] { return QAccessible::isActive(); }))
        << "Qt's accessibility bridge is not active in this session";
    AccessibleAnnouncements sink;
    test::LineChild listener({"/usr/bin/python3", "-c", nameListener, std::to_string(::getpid())});
    auto line = [&](const std::string& wanted) {
        std::optional<size_t> at;
        pump(
            [&] {
                at = listener.waitFor(
                    0, [&](const std::string& l) { return l == wanted; }, 0ms);
                return at.has_value();
            },
            10s);
        return at.has_value();
    };
    ASSERT_TRUE(line("READY")) << "the listener did not start";
    // Qt sends events only for what a listener has registered: it may take a moment to learn of this one.
    bool polite = pump(
        [&] {
            sink.announce("Noravel is Working", Announcements::Priority::medium);
            return listener
                .waitFor(
                    0, [](const std::string& l) { return l.rfind("EVENT", 0) == 0; }, 50ms)
                .has_value();
        },
        10s);
    EXPECT_TRUE(polite);
    EXPECT_TRUE(line("EVENT\tstatus bar\tlisted\tNoravel is Working"));
    sink.announce("Noravel wants to delete 3 files in 5 seconds", Announcements::Priority::high);
    EXPECT_TRUE(line("EVENT\talert\tlisted\tNoravel wants to delete 3 files in 5 seconds"));
    if (HasFailure())
        for (const std::string& l : listener.lines()) std::cout << "heard: " << l << "\n";
}

}  // namespace
}  // namespace taluvar
