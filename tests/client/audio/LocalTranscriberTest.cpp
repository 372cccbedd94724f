#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "backends/sim/ManualDispatcher.h"
#include "backends/sim/ManualScheduler.h"
#include "backends/sim/SimDesktop.h"
#include "client/audio/LocalTranscriber.h"

namespace taluvar {
namespace {

using namespace std::chrono_literals;
using Failure = LocalTranscriber::Failure;
using Result = LocalTranscriber::Result;

struct TranscriberFixture : ::testing::Test {
    std::shared_ptr<sim::SimDesktop> desktop = sim::SimDesktop::create();
    Platform platform = desktop->platform();
    std::shared_ptr<sim::ManualDispatcher> main = std::make_shared<sim::ManualDispatcher>();
    std::shared_ptr<sim::ManualScheduler> clock = std::make_shared<sim::ManualScheduler>();
    std::vector<Result> outcomes;
    std::vector<std::string> partials;

    void SetUp() override {
        desktop->setSpeechLocales({{"en-US", "English"}, {"de-DE", "Deutsch"}},
                                  {{"en-US", true, true}, {"de-DE", false, true}, {"fr-FR", false, false}},
                                  "en-US", {"de-DE", "en-US"});
    }
    // A pending timeout holds its transcriber until it has run.
    void TearDown() override {
        clock->advance(5s);
        main->runPending();
    }

    std::shared_ptr<LocalTranscriber> make(std::optional<std::string> locale, bool offlineOnly = false) {
        auto t = LocalTranscriber::make({platform.speech, main, clock}, std::move(locale), offlineOnly);
        t->onPartial = [this](const std::string& s) { partials.push_back(s); };
        return t;
    }
    std::function<void(Result)> collect() {
        return [this](Result r) { outcomes.push_back(std::move(r)); };
    }
    // The recogniser answers on the main thread, as the real one does.
    static void answer(const std::shared_ptr<sim::SimRecognitionTask>& task, std::optional<std::string> text,
                       bool isFinal, std::optional<std::string> error = std::nullopt) {
        std::optional<RecognitionResult> r;
        if (text) r = RecognitionResult{*text, isFinal};
        std::optional<PlatformError> e;
        if (error) e = PlatformError{*error};
        task->handler(r, e);
    }
};

TEST_F(TranscriberFixture, ChoosesTheLanguageAndRefusesWhatCannotRunAsAsked) {
    EXPECT_EQ(make(std::nullopt)->localeId(), "de-DE");  // first preferred language
    EXPECT_EQ(make("")->localeId(), "de-DE");
    EXPECT_EQ(make("it-IT")->localeId(), "en-US");  // unknown: the default recogniser
    EXPECT_TRUE(make("en-US")->languageIsOffline());
    EXPECT_FALSE(make("de-DE")->languageIsOffline());

    struct Case {
        std::string locale;
        bool offlineOnly;
        std::optional<Failure> failure;
    };
    for (const Case& c : std::vector<Case>{{"en-US", true, std::nullopt},
                                           {"de-DE", false, std::nullopt},
                                           {"de-DE", true, Failure::unsupportedLanguage("de-DE")},
                                           {"fr-FR", false, Failure::unsupportedLanguage("fr-FR")}}) {
        EXPECT_EQ(make(c.locale, c.offlineOnly)->start(), c.failure) << c.locale;
    }

    desktop->setSpeechLocales({}, {}, std::nullopt, {});
    auto none = make(std::nullopt);
    EXPECT_EQ(none->start(), Failure::unsupportedLanguage("?"));
    EXPECT_EQ(none->languageIsOffline(), false);
}

TEST(LocalTranscriberNoLanguages, FallsBackToEnglishWithoutPreferredLanguages) {
    auto desktop = sim::SimDesktop::create();
    desktop->setSpeechLocales({}, {{"en-US", true, true}}, std::nullopt, {});
    auto t = LocalTranscriber::make({desktop->platform().speech, std::make_shared<sim::ManualDispatcher>(),
                                     std::make_shared<sim::ManualScheduler>()},
                                    std::nullopt, false);
    EXPECT_EQ(t->localeId(), "en-US");
}

TEST_F(TranscriberFixture, FeedsChunksReportsPartialsAndDeliversTheFinalTextOnce) {
    auto t = make("en-US");
    t->append({1, 0});  // before start: dropped
    ASSERT_FALSE(t->start());
    auto task = desktop->lastRecognitionTask();
    ASSERT_TRUE(task);
    EXPECT_TRUE(task->onDeviceOnly);
    t->append({0x01, 0x00, 0xFE, 0xFF, 0x07});  // odd last byte dropped
    t->append({0x09});                          // one byte: ignored
    EXPECT_EQ(task->samples, (std::vector<int16_t>{1, -2}));

    answer(task, "open", false);
    answer(task, "open the settings", true);
    answer(task, std::nullopt, false, "late error");
    main->runPending();
    EXPECT_EQ(partials, (std::vector<std::string>{"open", "open the settings"}));
    EXPECT_TRUE(outcomes.empty());

    // The final result came early: end() hands it over at once.
    t->end(collect());
    main->runPending();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], Result(std::string("open the settings")));
    clock->advance(5s);
    main->runPending();
    EXPECT_EQ(outcomes.size(), 1u);
    t->append({1, 0});  // after delivery: dropped
    EXPECT_EQ(task->samples.size(), 2u);
}

