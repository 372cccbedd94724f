// Starting this application again: the new process waits for this one's
// end, but not for ever, and none of this process's connections go with it.
#include "app/state/Relaunch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "support/TemporaryFolder.h"

namespace taluvar::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool appears(const fs::path& file) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!fs::exists(file)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Symptom guarded against: a new process that never starts while this one
// lingers, or that keeps this one's display connections, and so its key
// grabs and tray icon, open after this one has ended.
TEST(Relaunch, TheNewProcessStartsWhileThisOneLingersAndHoldsNoneOfItsDescriptors) {
    TemporaryFolder box("noravel-relaunch");
    int open[2];
    ASSERT_EQ(::pipe(open), 0);  // left to be inherited, as a display connection could be
    struct stat pipeStat {};
    ASSERT_EQ(::fstat(open[0], &pipeStat), 0);
    const std::string inherited = "pipe:[" + std::to_string(pipeStat.st_ino) + "]";
    const fs::path listing = box / "descriptors";
    std::optional<std::string> refused = spawnAfterThisProcess(
        {"/bin/sh", "-c", "ls -l /proc/$$/fd > \"$0.part\" && mv \"$0.part\" \"$0\"", listing.string()}, 50);
    ASSERT_EQ(refused, std::nullopt);
    ASSERT_TRUE(appears(listing)) << "the program never started while this process lives";
    const std::string held = TemporaryFolder::read(listing);
    EXPECT_NE(held.find(" 0 -> "), std::string::npos) << held;
    EXPECT_EQ(held.find(inherited), std::string::npos) << held;
    ::close(open[0]);
    ::close(open[1]);
}

TEST(Relaunch, AProgramThatCannotRunIsRefusedAtOnceWithItsReason) {
    EXPECT_EQ(spawnAfterThisProcess({"/nonexistent/noravel"}, 50),
              std::optional<std::string>("/nonexistent/noravel: No such file or directory"));
    EXPECT_EQ(spawnAfterThisProcess({}, 50), std::optional<std::string>("no program to start"));
}

}  // namespace
}  // namespace taluvar::test
