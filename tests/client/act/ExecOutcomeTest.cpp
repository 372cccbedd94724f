#include "client/act/ExecOutcome.h"

#include <gtest/gtest.h>

namespace taluvar {
namespace {

// The brain reads these exact texts; a renamed case must not change them.
TEST(ExecOutcome, PathsAndErrorCodesKeepTheirWireTexts) {
    const std::pair<ExecVia, const char*> paths[] = {
        {ExecVia::none, "none"},
        {ExecVia::noop, "noop"},
        {ExecVia::dryRun, "dry-run"},
        {ExecVia::hidEvents, "hid-events"},
        {ExecVia::pidEvents, "pid-events"},
        {ExecVia::systemShortcut, "system-shortcut"},
        {ExecVia::axRead, "ax-read"},
        {ExecVia::axConfirm, "ax-confirm"},
        {ExecVia::axInsert, "ax-insert"},
        {ExecVia::axValue, "ax-value"},
        {ExecVia::axFocus, "ax-focus"},
        {ExecVia::axPress, "ax-press"},
        {ExecVia::workspaceOpen, "workspace-open"},
        {ExecVia::workspaceActivate, "workspace-activate"},
        {ExecVia::workspaceQuit, "workspace-quit"},
        {ExecVia::alreadyClosed, "already-closed"},
    };
    EXPECT_EQ(std::size(paths), enumStrings(ExecVia{}).size());
    for (const auto& [via, text] : paths) {
        EXPECT_EQ(rawValue(via), text);
        EXPECT_EQ(codec::fromString<ExecVia>(text), via) << text;
    }

    const std::pair<ExecErrorCode, const char*> codes[] = {
        {ExecErrorCode::noFrameMapping, "no_frame_mapping"},
        {ExecErrorCode::backgroundUnavailable, "background_unavailable"},
        {ExecErrorCode::noTargetApp, "no_target_app"},
        {ExecErrorCode::targetChanged, "target_changed"},
        {ExecErrorCode::offTargetWindow, "off_target_window"},
        {ExecErrorCode::invalidUrl, "invalid_url"},
        {ExecErrorCode::appNotFound, "app_not_found"},
        {ExecErrorCode::openFailed, "open_failed"},
        {ExecErrorCode::openUrlFailed, "open_url_failed"},
        {ExecErrorCode::quitFailed, "quit_failed"},
    };
    EXPECT_EQ(std::size(codes), enumStrings(ExecErrorCode{}).size());
    for (const auto& [code, text] : codes) {
        EXPECT_EQ(rawValue(code), text);
        EXPECT_EQ(codec::fromString<ExecErrorCode>(text), code) << text;
    }
}

TEST(ExecOutcome, BuildersGiveTheErrorTextTheBrainReads) {
    ExecOutcome bare = ExecOutcome::failed(ExecErrorCode::noTargetApp);
    EXPECT_FALSE(bare.ok);
    EXPECT_EQ(bare.error, "no_target_app");
    EXPECT_EQ(bare.errorCode, ExecErrorCode::noTargetApp);
    EXPECT_EQ(bare.via, ExecVia::none);
    EXPECT_FALSE(bare.postedAt);

    // A detail follows the code after ": ", even an empty one.
    EXPECT_EQ(ExecOutcome::failed(ExecErrorCode::appNotFound, "Jot").error, "app_not_found: Jot");
    EXPECT_EQ(ExecOutcome::failed(ExecErrorCode::openFailed, "").error, "open_failed: ");

    // A failed post keeps the poster's text and has no code.
    ExecOutcome post = ExecOutcome::postFailed(
        PostError::createFailed("key_down", "No X key at key code 63."), ExecVia::hidEvents);
    EXPECT_EQ(post.error, "could not create key_down event: No X key at key code 63.");
    EXPECT_FALSE(post.errorCode);
    EXPECT_EQ(post.via, ExecVia::hidEvents);

    ExecOutcome done = ExecOutcome::done(ExecVia::pidEvents, 2.5).withCursor(Point{1, 2}).withNote("n");
    EXPECT_TRUE(done.ok);
    EXPECT_FALSE(done.error);
    EXPECT_FALSE(done.errorCode);
    EXPECT_EQ(done.postedAt, 2.5);
    EXPECT_EQ(done.cursor, (Point{1, 2}));
    EXPECT_EQ(done.localNote, "n");
}

TEST(ExecOutcome, ObservedJSONHoldsThePathAndEveryEntry) {
    ExecOutcome out = ExecOutcome::done(ExecVia::pidEvents, 1.0).withObserved({{"pid", "42"}});
    EXPECT_EQ(out.observedJSON().write(), R"({"pid":"42","via":"pid-events"})");
    ExecOutcome over = ExecOutcome::done(ExecVia::noop, 1.0).withObserved({{"via", "x"}});
    EXPECT_EQ(over.observedJSON().write(), R"({"via":"x"})");
}

}  // namespace
}  // namespace taluvar
