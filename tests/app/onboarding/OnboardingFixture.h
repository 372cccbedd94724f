#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/KitFixture.h"
#include "app/onboarding/OnboardingView.h"
#include "app/state/AppStateFixture.h"

namespace taluvar::test {

// An application state over recording fakes and a simulated desktop, and a
// first-run window over it, with a manual clock behind the poll and the
// automatic advance.
class OnboardingTest : public AppStateTest {
  protected:
    KitFixture kit;
    std::shared_ptr<PermissionProbe> probe = desktop->platform().permissions;
    std::string clipboard;
    int finished = 0;
    std::unique_ptr<OnboardingView> view;

    OnboardingView::Services services() {
        PrivacySettings privacy{probe,
                                [this](const std::string& pane) -> PlatformStatus {
                                    openedPanes.push_back(pane);
                                    return {};
                                },
                                [this](const std::string& text) { explained.push_back(text); }};
        return OnboardingView::Services{
            OnboardingFlow::Services{std::move(privacy), MainTimers(scheduler, mainThread), keychain},
            kit.context(), CompanionArt{}, [this] { return clipboard; }};
    }

    // Makes the state when there is none yet, then the window at its first page, shown.
    OnboardingView& open() {
        if (!state) make();
        view = std::make_unique<OnboardingView>(*state, services());
        view->setFinish([this] { ++finished; });
        view->show();
        return *view;
    }
    OnboardingView& openAt(OnboardingPage page, bool replied = false) {
        if (!state) make();
        view = std::make_unique<OnboardingView>(*state, services(), page, replied);
        view->setFinish([this] { ++finished; });
        view->show();
        return *view;
    }
    OnboardingFlow& flow() { return view->flow(); }

    // Every grant missing, as on a desktop that allows nothing yet.
    void denyAll() {
        desktop->setMicrophonePermission(MicrophonePermission::denied);
        desktop->setScreenPermission(false);
        desktop->setAccessibilityTrusted(false);
    }

    template <class T>
    T& page() {
        T* p = qobject_cast<T*>(view->content());
        if (!p) throw std::runtime_error("the window shows another page");
        return *p;
    }
};

}  // namespace taluvar::test
