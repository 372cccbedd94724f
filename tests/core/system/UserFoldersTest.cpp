#include "core/system/UserFolders.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "support/ScopedEnvironment.h"

using namespace taluvar;
using taluvar::test::ScopedEnvironment;

namespace {

std::string passwordHome() {
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

}  // namespace

TEST(UserFolders, XdgVariablesWinWhenAbsoluteElseTheDefaultsUnderHome) {
    ScopedEnvironment env;
    env.set("HOME", "/home/ada/");
    env.set("XDG_DATA_HOME", "/data/");
    env.set("XDG_STATE_HOME", "relative/state");
    env.set("XDG_CONFIG_HOME", "");
    EXPECT_EQ(UserFolders::home(), "/home/ada");
    EXPECT_EQ(UserFolders::dataHome(), "/data");
    EXPECT_EQ(UserFolders::stateHome(), "/home/ada/.local/state");
    EXPECT_EQ(UserFolders::configHome(), "/home/ada/.config");
    EXPECT_EQ(UserFolders::dataFolder(), "/data/Noravel");
    EXPECT_EQ(UserFolders::stateFolder(), "/home/ada/.local/state/Noravel");
    EXPECT_EQ(UserFolders::configFolder(), "/home/ada/.config/Noravel");
    EXPECT_EQ(UserFolders::settingsFile(), "/home/ada/.config/Noravel/settings.json");
    EXPECT_EQ(UserFolders::historyFile(), "/data/Noravel/history.json");

    env.set("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(UserFolders::dataFolder(), "/home/ada/.local/share/Noravel");
}

TEST(UserFolders, ARelativeOrMissingHomeFallsBackToThePasswordEntry) {
    ScopedEnvironment env;
    env.set("XDG_DATA_HOME", std::nullopt);
    for (std::optional<std::string> home : {std::optional<std::string>("not/absolute"),
                                            std::optional<std::string>(""), std::optional<std::string>()}) {
        env.set("HOME", home);
        EXPECT_EQ(UserFolders::home(), passwordHome()) << home.value_or("<unset>");
    }
    env.set("HOME", "/");
    EXPECT_EQ(UserFolders::home(), "/");
    EXPECT_EQ(UserFolders::dataFolder(), "/.local/share/Noravel");
}

TEST(UserFolders, PathsInsideHomeAreShownWithATilde) {
    ScopedEnvironment env("HOME", "/home/ada");
    EXPECT_EQ(UserFolders::forUser("/home/ada/.local/state/Noravel/brain.log"),
              "~/.local/state/Noravel/brain.log");
    EXPECT_EQ(UserFolders::forUser("/home/adam/x"), "/home/adam/x");
    EXPECT_EQ(UserFolders::forUser("/home/ada"), "/home/ada");
    EXPECT_EQ(UserFolders::forUser("/tmp/x"), "/tmp/x");
    env.set("HOME", "/");
    EXPECT_EQ(UserFolders::forUser("/tmp/x"), "/tmp/x");
}
