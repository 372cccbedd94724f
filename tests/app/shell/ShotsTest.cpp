// The screenshot mode as scripts/shots runs it: the real executable on the
// test's X display, one process per screen.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "app/shell/Shots.h"
#include "client/runtime/Spawn.h"
#include "support/TemporaryFolder.h"

#ifndef TALUVAR_NORAVEL
#error "TALUVAR_NORAVEL names the application's executable"
#endif

namespace taluvar::test {
namespace {

namespace fs = std::filesystem;

struct ShotRun {
    std::string name;
    std::vector<std::string> options;
    std::optional<int> status;
    double seconds = 0;
    std::string output;
    std::string frameFile;
    std::vector<std::string> leftBehind;  // files outside the mode's own folders
};

// Every file under a folder, as paths relative to it.
std::vector<std::string> filesUnder(const fs::path& root) {
    std::vector<std::string> found;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(root, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
        if (!it->is_directory()) found.push_back(fs::relative(it->path(), root).string());
    }
    return found;
}

// Runs one screen with a home, XDG folders and a temporary folder of its own,
// all empty, and sees what is left in them afterwards.
void runShot(ShotRun& run) {
    TemporaryFolder box("noravel-shots-test");
    for (const char* folder : {"home", "config", "data", "state", "cache", "tmp", "out"}) {
        fs::create_directories(box / folder);
    }
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        for (const char* replaced : {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_STATE_HOME=",
                                     "XDG_CACHE_HOME=", "TMPDIR="}) {
            if (entry.rfind(replaced, 0) == 0) entry.clear();
        }
        if (!entry.empty()) env.push_back(entry);
    }
    env.push_back("HOME=" + (box / "home").string());
    env.push_back("XDG_CONFIG_HOME=" + (box / "config").string());
    env.push_back("XDG_DATA_HOME=" + (box / "data").string());
    env.push_back("XDG_STATE_HOME=" + (box / "state").string());
    env.push_back("XDG_CACHE_HOME=" + (box / "cache").string());
    env.push_back("TMPDIR=" + (box / "tmp").string());

    const fs::path frameFile = box / "out/frame";
    std::vector<std::string> argv{TALUVAR_NORAVEL, "--shot", run.name, "--frame-file", frameFile.string()};
    argv.insert(argv.end(), run.options.begin(), run.options.end());
    SpawnOptions options;
    options.environment = env;
    options.logFile = (box / "out/log").string();
    options.detach = SpawnOptions::Detach::ownProcessGroup;
    auto started = std::chrono::steady_clock::now();
    auto child = spawnProgram(argv, options);
    ASSERT_TRUE(child.ok()) << child.error().message;
    run.status = child.value().waitForExit(std::chrono::seconds(20));
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    run.output = TemporaryFolder::read(box / "out/log");
    run.frameFile = TemporaryFolder::read(frameFile);
    for (const char* folder : {"home", "config", "data", "state", "cache", "tmp"}) {
        for (const std::string& file : filesUnder(box / folder))
            run.leftBehind.push_back(folder + ("/" + file));
    }
}

const std::regex frameLine(R"(^window (\d+) (-?\d+),(-?\d+),(\d+),(\d+)$)");

// Symptoms guarded against: a screen that never shows or never reports, a
// report a script cannot read, an exit that hangs or fails, and a run that
// leaves files in the user's folders.
TEST(Shots, EveryScreenReportsItsFrameOnceExitsCleanlyAndLeavesNothingBehind) {
    std::vector<ShotRun> runs;
    for (const char* name :
         {"popover", "onboarding", "onboarding-model", "onboarding-try", "onboarding-sayhi", "settings",
          "settings-models", "history", "some-other-name"}) {
        runs.push_back({name, {}});
    }
    runs.push_back({"history", {"--theme", "dark"}});
    runs.push_back({"popover", {"--theme", "dark", "--live"}});
    {
        std::vector<std::thread> threads;
        for (ShotRun& run : runs) threads.emplace_back([&run] { runShot(run); });
        for (auto& t : threads) t.join();
    }
    for (const ShotRun& run : runs) {
        SCOPED_TRACE(run.name + (run.options.empty() ? "" : " " + run.options.front()));
        EXPECT_EQ(run.status, 0) << run.output;
        // Up at 0.8 s, gone at 4 s.
        EXPECT_GE(run.seconds, 3.9);
        EXPECT_LT(run.seconds, 10);
        std::vector<std::string> reports;
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("window ", 0) == 0) reports.push_back(line);
        }
        EXPECT_EQ(reports.size(), 1u) << run.output;
        std::smatch m;
        if (reports.empty() || !std::regex_match(reports[0], m, frameLine)) {
            ADD_FAILURE() << "no frame report in: " << run.output;
            continue;
        }
        EXPECT_EQ(run.frameFile, m[1].str());
        EXPECT_GT(std::stoi(m[4].str()), 0);
        EXPECT_GT(std::stoi(m[5].str()), 0);
        if (run.name == "popover") {
            EXPECT_EQ(m[4].str(), "360") << "the popover's width";
            EXPECT_GE(std::stoi(m[5].str()), 180);
        }
        EXPECT_TRUE(run.leftBehind.empty()) << ::testing::PrintToString(run.leftBehind);
    }
}

TEST(Shots, ALanguageIsOneOfTheInterfaceLanguagesCodesAsWrittenAndAnyOtherIsRefusedWithTheCodes) {
    struct Case {
        std::vector<std::string> argv;
        std::optional<std::string> code;
        std::optional<std::string> refusal;
    };
    const std::string codes = "; the codes are en, zh-Hans, zh-Hant, ja, ko, es, fr, de, pt-BR, ru, it";
    const Case cases[] = {
        {{"noravel", "--shot", "popover"}, std::nullopt, std::nullopt},
        {{"noravel", "--shot", "popover", "--language", "ja"}, "ja", std::nullopt},
        {{"noravel", "--language", "zh-Hans", "--shot", "history"}, "zh-Hans", std::nullopt},
        {{"noravel", "--shot", "popover", "--language", "en"}, "en", std::nullopt},
        {{"noravel", "--shot", "popover", "--language", "zh-hans"},
         std::nullopt,
         "the interface language \"zh-hans\" is not one of Noravel's" + codes},
        {{"noravel", "--shot", "popover", "--language", "Japanese"},
         std::nullopt,
         "the interface language \"Japanese\" is not one of Noravel's" + codes},
        // The empty code follows the system, which a screenshot is never to do.
        {{"noravel", "--shot", "popover", "--language", ""},
         std::nullopt,
         "--language needs a language code" + codes},
        {{"noravel", "--shot", "popover", "--language"},
         std::nullopt,
         "--language needs a language code" + codes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.argv));
        Shots::LanguageOption option = Shots::languageOption(LaunchArguments(c.argv));
        EXPECT_EQ(option.code, c.code);
        EXPECT_EQ(option.refusal, c.refusal);
    }
}

// Symptom guarded against: a picture taken in English, or a window left
// waiting, when the language asked for is not one there is.
TEST(Shots, AnUnknownLanguageEndsTheRunAtOnceWithTheReasonAndNoWindow) {
    ShotRun run{"popover", {"--language", "xx"}};
    runShot(run);
    EXPECT_EQ(run.status, 2);
    EXPECT_LT(run.seconds, 3);
    EXPECT_NE(
        run.output.find("Noravel: the interface language \"xx\" is not one of Noravel's; the codes are en,"),
        std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("window "), std::string::npos) << run.output;
    EXPECT_TRUE(run.frameFile.empty());
}

}  // namespace
}  // namespace taluvar::test
