#include "core/wire/SessionCreate.h"

#include <gtest/gtest.h>

#include "core/wire/Taluvar.h"

using namespace taluvar;

namespace {

TEST(SessionCreate, ModesOfferDryRunAndTheChosenMode) {
    struct Case {
        InputMode mode;
        std::vector<std::string> modes;
    };
    const Case cases[] = {{InputMode::dryRun, {"dry-run"}},
                          {InputMode::background, {"dry-run", "background"}},
                          {InputMode::drive, {"dry-run", "drive"}}};
    for (const auto& c : cases) {
        SessionCreate create("c", {}, c.mode, "none");
        EXPECT_EQ(create.modes, c.modes);
        EXPECT_EQ(create.mode, rawValue(c.mode));
    }
}

TEST(SessionCreate, GoldenPayloadWithDriveConsent) {
    std::vector<std::string> caps(Taluvar::capabilities.begin(), Taluvar::capabilities.end());
    SessionCreate create(std::string(Taluvar::clientName), {DisplayInfo(1, 1440, 900, 2, -1440, 0)},
                         InputMode::background, "ax+pid", std::string("Notes"), caps);
    JSONValue payload = JSONValue::from(create);
    payload.set("drive_consent", false);
    EXPECT_EQ(payload.write(),
              R"({"capabilities":["ax.query","live","voice.out"],"client":"Noravel.app/0.2",)"
              R"("displays":[{"height_pt":900,"id":1,"origin":[-1440,0],"scale":2,"width_pt":1440}],)"
              R"("drive_consent":false,"input_backend":"ax+pid","mode":"background",)"
              R"("modes":["dry-run","background"],"target_app":"Notes"})");
    EXPECT_EQ(payload.decode<SessionCreate>(), create);

    SessionCreate bare("c", {DisplayInfo(2, 1512, 982, 1.5, 0, 0)}, InputMode::dryRun, "none");
    EXPECT_EQ(
        JSONValue::from(bare).write(),
        R"({"client":"c","displays":[{"height_pt":982,"id":2,"origin":[0,0],"scale":1.5,"width_pt":1512}],)"
        R"("input_backend":"none","mode":"dry-run","modes":["dry-run"]})");
}

TEST(SessionCreate, ReadingRequiresEveryRequiredKey) {
    EXPECT_THROW((void)JSONValue::parse(R"({"client":"c","displays":[],"modes":[],"mode":"drive"})")
                     .decode<SessionCreate>(),
                 JSONError);
}

TEST(SessionCreated, OnlySessionIsRequired) {
    auto created = JSONValue::parse(R"({"session":"s1","brain":null})").decode<SessionCreated>();
    EXPECT_EQ(created, (SessionCreated{"s1", std::nullopt, std::nullopt, std::nullopt}));
    auto full = JSONValue::parse(R"({"session":"s1","brain":"b","provider":"p","decider":"d"})")
                    .decode<SessionCreated>();
    EXPECT_EQ(full.decider, "d");
    for (const char* bad : {R"({})", R"({"session":1})", R"({"session":null})", R"({"brain":"b"})"})
        EXPECT_THROW((void)JSONValue::parse(bad).decode<SessionCreated>(), JSONError) << bad;
}

TEST(InputMode, RawValuesAreExact) {
    EXPECT_EQ(inputModeFromRaw("dry-run"), InputMode::dryRun);
    EXPECT_EQ(inputModeFromRaw("background"), InputMode::background);
    EXPECT_EQ(inputModeFromRaw("drive"), InputMode::drive);
    EXPECT_EQ(inputModeFromRaw("Drive"), std::nullopt);
    EXPECT_EQ(inputModeFromRaw("dry_run"), std::nullopt);
    EXPECT_EQ(inputModeFromRaw(""), std::nullopt);
    EXPECT_THROW((void)JSONValue("Drive").decode<InputMode>(), JSONError);
    EXPECT_EQ(JSONValue::from(InputMode::dryRun).write(), "\"dry-run\"");
}

TEST(Taluvar, IdentityConstants) {
    EXPECT_NE(Taluvar::eventTag, 0);
    EXPECT_EQ(Taluvar::defaultBrainURL, "ws://127.0.0.1:8765/v1/session");
}

}  // namespace
