// The settings part: each write is stored and reported once, as the kind of
// change it is, and nothing else happens.
#include "app/state/AppSettings.h"

#include <gtest/gtest.h>

#include "support/TemporaryFolder.h"

namespace taluvar {
namespace {

using Kind = SettingChange::Kind;
using F = StateField;

struct Reported {
    F field;
    Kind kind;
    bool differs;
    friend bool operator==(const Reported&, const Reported&) = default;
};

class AppSettingsTest : public ::testing::Test {
  protected:
    test::TemporaryFolder folder;
    std::filesystem::path file = folder / "settings.json";
    std::vector<Reported> reports;
    std::unique_ptr<AppSettings> settings;

    AppSettings& make() {
        settings =
            std::make_unique<AppSettings>(std::make_shared<SettingsStore>(file), [](const std::string&) {});
        settings->setReport([this](const SettingChange& c) {
            reports.push_back({c.field, c.kind, c.differs});
        });
        return *settings;
    }
};

TEST_F(AppSettingsTest, EachWriteIsReportedOnceAsTheChangeItIs) {
    struct Case {
        const char* name;
        std::function<void(AppSettings&)> write;
        std::vector<Reported> expected;
    };
    const Case cases[] = {
        {"a new value", [](AppSettings& s) { s.setSpeed(0.9); }, {{F::speed, Kind::write, true}}},
        {"the same value", [](AppSettings& s) { s.setSpeed(0.5); }, {{F::speed, Kind::write, false}}},
        {"a keystroke", [](AppSettings& s) { s.typeModel("gpt-4o"); }, {{F::model, Kind::edit, true}}},
        {"a program's model", [](AppSettings& s) { s.setModel("gpt-4o"); }, {{F::model, Kind::write, true}}},
        {"a commit", [](AppSettings& s) { s.commit(F::model); }, {{F::model, Kind::commit, true}}},
        {"a key", [](AppSettings& s) { s.keyChanged(); }, {{F::provider, Kind::commit, true}}},
        {"the generic setter on a commit row",
         [](AppSettings& s) { (void)s.set(F::provider, std::string("Qwen")); },
         {{F::provider, Kind::edit, true}}},
        {"the generic setter on a write row",
         [](AppSettings& s) { (void)s.set(F::showBuddy, false); },
         {{F::showBuddy, Kind::write, true}}},
        {"an address that is the default",
         [](AppSettings& s) { s.setCustomBaseURL(" ", "Qwen"); },
         {{F::customBaseURL, Kind::write, false}}},
        {"an address of its own",
         [](AppSettings& s) { s.setCustomBaseURL("https://relay.example/v1", "Qwen"); },
         {{F::customBaseURL, Kind::write, true}}},
        {"consent withdrawn in drive mode",
         [](AppSettings& s) {
             s.setDriveConsent(true);
             s.setMode(InputMode::drive);
             s.setDriveConsent(false);
         },
         {{F::driveConsent, Kind::write, true},
          {F::mode, Kind::write, true},
          {F::driveConsent, Kind::write, true},
          {F::mode, Kind::write, true}}},
        {"a refused value", [](AppSettings& s) { (void)s.set(F::mode, std::string("sideways")); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file);
        reports.clear();
        c.write(make());
        EXPECT_EQ(reports, c.expected);
    }
}

TEST_F(AppSettingsTest, ReadingReportsNothingAndWritesNothing) {
    SettingsStore(file).setValue("mode", JSONValue("dry-run"));
    const std::string before = test::TemporaryFolder::read(file);
    AppSettings& s = make();
    EXPECT_EQ(s.mode(), InputMode::dryRun);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(test::TemporaryFolder::read(file), before);
}

}  // namespace
}  // namespace taluvar
