#include "app/history/TaskDetail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

#include "app/history/HistoryFixture.h"
#include "app/history/SampleHistory.h"
#include "app/history/SampleTasks.h"
#include "companion/model/FixedAppearance.h"
#include "companion/model/Theme.h"
#include "core/text/TextCatalog.h"

using namespace taluvar;
using taluvar::test::FixedClock;
using taluvar::test::localTime;
using taluvar::test::task;
using taluvar::test::testNow;

namespace {

using Ms = std::optional<double>;

Step timed(Ms see, Ms send, Ms think, Ms act, Ms app, Ms check, Ms waited = std::nullopt) {
    Step s;
    s.id = "s";
    s.line = "click 1 2";
    s.text = "Clicked";
    s.ok = true;
    s.see = see;
    s.send = send;
    s.think = think;
    s.act = act;
    s.app = app;
    s.check = check;
    s.waitedMs = waited;
    return s;
}

double widthSum(const std::vector<TaskDetail::Segment>& segments) {
    return std::accumulate(segments.begin(), segments.end(), 0.0,
                           [](double sum, const TaskDetail::Segment& s) { return sum + s.width; });
}

}  // namespace

TEST(TaskDetail, SummaryLine) {
    FixedClock clock;
    auto calendar = clock.calendar();
    TaskRecord t =
        task("1", "Search", "done", localTime(2026, 3, 12, 15, 41), localTime(2026, 3, 12, 15, 41, 12.3));
    t.steps = {timed(1, 1, 1, 1, 1, 1, 2000), timed(1, 1, 1, 1, 1, 1), timed(1, 1, 1, 1, 1, 1),
               timed(1, 1, 1, 1, 1, 1)};
    EXPECT_EQ(TaskDetail::meta(t, TaskDetail::waited(t), calendar),
              "Today 3:41 PM \u00B7 Background \u00B7 4 actions \u00B7 12.3 s, 2.0 s of it waiting for you");

    struct Case {
        double started;
        std::string mode;
        const char* text;
    };
    const Case cases[] = {
        {localTime(2026, 3, 11, 9, 0), "dry-run",
         "Yesterday 9:00 AM \u00B7 Dry-Run \u00B7 0 actions \u00B7 5.0 s"},
        {localTime(2026, 3, 2, 18, 7), "drive", "Mar 2 6:07 PM \u00B7 Drive \u00B7 0 actions \u00B7 5.0 s"},
        {localTime(2025, 12, 31, 23, 0), "BACKGROUND",
         "Dec 31 11:00 PM \u00B7 Background \u00B7 0 actions \u00B7 5.0 s"},
    };
    for (const auto& c : cases) {
        TaskRecord plain = task("2", "x", "done", c.started, c.started + 5, c.mode);
        EXPECT_EQ(TaskDetail::meta(plain, 0, calendar), c.text);
    }

    // A running task's duration runs to now; no step waited, so no suffix.
    TaskRecord running = task("3", "x", "active", testNow - 2.25);
    running.steps = {timed(1, 1, 1, 1, 1, 1, 0)};
    EXPECT_EQ(TaskDetail::waited(running), 0);
    EXPECT_EQ(TaskDetail::meta(running, TaskDetail::waited(running), calendar),
              "Today 3:41 PM \u00B7 Background \u00B7 1 actions \u00B7 2.2 s");
    clock.now += 10;
    EXPECT_EQ(TaskDetail::meta(running, 0, calendar),
              "Today 3:41 PM \u00B7 Background \u00B7 1 actions \u00B7 12.2 s");
}

TEST(TaskDetail, ModeAndClockNamesFollowTheInterfaceLanguage) {
    setInterfaceLanguage("ru");
    const std::string dryRun = TaskDetail::modeName("dry-run"), drive = TaskDetail::modeName("DRIVE"),
                      other = TaskDetail::modeName("turbo"), see = TaskDetail::clockNames()[0];
    setInterfaceLanguage("en");
    EXPECT_EQ(dryRun, "Пробный запуск");
    EXPECT_EQ(drive, "Управление");
    EXPECT_EQ(other, "Turbo");
    EXPECT_EQ(see, "Смотреть");
    EXPECT_EQ(TaskDetail::modeName("dry-run"), "Dry-Run");
    EXPECT_EQ(TaskDetail::clockNames()[0], "See");
}

