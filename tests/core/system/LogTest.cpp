#include "core/system/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <thread>
#include <vector>

using namespace taluvar;

TEST(Log, LinesCarryThePrefixAndTheCategoryButTheSessionsOwnTextAsItIs) {
    struct Case {
        LogCategory category;
        std::string_view text;
        std::string line;
    };
    const std::vector<Case> cases = {
        {LogCategory::session, "connected to brain, mode drive", "Noravel: connected to brain, mode drive\n"},
        {LogCategory::runtime, "work on taluvar.exec failed: boom",
         "Noravel: runtime: work on taluvar.exec failed: boom\n"},
        {LogCategory::platform, "unavailable: no display", "Noravel: platform: unavailable: no display\n"},
        {LogCategory::brain, "", "Noravel: brain: \n"},
        // The application's own lines, and the session's it passes on, as they are.
        {LogCategory::app, "cannot store the setting mode: disk full",
         "Noravel: cannot store the setting mode: disk full\n"},
        // Text from outside (an event type the brain sent) cannot forge a second line.
        {LogCategory::session, "unhandled event x\nNoravel: forged\r",
         "Noravel: unhandled event x Noravel: forged \n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Log::line(c.category, c.text), c.line);
}

TEST(Log, AHugeTextFromOutsideIsCutToOneBoundedLineAtACharacterBoundary) {
    // 1999 ASCII bytes then "é" across the bound: the cut keeps no half character.
    const std::string text = std::string(1999, 'x') + "\xC3\xA9" + std::string(200000, 'y');
    const std::string line = Log::line(LogCategory::session, text);
    EXPECT_EQ(line, "Noravel: " + std::string(1999, 'x') + "\xE2\x80\xA6\n");
    const std::string fits(2000, 'z');
    EXPECT_EQ(Log::line(LogCategory::session, fits), "Noravel: " + fits + "\n");
}

TEST(Log, WritesWholeLinesToStandardErrorFromAnyThread) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    fflush(stderr);
    int saved = dup(STDERR_FILENO);
    ASSERT_EQ(dup2(pipeFds[1], STDERR_FILENO), STDERR_FILENO);
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < 50; ++i) Log::write(LogCategory::runtime, std::string(100, char('a' + t)));
        });
    for (auto& w : writers) w.join();
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(pipeFds[1]);

    std::string all;
    std::array<char, 4096> buffer{};
    for (ssize_t n; (n = read(pipeFds[0], buffer.data(), buffer.size())) > 0;)
        all.append(buffer.data(), size_t(n));
    close(pipeFds[0]);
    size_t lines = 0;
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        std::string_view one(all.data() + start, end - start);
        ASSERT_EQ(one.size(), std::string_view("Noravel: runtime: ").size() + 100) << one;
        EXPECT_EQ(one.substr(18), std::string(100, one.back()));
        ++lines;
        start = end + 1;
    }
    EXPECT_EQ(lines, 200u);
}

namespace {

// What the calls wrote to stderr.
template <class Calls>
std::string stderrOf(Calls calls) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return "no pipe";
    fflush(stderr);
    int saved = dup(STDERR_FILENO);
    dup2(pipeFds[1], STDERR_FILENO);
    calls();
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(pipeFds[1]);
    std::string all;
    std::array<char, 4096> buffer{};
    for (ssize_t n; (n = read(pipeFds[0], buffer.data(), buffer.size())) > 0;)
        all.append(buffer.data(), size_t(n));
    close(pipeFds[0]);
    return all;
}

}  // namespace

TEST(Log, WritesOnlyWhatTheRuleShowsAndInfoAndAboveWithoutOne) {
    const std::string byDefault = stderrOf([] {
        Log::write(LogCategory::audio, LogLevel::debug, "hidden");
        Log::write(LogCategory::audio, "shown");
        Log::write(LogCategory::session, LogLevel::warning, "warned");
        Log::sink(LogCategory::app)("sunk");
    });
    EXPECT_EQ(byDefault, "Noravel: audio: shown\nNoravel: warned\nNoravel: sunk\n");

    Log::useRule(LogRule::parse("audio.debug,session=off,app.warning").rule);
    const std::string ruled = stderrOf([] {
        Log::write(LogCategory::audio, LogLevel::debug, "detail");
        Log::write(LogCategory::session, LogLevel::warning, "silenced");
        Log::sink(LogCategory::app)("below");
        Log::sink(LogCategory::app, LogLevel::warning)("above");
        Log::write(LogCategory::runtime, LogLevel::debug, "untouched category");
    });
    Log::useRule(LogRule());
    EXPECT_EQ(ruled, "Noravel: audio: detail\nNoravel: above\n");
    EXPECT_TRUE(Log::shows(LogCategory::session, LogLevel::info));
}
