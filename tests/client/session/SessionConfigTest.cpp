#include "client/session/SessionConfig.h"

#include <gtest/gtest.h>

namespace taluvar {
namespace {

TEST(SessionConfig, DefaultsAreADryRunWithCaptureFlightAndNoVoice) {
    SessionConfig c;
    EXPECT_EQ(c.brainURL, "ws://127.0.0.1:8765/v1/session");
    EXPECT_EQ(c.mode, InputMode::dryRun);
    EXPECT_FALSE(c.driveConsent);
    EXPECT_FALSE(c.targetApp);
    EXPECT_TRUE(c.captureEnabled);
    EXPECT_FALSE(c.autoConfirm);
    EXPECT_EQ(c.staleMs, 1500);
    EXPECT_TRUE(c.flyBeforeActing);
    EXPECT_FALSE(c.speakLive);
    EXPECT_EQ(c.confirmCountdown, 10);
    EXPECT_EQ(c.capture.maxFPS, 4);
    EXPECT_EQ(c.capture.maxEdge, 1024);
    EXPECT_FALSE(c.capture.includeOwnWindows);
}

TEST(SessionConfig, UserInputInterruptsExceptInBackgroundUnlessChosen) {
    struct Row {
        InputMode mode;
        std::optional<bool> choice;
        bool interrupts;
    };
    const Row rows[] = {
        {InputMode::dryRun, std::nullopt, true}, {InputMode::background, std::nullopt, false},
        {InputMode::drive, std::nullopt, true},  {InputMode::dryRun, false, false},
        {InputMode::background, true, true},     {InputMode::drive, false, false},
    };
    for (const Row& row : rows) {
        SessionConfig c;
        c.mode = row.mode;
        c.interruptOnUserInput = row.choice;
        EXPECT_EQ(c.interruptsOnInput(), row.interrupts) << rawValue(row.mode);
    }
}

}  // namespace
}  // namespace taluvar