TEST(TaskDetail, CapitalizesEachWord) {
    EXPECT_EQ(TaskDetail::capitalized("dry-run"), "Dry-Run");
    EXPECT_EQ(TaskDetail::capitalized("background"), "Background");
    EXPECT_EQ(TaskDetail::capitalized("dRIVE mode"), "Drive Mode");
    EXPECT_EQ(TaskDetail::capitalized(""), "");
    EXPECT_EQ(TaskDetail::capitalized("élan vital"), "Élan Vital");
}

TEST(TaskDetail, ScaleAndWaited) {
    TaskRecord none = task("1", "x", "done", testNow);
    EXPECT_EQ(TaskDetail::scale(none), 1);
    EXPECT_EQ(TaskDetail::waited(none), 0);
    TaskRecord tiny = none;
    tiny.steps = {timed(0.25, {}, {}, {}, {}, {})};
    EXPECT_EQ(TaskDetail::scale(tiny), 1);
    TaskRecord t = none;
    t.steps = {timed(100, 20, {}, 300, {}, {}, 250), timed(800, {}, {}, {}, {}, 1, 500),
               timed({}, {}, {}, {}, {}, {})};
    EXPECT_EQ(TaskDetail::scale(t), 801);
    EXPECT_EQ(TaskDetail::waited(t), 750);
}

TEST(TaskDetail, BarSegments) {
    using Seg = TaskDetail::Segment;
    // No timings: nothing drawn.
    EXPECT_TRUE(TaskDetail::segments(timed({}, {}, {}, {}, {}, {}), 1).empty());

    // The largest step fills the bar: its widths add up to 180 before the gaps.
    Step largest = timed(120, 60, 520, 40, 80, 80);
    auto full = TaskDetail::segments(largest, largest.totalMs());
    ASSERT_EQ(full.size(), 6u);
    EXPECT_DOUBLE_EQ(widthSum(full), 180);
    for (size_t i = 1; i < full.size(); ++i)
        EXPECT_DOUBLE_EQ(full[i].x, full[i - 1].x + full[i - 1].width + 1);

    // A zero timing takes no gap; a tiny one is drawn 1.5 wide.
    auto sparse = TaskDetail::segments(timed(0.001, 0, 1000, {}, {}, {}), 1000);
    EXPECT_EQ(sparse, (std::vector<Seg>{{0, 0, 1.5, false}, {2, 2.5, 180, false}}));

    // Waiting longer than the Act time: a 1-point solid part, then the hatch over the whole Act width.
    auto waitedLong = TaskDetail::segments(timed({}, {}, {}, 500, {}, {}, 3000), 1000);
    EXPECT_EQ(waitedLong, (std::vector<Seg>{{3, 0, 1, false}, {3, 1, 90, true}}));
    // Waiting within the Act time: solid and hatch share it with no gap.
    auto waitedPart = TaskDetail::segments(timed(100, {}, {}, 500, {}, {}, 200), 1000);
    EXPECT_EQ(waitedPart, (std::vector<Seg>{{0, 0, 18, false}, {3, 19, 54, false}, {3, 73, 36, true}}));
    // Waiting without an Act timing, or a wait of 0: no hatch.
    EXPECT_EQ(TaskDetail::segments(timed(100, {}, {}, {}, {}, {}, 3000), 100),
              (std::vector<Seg>{{0, 0, 180, false}}));
    EXPECT_EQ(TaskDetail::segments(timed({}, {}, {}, 100, {}, {}, 0), 100),
              (std::vector<Seg>{{3, 0, 180, false}}));

    // Negative and not-a-number timings are not drawn.
    double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(TaskDetail::segments(timed(-50, nan, 100, {}, {}, {}), 100),
              (std::vector<Seg>{{2, 0, 180, false}}));
}

