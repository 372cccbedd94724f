#include "companion/model/BuddyState.h"

#include <gtest/gtest.h>

#include "companion/model/FixedAppearance.h"
#include "companion/model/Theme.h"
#include "core/text/TextCatalog.h"

using namespace taluvar;

TEST(BuddyStateTest, CasesInOrderWithTheirNames) {
    ASSERT_EQ(allBuddyStates.size(), 8u);
    EXPECT_EQ(allBuddyStates.front(), BuddyState::idle);
    EXPECT_EQ(allBuddyStates.back(), BuddyState::done);
    const char* names[] = {"idle", "listening", "thinking", "working", "waiting", "paused", "error", "done"};
    for (size_t i = 0; i < allBuddyStates.size(); ++i) {
        EXPECT_EQ(rawValue(allBuddyStates[i]), names[i]);
        EXPECT_EQ(buddyStateFromRaw(names[i]), allBuddyStates[i]);
    }
    EXPECT_EQ(buddyStateFromRaw("Waiting"), std::nullopt);
    EXPECT_EQ(buddyStateFromRaw("stopped"), std::nullopt);
    EXPECT_EQ(buddyStateFromRaw(""), std::nullopt);
}

TEST(BuddyStateTest, LabelsMapByExactText) {
    struct Case {
        const char* label;
        BuddyState state;
    };
    for (const Case& c : {
             Case{"Listening", BuddyState::listening},
             Case{"Thinking", BuddyState::thinking},
             Case{"Working", BuddyState::working},
             Case{"Paused", BuddyState::paused},
             Case{"Waiting for you", BuddyState::waiting},
             Case{"waiting for you", BuddyState::idle},
             Case{"Waiting", BuddyState::idle},
             Case{"waiting", BuddyState::idle},
             Case{"working", BuddyState::idle},
             Case{"WORKING", BuddyState::idle},
             Case{" Working", BuddyState::idle},
             Case{"Working ", BuddyState::idle},
             Case{"Error", BuddyState::idle},
             Case{"Done", BuddyState::idle},
             Case{"Idle", BuddyState::idle},
             Case{"", BuddyState::idle},
         }) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(buddyStateFromLabel(c.label), c.state);
    }
}

TEST(BuddyStateTest, WordsAndDots) {
    struct Case {
        BuddyState state;
        const char* word;
    };
    for (const Case& c : {Case{BuddyState::idle, ""}, Case{BuddyState::listening, "Listening"},
                          Case{BuddyState::thinking, "Thinking"}, Case{BuddyState::working, "Working"},
                          Case{BuddyState::waiting, "Waiting for you"}, Case{BuddyState::paused, "Paused"},
                          Case{BuddyState::error, "Error"}, Case{BuddyState::done, "Done"}}) {
        EXPECT_EQ(word(c.state), c.word);
    }

    FixedAppearance appearance(Color{0.3, 0.5, 0.7, 1});
    const Color accent = Theme::Palette::canopy(appearance);
    EXPECT_EQ(dot(BuddyState::paused, appearance), dot(BuddyState::waiting, appearance));
    EXPECT_EQ(dot(BuddyState::waiting, appearance), Theme::Palette::hold(appearance));
    EXPECT_EQ(dot(BuddyState::error, appearance), Theme::Palette::cutaway(appearance));
    EXPECT_EQ(dot(BuddyState::done, appearance), Theme::Palette::landed(appearance));
    for (BuddyState s : {BuddyState::idle, BuddyState::listening, BuddyState::thinking, BuddyState::working})
        EXPECT_EQ(dot(s, appearance), accent);
}

TEST(BuddyStateTest, WordsComeFromTheInterfaceLanguage) {
    auto previous = TextCatalog::shared();
    TextCatalog::setShared(std::make_shared<TextCatalog>(
        TextCatalog::Tables{{"en", {}},
                            {"de", {{"Waiting for you", "Wartet auf dich"}, {"Idle", "Untätig"}}}},
        "de"));
    EXPECT_EQ(word(BuddyState::waiting), "Wartet auf dich");
    EXPECT_EQ(word(BuddyState::idle), "");  // never looked up
    EXPECT_EQ(word(BuddyState::paused), "Paused");
    TextCatalog::setShared(previous);
}
