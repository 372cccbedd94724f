#pragma once

#include <QCoreApplication>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include <QAbstractButton>
#include "app/KitFixture.h"
#include "app/settings/SettingsModel.h"
#include "app/settings/SettingsView.h"
#include "app/state/AppStateFixture.h"

namespace taluvar::test {

// A check the test answers by hand.
struct PendingTest {
    std::string provider, model, baseURL;
    std::optional<std::string> key;
    ProviderChecks::TestDone done;
};
struct PendingFetch {
    std::string provider, baseURL;
    std::optional<std::string> key;
    ProviderChecks::FetchDone done;
};

// The application state of the state tests, with the settings window's
// services over the same fakes: a manual clock, the in-memory keychain, the
// simulated desktop's grants and recognisers, and checks answered by hand.
class SettingsTest : public AppStateTest {
  protected:
    KitFixture kit;
    std::deque<PendingTest> tests;
    std::deque<PendingFetch> fetches;
    std::optional<std::string> clipboard;
    std::unique_ptr<SettingsModel> model;
    std::unique_ptr<SettingsView> view;

    SettingsServices services() {
        SettingsServices s;
        s.keychain = keychain;
        s.checks.test = [this](const std::string& p, const std::string& m, const std::string& b,
                               const std::optional<std::string>& k, ProviderChecks::TestDone done) {
            tests.push_back({p, m, b, k, std::move(done)});
        };
        s.checks.fetch = [this](const std::string& p, const std::string& b,
                                const std::optional<std::string>& k, ProviderChecks::FetchDone done) {
            fetches.push_back({p, b, k, std::move(done)});
        };
        s.scheduler = scheduler;
        s.mainThread = mainThread;
        s.privacy = PrivacySettings{desktop->platform().permissions,
                                    [this](const std::string& pane) -> PlatformStatus {
                                        openedPanes.push_back(pane);
                                        return {};
                                    },
                                    [this](const std::string& text) { explained.push_back(text); }};
        s.speech = desktop->platform().speech;
        s.hotKeys = desktop->platform().hotKeys;
        s.keyboardLayouts = desktop->platform().keyboardLayouts;
        s.pasteboard = [this] { return clipboard; };
        return s;
    }

    // The window's logic alone, shown on a pane.
    SettingsModel& makeModel(SettingsPane pane = SettingsPane::models) {
        if (!state) make();
        state->setSettingsPane(pane);
        model = std::make_unique<SettingsModel>(*state, services());
        model->appeared();
        return *model;
    }

    // The whole window, shown offscreen.
    SettingsView& makeView(SettingsPane pane = SettingsPane::general) {
        if (!state) make();
        state->setSettingsPane(pane);
        view = std::make_unique<SettingsView>(*state, services(), kit.context());
        view->show();
        settle();
        return *view;
    }

    // Runs posted work and lets the window draw what changed.
    void settle() {
        mainThread->runPending();
        QCoreApplication::processEvents();
        mainThread->runPending();
        QCoreApplication::processEvents();
    }

    void answerTest(ProviderDiagnostics::TestResult result) {
        ASSERT_FALSE(tests.empty());
        PendingTest pending = std::move(tests.front());
        tests.pop_front();
        pending.done(std::move(result));
    }
    void answerFetch(ProviderDiagnostics::FetchOutcome outcome) {
        ASSERT_FALSE(fetches.empty());
        PendingFetch pending = std::move(fetches.front());
        fetches.pop_front();
        pending.done(std::move(outcome));
    }

    // How often the brain was asked to restart: each restart of a running
    // brain first stops it off the main thread.
    [[nodiscard]] size_t restarts() const { return backgroundWork.size(); }
};

}  // namespace taluvar::test
