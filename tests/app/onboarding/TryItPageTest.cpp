// The try-it page's dry run and the greeting page's talk keys.
#include <QtTest/QTest>

#include "OnboardingFixture.h"
#include "app/kit/LinkButton.h"
#include "app/kit/PrimaryButton.h"
#include "app/kit/SecondaryButton.h"
#include "app/onboarding/ClampedText.h"
#include "app/onboarding/SayHiPage.h"
#include "app/onboarding/SymbolMark.h"
#include "app/onboarding/TalkKeycap.h"
#include "app/onboarding/TryItPage.h"
#include "companion/model/Theme.h"

namespace taluvar {
namespace {

using Icon = TryItPage::Status::Icon;
using test::OnboardingTest;

TEST(TryItStatus, SaysWhereTheDryRunStands) {
    struct Case {
        DemoState demo;
        std::optional<std::string> note;
        ConnectionStatus link;
        TryItPage::Status expected;
    };
    const QString q = QStringLiteral("\u201CIt saves the file.\u201D\n");
    const Case cases[] = {
        {DemoState::idle(),
         std::nullopt,
         ConnectionStatus::off(),
         {Icon::eye, QStringLiteral("Model: openai:gpt-x"), 1, false}},
        {DemoState::running(),
         std::nullopt,
         ConnectionStatus::connected(),
         {Icon::spinner, QStringLiteral("Planning on your screen"), 1, false}},
        {DemoState::running(),
         std::nullopt,
         ConnectionStatus::connecting(),
         {Icon::spinner, QStringLiteral("Connecting"), 1, false}},
        {DemoState::running(),
         std::nullopt,
         ConnectionStatus::off(),
         {Icon::spinner, QStringLiteral("Connecting"), 1, false}},
        {DemoState::running(),
         std::nullopt,
         ConnectionStatus::unreachable("down"),
         {Icon::spinner, QStringLiteral("Connecting"), 1, false}},
        // A note about the brain takes the place of both.
        {DemoState::running(),
         std::string("Starting the brain"),
         ConnectionStatus::connected(),
         {Icon::spinner, QStringLiteral("Starting the brain"), 1, false}},
        {DemoState::done(1, ""),
         std::nullopt,
         ConnectionStatus::connected(),
         {Icon::done, QStringLiteral("Planned 1 step. Nothing was clicked or typed."), 3, false}},
        {DemoState::done(0, ""),
         std::nullopt,
         ConnectionStatus::connected(),
         {Icon::done, QStringLiteral("Planned 0 steps. Nothing was clicked or typed."), 3, false}},
        {DemoState::done(4, "It saves the file."),
         std::nullopt,
         ConnectionStatus::connected(),
         {Icon::done, q + QStringLiteral("Planned 4 steps. Nothing was clicked or typed."), 3, false}},
        {DemoState::failed("<b>no</b> brain"),
         std::nullopt,
         ConnectionStatus::off(),
         {Icon::failed, QStringLiteral("<b>no</b> brain"), 2, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.text.toStdString());
        EXPECT_EQ(TryItPage::status(c.demo, "OpenAI", "  gpt-x \n", c.note, c.link), c.expected);
    }
}

TEST_F(OnboardingTest, TheDryRunRunsThroughTheSessionToItsResult) {
    make().settings().setProvider("Demo");
    state->settings().setModel("demo");
    state->settings().setAutoStartBrain(false);
    openAt(OnboardingPage::tryIt);
    TryItPage& p = page<TryItPage>();
    EXPECT_EQ(p.text()->fullText(), QStringLiteral("Model: fake:demo"));
    EXPECT_EQ(p.icon()->symbol(), Symbol::eye);
    EXPECT_EQ(p.primary()->text(), QStringLiteral("Run a dry run"));
    EXPECT_EQ(p.secondary()->text(), QStringLiteral("Skip"));

    QTest::mouseClick(p.primary(), Qt::LeftButton);
    EXPECT_FALSE(p.primary()->isEnabled());
    EXPECT_TRUE(p.secondary()->isEnabled());
    EXPECT_TRUE(p.spinner()->isVisible());
    EXPECT_EQ(p.text()->fullText(), QStringLiteral("Connecting"));
    test::ScriptedSession& session = lastSession();
    EXPECT_EQ(session.config.mode, InputMode::dryRun);
    session.events.connected(SessionCreated{"s1"});
    EXPECT_EQ(p.text()->fullText(), QStringLiteral("Planning on your screen"));
    ASSERT_EQ(session.sent.size(), 1u);

    session.events.task(TaskUpdated{"d1", "active", "Look", std::nullopt});
    for (const char* id : {"c1", "c2"})
        session.events.commandDone(WireCommand(id, "inspect 1 2 3 4"), ExecOutcome::done(ExecVia::dryRun, 0));
    session.events.say("The blue button saves.");
    session.events.task(TaskUpdated{"d1", "done", "Look", std::nullopt});
    EXPECT_EQ(p.icon()->symbol(), Symbol::checkmarkCircleFill);
    EXPECT_EQ(p.icon()->color(), kit::qcolor(Theme::Palette::landed(kit.appearance)));
    EXPECT_EQ(
        p.text()->fullText(),
        QStringLiteral("\u201CThe blue button saves.\u201D\nPlanned 2 steps. Nothing was clicked or typed."));
    EXPECT_EQ(p.primary()->text(), QStringLiteral("Continue"));
    EXPECT_TRUE(p.primary()->isEnabled());
    EXPECT_EQ(p.secondary()->text(), QStringLiteral("Run again"));

    // "Run again" starts over; "Continue" leaves the result as it is.
    const size_t before = sessions.size();
    QTest::mouseClick(p.secondary(), Qt::LeftButton);
    EXPECT_EQ(state->demo(), DemoState::running());
    EXPECT_GT(sessions.size(), before);
    lastSession().events.connected(SessionCreated{"s2"});
    lastSession().events.task(TaskUpdated{"d2", "done", "Look", std::nullopt});
    ASSERT_TRUE(state->demo().is(DemoState::Kind::done));
    QTest::mouseClick(p.primary(), Qt::LeftButton);
    EXPECT_EQ(flow().page(), OnboardingPage::sayHi);
    EXPECT_TRUE(state->demo().is(DemoState::Kind::done));
}

TEST_F(OnboardingTest, AFailedDryRunSaysWhyAndCanRunAgain) {
    make().settings().setProvider("OpenAI");
    openAt(OnboardingPage::tryIt);
    TryItPage& p = page<TryItPage>();
    QTest::mouseClick(p.primary(), Qt::LeftButton);
    EXPECT_EQ(p.icon()->symbol(), Symbol::exclamationTriangleFill);
    EXPECT_EQ(p.text()->fullText(),
              QStringLiteral("OpenAI needs a key. Paste it in Settings > Models. Or go back "
                             "and pick the Demo model."));
    EXPECT_TRUE(p.text()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(p.text()->textFormat(), Qt::PlainText);
    EXPECT_EQ(p.primary()->text(), QStringLiteral("Run a dry run"));
    EXPECT_TRUE(p.primary()->isEnabled());
    EXPECT_TRUE(sessions.empty());

    keychain->save("sk", "OPENAI_API_KEY");
    state->settings().setAutoStartBrain(false);
    QTest::mouseClick(p.primary(), Qt::LeftButton);
    EXPECT_EQ(state->demo(), DemoState::running());
    EXPECT_EQ(sessions.size(), 1u);
}

TEST_F(OnboardingTest, SkipLeavesARunningDryRunAlone) {
    make().settings().setProvider("Demo");
    state->settings().setAutoStartBrain(false);
    openAt(OnboardingPage::tryIt);
    QTest::mouseClick(page<TryItPage>().primary(), Qt::LeftButton);
    ASSERT_EQ(state->demo(), DemoState::running());
    QTest::mouseClick(page<TryItPage>().secondary(), Qt::LeftButton);
    EXPECT_EQ(flow().page(), OnboardingPage::sayHi);
    EXPECT_EQ(state->demo(), DemoState::running());
    EXPECT_EQ(lastSession().closes, 0);
}

TEST_F(OnboardingTest, TheGreetingShowsTheTalkKeysLitWhileListening) {
    struct Case {
        TalkKey key;
        std::vector<QString> row;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {TalkKey::none, {}, {}},
        {TalkKey::rightOption, {QStringLiteral("right/Alt")}, {96}},
        {TalkKey::f5, {QStringLiteral("F5")}, {50}},
        {TalkKey::ctrlShiftSpace,
         {QStringLiteral("Ctrl"), QStringLiteral("+"), QStringLiteral("Shift"), QStringLiteral("+"),
          QStringLiteral("space")},
         {96, 96, 96}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(codec::toString(c.key)));
        view.reset();
        if (!state) make();
        state->settings().setTalkKey(c.key);
        openAt(OnboardingPage::sayHi);
        SayHiPage& p = page<SayHiPage>();
        EXPECT_EQ(p.keyRowTexts(), c.row);
        EXPECT_EQ(p.keyRow()->isVisible(), !c.row.empty());
        ASSERT_EQ(p.keycaps().size(), c.widths.size());
        for (size_t i = 0; i < c.widths.size(); ++i) {
            TalkKeycap& cap = *p.keycaps()[i];
            EXPECT_EQ(cap.size(), QSize(c.widths[i], 34));
            EXPECT_DOUBLE_EQ(cap.mainFont().pointSizeF(), (cap.wide() ? 13 : 15) * 0.75);
            EXPECT_FALSE(cap.lit());
        }
        EXPECT_EQ(p.start()->text(), QStringLiteral("Start using Noravel"));
        EXPECT_EQ(p.skip()->text(), QStringLiteral("Skip for now"));
        state->setListeningFlag(true);
        for (TalkKeycap* cap : p.keycaps()) EXPECT_TRUE(cap->lit());
        state->setListeningFlag(false);
        for (TalkKeycap* cap : p.keycaps()) EXPECT_FALSE(cap->lit());
    }
}

TEST_F(OnboardingTest, ALitKeycapChangesOnlyItsBorder) {
    KitContext context = kit.context();
    TalkKeycap dark(QStringLiteral("shift"), QStringLiteral("⇧"), false, false, context);
    TalkKeycap lit(QStringLiteral("shift"), QStringLiteral("⇧"), true, false, context);
    EXPECT_EQ(dark.size(), lit.size());
    const QImage a = test::rendered(dark);
    const QImage b = test::rendered(lit);
    EXPECT_EQ(a.pixel(25, 17), b.pixel(25, 17));
    const QColor edge = QColor::fromRgba(b.pixel(25, 0));
    EXPECT_GT(edge.blue(), edge.red() + 60);
}

}  // namespace
}  // namespace taluvar