TEST(TaskDetail, StepTexts) {
    Step s = timed(120, 4, 900.9, 35, {}, 12);
    EXPECT_EQ(TaskDetail::tooltip(s),
              "See 120 ms  Send 4 ms  Think 900 ms  Act 35 ms  App 0 ms  Check 12 ms");
    EXPECT_EQ(TaskDetail::total(s), "1.07 s");
    EXPECT_EQ(TaskDetail::accessibilityLabel(2, s),
              "Action 2, Clicked, 1.1 seconds: think 900 milliseconds, act 35");
    EXPECT_FALSE(TaskDetail::waitedLine(s));

    Step bare = timed({}, {}, {}, {}, {}, {});
    EXPECT_EQ(TaskDetail::tooltip(bare), "See 0 ms  Send 0 ms  Think 0 ms  Act 0 ms  App 0 ms  Check 0 ms");
    EXPECT_EQ(TaskDetail::total(bare), "0.00 s");
    EXPECT_EQ(TaskDetail::accessibilityLabel(1, bare),
              "Action 1, Clicked, 0.0 seconds: think 0 milliseconds, act 0");

    Step waited = timed({}, {}, {}, 3260, {}, {}, 3000);
    EXPECT_EQ(TaskDetail::waitedLine(waited), "waited 3.0 s for you");
    waited.waitedMs = 0;
    EXPECT_FALSE(TaskDetail::waitedLine(waited));

    // Values that fit no whole number of milliseconds.
    EXPECT_EQ(TaskDetail::wholeMs(-12.9), -12);
    EXPECT_EQ(TaskDetail::wholeMs(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(TaskDetail::wholeMs(std::numeric_limits<double>::infinity()),
              std::numeric_limits<int64_t>::max());
    EXPECT_EQ(TaskDetail::wholeMs(-1e300), std::numeric_limits<int64_t>::min());
}

TEST(TaskDetail, CopyLogIsOneLinePerStep) {
    TaskRecord t = task("1", "title", "done", testNow);
    EXPECT_EQ(TaskDetail::copyLog(t), "");
    Step a = timed(1000, {}, 240, {}, {}, {});
    a.line = "click 412 230";
    Step b = timed(880, {}, {}, {}, {}, {});
    b.line = "type hello";
    t.steps = {a, b};
    EXPECT_EQ(TaskDetail::copyLog(t), "click 412 230\t1.24 s\ntype hello\t0.88 s");
}

TEST(TaskDetail, ClocksInTableOrder) {
    EXPECT_EQ(TaskDetail::clockNames(),
              (std::array<std::string, 6>{"See", "Send", "Think", "Act", "App", "Check"}));
    FixedAppearance appearance;
    const auto& colors = TaskDetail::clockColors();
    EXPECT_EQ(colors[0](appearance), Theme::Palette::ink3(appearance));
    EXPECT_EQ(colors[1](appearance), Theme::Palette::ink3(appearance).opacity(0.5));
    EXPECT_EQ(colors[2](appearance), Theme::Palette::canopy(appearance));
    EXPECT_EQ(colors[3](appearance), Theme::Palette::canopyHi(appearance).opacity(0.6));
    EXPECT_EQ(colors[4](appearance), Theme::Palette::sky(appearance));
    EXPECT_EQ(colors[5](appearance), Theme::Palette::sky(appearance).opacity(0.45));
    EXPECT_EQ(TaskDetail::clockValues(timed(1, {}, 3, {}, 5, 6)), (std::array<double, 6>{1, 0, 3, 0, 5, 6}));
}

TEST(SampleTasks, FiveTasksNewestFirst) {
    auto tasks = sampleTasks(testNow);
    EXPECT_EQ(taluvar::test::ids(tasks), (std::vector<std::string>{"9", "8", "7", "6", "5"}));
    EXPECT_EQ(tasks[0].state, "active");
    EXPECT_FALSE(tasks[0].ended);
    EXPECT_EQ(tasks[0].steps.size(), 5u);
    EXPECT_EQ(tasks[1].steps.size(), 4u);
    EXPECT_EQ(tasks[1].title, tasks[0].title);
    EXPECT_EQ(tasks[1].notes.size(), 1u);
    EXPECT_NEAR(*tasks[1].ended - tasks[1].started, 8.4, 1e-6);
    EXPECT_EQ(tasks[1].steps[2].waitedMs, 3000);
    EXPECT_EQ(tasks[3].mode, "dry-run");
    EXPECT_EQ(tasks[4].state, "stopped");
    EXPECT_DOUBLE_EQ(testNow - tasks[4].started, 90000);
    for (const auto& t : tasks)
        for (const auto& s : t.steps) EXPECT_TRUE(s.ok) << s.id;
}

TEST(SampleTasks, ShownWithoutTouchingAnyFile) {
    SampleHistory history(sampleTasks(testNow));
    history.deleteTask("8");
    history.setMode(InputMode::drive);
    history.ask("anything", true);
    EXPECT_EQ(taluvar::test::ids(history.tasks()), (std::vector<std::string>{"9", "7", "6", "5"}));
    history.clearHistory();
    EXPECT_EQ(taluvar::test::ids(history.tasks()), std::vector<std::string>{"9"});
}
