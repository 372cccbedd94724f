#include "companion/model/Announcer.h"

#include <gtest/gtest.h>

#include "companion/model/ManualMediaClock.h"
#include "companion/model/RecordingAnnouncements.h"

using namespace taluvar;

namespace {

using Priority = Announcements::Priority;

struct Said {
    double at;
    const char* text;
    bool high;
};

// Announces each entry at its time and returns what reached the sink.
std::vector<RecordingAnnouncements::Entry> run(const std::vector<Said>& said, double origin = 0) {
    ManualMediaClock clock(origin);
    RecordingAnnouncements sink;
    Announcer announcer(clock, sink);
    for (const Said& s : said) {
        clock.set(origin + s.at);
        announcer.announce(s.text, s.high);
    }
    return sink.entries();
}

}  // namespace

TEST(AnnouncerTest, SpacesNormalAnnouncementsAndNeverDropsHighOnes) {
    using Entries = std::vector<RecordingAnnouncements::Entry>;
    struct Case {
        const char* name;
        std::vector<Said> said;
        Entries posted;
    };
    const std::vector<Case> cases{
        {"the first one goes out", {{0, "a", false}}, {{"a", Priority::medium}}},
        {"1.0 s apart", {{0, "a", false}, {1.0, "b", false}}, {{"a", Priority::medium}}},
        {"exactly 1.5 s apart", {{0, "a", false}, {1.5, "b", false}}, {{"a", Priority::medium}}},
        {"1.6 s apart",
         {{0, "a", false}, {1.6, "b", false}},
         {{"a", Priority::medium}, {"b", Priority::medium}}},
        {"high right after normal, then normal held back by the high one",
         {{0, "a", false}, {0.1, "b", true}, {1.1, "c", false}},
         {{"a", Priority::medium}, {"b", Priority::high}}},
        {"two high ones in a row",
         {{0, "a", true}, {0.01, "b", true}},
         {{"a", Priority::high}, {"b", Priority::high}}},
        {"a dropped one does not move the spacing",
         {{0, "a", false}, {1.0, "b", false}, {1.6, "c", false}},
         {{"a", Priority::medium}, {"c", Priority::medium}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.said), c.posted);
        // The same at any clock origin, including one that starts at 0.
        EXPECT_EQ(run(c.said, 123456.0), c.posted);
    }
}

TEST(AnnouncerTest, RemembersWhenItLastPosted) {
    ManualMediaClock clock(50);
    RecordingAnnouncements sink;
    Announcer announcer(clock, sink);
    EXPECT_EQ(announcer.last(), std::nullopt);
    announcer.announce("a", false);
    EXPECT_EQ(announcer.last(), 50);
    clock.set(51);
    announcer.announce("b", false);
    EXPECT_EQ(announcer.last(), 50);
    announcer.announce("c", true);
    EXPECT_EQ(announcer.last(), 51);
}
