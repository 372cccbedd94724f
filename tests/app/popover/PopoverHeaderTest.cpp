// The popover's column, header, brain-problem card and error banner.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QtTest/QTest>

#include "app/kit/KitLabel.h"
#include "app/kit/LinkButton.h"
#include "app/popover/BrainProblemCard.h"
#include "app/popover/ErrorBanner.h"
#include "app/popover/IconMark.h"
#include "app/popover/PopoverFixture.h"
#include "app/popover/PopoverHeader.h"
#include "app/popover/PopoverTexts.h"
#include "app/popover/Spinner.h"
#include "app/popover/WrappedText.h"
#include "companion/model/Theme.h"

namespace taluvar {
namespace {

using test::PopoverTest;
using test::ScriptedSession;
using Outcome = BrainControl::Outcome;

TEST_F(PopoverTest, StatusWordFollowsTheConnectionAndTheBuddy) {
    namespace P = Theme::Palette;
    struct Case {
        ConnectionStatus status;
        BuddyState label;
        const char* text;
        ColorToken dot;
    };
    const Case cases[] = {
        {ConnectionStatus::connected(), BuddyState::idle, "Ready", P::landed},
        {ConnectionStatus::connected(), BuddyState::listening, "Listening", P::canopy},
        {ConnectionStatus::connected(), BuddyState::thinking, "Thinking", P::canopy},
        {ConnectionStatus::connected(), BuddyState::working, "Working", P::canopy},
        {ConnectionStatus::connected(), BuddyState::waiting, "Waiting for you", P::hold},
        {ConnectionStatus::connected(), BuddyState::paused, "Paused", P::hold},
        {ConnectionStatus::connected(), BuddyState::error, "Error", P::cutaway},
        {ConnectionStatus::connected(), BuddyState::done, "Done", P::landed},
        {ConnectionStatus::connecting(), BuddyState::working, "Connecting", P::hold},
        {ConnectionStatus::unreachable("port 8765 is taken"), BuddyState::idle, "Not reachable", P::cutaway},
        {ConnectionStatus::off(), BuddyState::done, "Not connected", P::ink3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::string(rawValue(c.label)));
        popover::StatusWord word = popover::statusWord(c.status, c.label);
        EXPECT_EQ(word.text, c.text);
        EXPECT_EQ(resolved(word.dot), resolved(c.dot));
    }

    // The header shows what the session reports.
    PopoverView& v = popover();
    EXPECT_EQ(v.header()->statusLabel()->text(), QStringLiteral("Not connected"));
    ScriptedSession& session = connected();
    EXPECT_EQ(v.header()->statusLabel()->text(), QStringLiteral("Ready"));
    EXPECT_EQ(resolved(v.header()->statusDot()), resolved(P::landed));
    session.events.label(LabelUpdated{"Waiting for you"});
    EXPECT_EQ(v.header()->statusLabel()->text(), QStringLiteral("Waiting for you"));
    EXPECT_EQ(v.header()->statusGroup()->accessibleName(), QStringLiteral("Waiting for you"));
    EXPECT_EQ(resolved(v.header()->statusDot()), resolved(P::hold));
}

TEST_F(PopoverTest, BrainNoteShowsUntilConnected) {
    PopoverView& v = popover();
    BrainProblemCard* card = v.brainProblem();
    EXPECT_FALSE(shown(card));

    // Starting a brain: the note with a spinner, nothing to retry yet.
    state->connection().connect();
    EXPECT_EQ(state->status().kind, ConnectionStatus::Kind::connecting);
    ASSERT_TRUE(shown(card));
    EXPECT_EQ(card->note()->text(), QStringLiteral("Starting the brain"));
    EXPECT_TRUE(shown(card->spinner()));
    EXPECT_FALSE(shown(card->warning()));
    EXPECT_FALSE(shown(card->retryButton()));
    EXPECT_EQ(v.header()->statusLabel()->text(), QStringLiteral("Connecting"));

    // It cannot start: the reason with a warning and Retry, which connects again.
    brain->answer(Outcome::failed("Port 8765 is in use by <b>another</b> program."));
    EXPECT_EQ(state->status().kind, ConnectionStatus::Kind::unreachable);
    ASSERT_TRUE(shown(card));
    EXPECT_EQ(card->note()->text(), QStringLiteral("Port 8765 is in use by <b>another</b> program."));
    EXPECT_EQ(card->note()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(shown(card->warning()));
    EXPECT_FALSE(shown(card->spinner()));
    ASSERT_TRUE(shown(card->retryButton()));
    EXPECT_EQ(card->retryButton()->text(), QStringLiteral("Retry"));
    EXPECT_EQ(v.header()->statusLabel()->text(), QStringLiteral("Not reachable"));
    ASSERT_TRUE(brain->ensures.empty());
    card->retryButton()->click();
    EXPECT_EQ(brain->ensures.size(), 1u);
    EXPECT_EQ(state->status().kind, ConnectionStatus::Kind::connecting);
    EXPECT_FALSE(shown(card->retryButton()));

    // A brain already running keeps its note while the session connects; once
    // connected the card goes, though the note stays in the state.
    brain->answer(Outcome::alreadyRunning());
    ASSERT_TRUE(state->brainNote());
    EXPECT_TRUE(shown(card));
    lastSession().events.connected(SessionCreated{"s1"});
    EXPECT_TRUE(state->brainNote());
    EXPECT_FALSE(shown(card));
    EXPECT_EQ(v.header()->statusLabel()->text(), QStringLiteral("Ready"));
}

TEST_F(PopoverTest, UnreachableWithoutNoteShowsOnlyTheHeader) {
    PopoverView& v = popover();
    ScriptedSession& session = connected();
    // A session lost for want of Input Monitoring leaves no note but an error.
    session.events.disconnected(
        {DisconnectReason::Kind::inputMonitoringMissing, "Drive requires Input Monitoring"});
    EXPECT_EQ(state->status().kind, ConnectionStatus::Kind::unreachable);
    EXPECT_FALSE(state->brainNote());
    EXPECT_EQ(v.header()->statusLabel()->text(), QStringLiteral("Not reachable"));
    EXPECT_FALSE(shown(v.brainProblem()));
    ASSERT_TRUE(shown(v.errorBanner()));
    EXPECT_EQ(v.errorBanner()->remedyButton()->text(), QStringLiteral("Allow Input Monitoring"));

    // Any other loss leaves the note and its Retry.
    state->connection().connect();
    lastSession().events.connected(SessionCreated{"s2"});
    lastSession().events.disconnected({DisconnectReason::Kind::closed, "socket closed"});
    ASSERT_TRUE(shown(v.brainProblem()));
    EXPECT_EQ(v.brainProblem()->note()->text(),
              QStringLiteral("Lost the connection to the brain. Press Retry."));
    EXPECT_TRUE(shown(v.brainProblem()->retryButton()));
}

TEST_F(PopoverTest, ErrorBannerWithRemedyStaysUntilDismissed) {
    std::vector<SettingsPane> panes;
    PopoverView& v = popover();
    state->onOpenSettings = [&](SettingsPane pane) { panes.push_back(pane); };
    ErrorBanner* banner = v.errorBanner();
    EXPECT_FALSE(shown(banner));

    // A request without the provider's key is refused with a way to add it.
    state->ask("open the files", true);
    ASSERT_TRUE(shown(banner));
    EXPECT_EQ(banner->message()->text(), kit::qstring(*state->missingKey()));
    ASSERT_TRUE(shown(banner->remedyButton()));
    EXPECT_EQ(banner->remedyButton()->text(), QStringLiteral("Open Settings"));
    banner->remedyButton()->click();
    EXPECT_EQ(panes, std::vector<SettingsPane>{SettingsPane::models});
    EXPECT_TRUE(state->lastError());
    EXPECT_TRUE(shown(banner));

    banner->dismissButton()->click();
    EXPECT_FALSE(state->lastError());
    EXPECT_FALSE(state->lastErrorAction());
    EXPECT_FALSE(shown(banner));

    // An error without a remedy has no link; its text is never markup.
    state->setLastError("<i>Noravel</i> could not restart itself", std::nullopt);
    ASSERT_TRUE(shown(banner));
    EXPECT_FALSE(shown(banner->remedyButton()));
    EXPECT_EQ(banner->message()->text(), QStringLiteral("<i>Noravel</i> could not restart itself"));
    EXPECT_EQ(banner->message()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(banner->message()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_FALSE(banner->dismissButton()->accessibleName().isEmpty());
}

TEST_F(PopoverTest, LongMessagesGrowTheColumnNotItsWidth) {
    PopoverView& v = popover();
    const QSize bare = v.fittingSize();
    EXPECT_EQ(bare.width(), PopoverView::columnWidth);
    state->setLastError("Short.", std::nullopt);
    const int oneLine = v.fittingSize().height();
    EXPECT_GT(oneLine, bare.height());
    std::string longText;
    for (int i = 0; i < 12; ++i) longText += "The brain answered with something long enough to wrap. ";
    state->setLastError(longText, std::nullopt);
    const QSize grown = v.fittingSize();
    EXPECT_EQ(grown.width(), PopoverView::columnWidth);
    const int lineHeight = QFontMetrics(v.errorBanner()->message()->font()).height();
    EXPECT_GE(grown.height() - oneLine, 4 * lineHeight);
    layOut();
    EXPECT_EQ(v.width(), PopoverView::columnWidth);
    EXPECT_LE(v.errorBanner()->geometry().right(), PopoverView::columnWidth);
    EXPECT_GE(v.errorBanner()->message()->height(), 5 * lineHeight);
}

TEST_F(PopoverTest, ModelChipWarnsOfAMissingKeyAndOpensTheModelsPane) {
    PopoverView& v = popover();
    PopoverHeader* header = v.header();
    QAbstractButton* chip = header->modelChip();
    EXPECT_EQ(chip->text(), QStringLiteral("OpenAI"));
    EXPECT_EQ(chip->toolTip(), kit::qstring(BrainLaunch::spec("OpenAI", state->settings().model())));
    ASSERT_TRUE(state->missingKey());
    EXPECT_EQ(resolved(header->chipColor()), resolved(Theme::Palette::hold));
    storeKey();
    state->setDraft("");  // any change redraws
    EXPECT_EQ(resolved(header->chipColor()), resolved(Theme::Palette::ink2));

    // A provider name without a translation is shown as it is.
    state->settings().setProvider("Ollama");
    EXPECT_EQ(chip->text(), QStringLiteral("Ollama"));

    state->setSettingsPane(SettingsPane::safety);
    header->settingsButton()->click();
    EXPECT_EQ(hostCalls, std::vector<std::string>{"settings"});
    EXPECT_EQ(state->settingsPane(), SettingsPane::safety);
    EXPECT_EQ(header->settingsButton()->accessibleName(), QStringLiteral("Settings"));
    chip->click();
    EXPECT_EQ(hostCalls, (std::vector<std::string>{"settings", "settings"}));
    EXPECT_EQ(state->settingsPane(), SettingsPane::models);
}

TEST_F(PopoverTest, ColumnIsClearUnlessTransparencyIsReduced) {
    PopoverView& v = popover();
    // A point right of the status group, inside the header's bottom inset.
    const QPoint blank(PopoverView::columnWidth - 3, v.header()->height() - 2);
    QImage clear = test::rendered(v);
    EXPECT_EQ(qAlpha(clear.pixel(blank)), 0);
    kit.options.setReduceTransparency(true);
    QImage solid = test::rendered(v);
    EXPECT_EQ(QColor::fromRgba(solid.pixel(blank)), resolved(Theme::Palette::surface));
}

}  // namespace
}  // namespace taluvar