TEST_F(TranscriberFixture, DoneIsCalledOnceWhenResultErrorAndTimeoutAllHappen) {
    auto t = make("en-US");
    ASSERT_FALSE(t->start());
    auto task = desktop->lastRecognitionTask();
    t->end(collect());
    EXPECT_TRUE(task->ended);
    answer(task, "  hello  ", true);
    answer(task, std::nullopt, false, "boom");
    main->runPending();
    clock->advance(5s);
    main->runPending();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], Result(std::string("  hello  ")));  // surrounding spaces kept
    EXPECT_FALSE(task->cancelled);
}

TEST_F(TranscriberFixture, BlankOrMissingTextIsNothingHeard) {
    struct Case {
        std::string name;
        std::function<void(const std::shared_ptr<sim::SimRecognitionTask>&)> recogniser;
        Result expected;
    };
    std::vector<Case> cases = {
        {"only spaces", [](auto task) { answer(task, " \n ", true); }, Failure::nothingHeard()},
        {"no-break and ideographic spaces", [](auto task) { answer(task, "\u00A0\u3000", true); },
         Failure::nothingHeard()},
        {"text in spaces kept as it is", [](auto task) { answer(task, "\u3000hi ", true); },
         std::string("\u3000hi ")},
        {"error after text",
         [](auto task) { answer(task, "half", false), answer(task, std::nullopt, false, "x"); },
         std::string("half")},
        {"error without text", [](auto task) { answer(task, std::nullopt, false, "x"); },
         Failure::nothingHeard()},
    };
    for (const auto& c : cases) {
        outcomes.clear();
        auto t = make("en-US");
        ASSERT_FALSE(t->start());
        t->end(collect());
        c.recogniser(desktop->lastRecognitionTask());
        main->runPending();
        ASSERT_EQ(outcomes.size(), 1u) << c.name;
        EXPECT_EQ(outcomes[0], c.expected) << c.name;
    }
}

TEST_F(TranscriberFixture, SilenceEndsAfterTheTimeoutWithWhatWasHeard) {
    auto t = make("en-US");
    ASSERT_FALSE(t->start());
    auto task = desktop->lastRecognitionTask();
    answer(task, "partly", false);
    t->end(collect());
    clock->advance(3999ms);
    main->runPending();
    EXPECT_TRUE(outcomes.empty());
    clock->advance(1ms);
    main->runPending();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], Result(std::string("partly")));
    EXPECT_TRUE(task->cancelled);

    // Never started: nothing heard after the timeout.
    outcomes.clear();
    auto idle = make("en-US");
    idle->end(collect());
    clock->advance(4s);
    main->runPending();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], Result(Failure::nothingHeard()));
}

TEST_F(TranscriberFixture, RestartCancelsTheOldTurnAndItsLateResultsAreDropped) {
    auto t = make("en-US");
    ASSERT_FALSE(t->start());
    auto first = desktop->lastRecognitionTask();
    EXPECT_EQ(t->turn(), 1u);
    t->end(collect());  // the caller waits for the first turn

    ASSERT_FALSE(t->start());
    EXPECT_EQ(t->turn(), 2u);
    auto second = desktop->lastRecognitionTask();
    EXPECT_TRUE(first->cancelled);
    main->runPending();
    // The waiting caller is answered rather than left hanging.
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], Result(Failure::nothingHeard()));

    // The first task speaks late: it must reach neither the new turn nor its caller.
    answer(first, "old words", true);
    main->runPending();
    EXPECT_TRUE(partials.empty());
    clock->advance(5s);  // the first turn's timeout was called off
    main->runPending();
    EXPECT_FALSE(second->cancelled);

    t->end(collect());
    answer(second, "new words", true);
    main->runPending();
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[1], Result(std::string("new words")));
}

TEST_F(TranscriberFixture, ASecondEndAnswersTheFirstCallerWithNothingHeard) {
    auto t = make("en-US");
    ASSERT_FALSE(t->start());
    auto task = desktop->lastRecognitionTask();
    std::vector<Result> first;
    t->end([&](Result r) { first.push_back(r); });
    t->end(collect());
    answer(task, "hello", true);
    main->runPending();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], Result(Failure::nothingHeard()));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], Result(std::string("hello")));
    clock->advance(5s);
    main->runPending();
    EXPECT_EQ(outcomes.size(), 1u);
}

TEST_F(TranscriberFixture, LocalesSortByTheirOwnNamesAndAuthorizationAnswers) {
    desktop->setSpeechLocales({{"ja-JP", "日本語"},
                               {"de-DE", "deutsch"},
                               {"xx", ""},
                               {"en-US", "English"},
                               {"fr-FR", "Fran\u00e7ais"},
                               {"fr-CA", "Franc\u0327ais"}},
                              {}, std::nullopt, {});
    std::vector<std::string> ids;
    for (const auto& l : LocalTranscriber::supportedLocales(*platform.speech)) ids.push_back(l.id);
    // Capitals before lower case before non-Latin; the decomposed c-cedilla equals the composed one.
    EXPECT_EQ(ids, (std::vector<std::string>{"en-US", "fr-FR", "fr-CA", "de-DE", "xx", "ja-JP"}));

    std::vector<bool> answers;
    LocalTranscriber::authorize(*platform.speech, *main, [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers, std::vector<bool>{true});  // already decided: at once
    desktop->setSpeechAuthorization(SpeechAuthorization::notDetermined);
    LocalTranscriber::authorize(*platform.speech, *main, [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers.size(), 1u);  // asked: the answer comes on the main thread
    main->runPending();
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace taluvar
