#pragma once

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <vector>

#include "app/KitFixture.h"
#include "app/shell/AppDelegate.h"
#include "app/state/AppStateFixture.h"

namespace taluvar::test {

// A view standing in for a real one: it only has a size.
class SizedView : public QWidget {
  public:
    SizedView(QSize hint, QSize minimum = {}) : m_hint(hint) {
        if (minimum.isValid()) setMinimumSize(minimum);
    }
    [[nodiscard]] QSize sizeHint() const override { return m_hint; }

  private:
    QSize m_hint;
};

// A popover whose content height the test changes.
class StretchyPopover : public QWidget {
  public:
    explicit StretchyPopover(int height) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_body = new QWidget(this);
        m_body->setFixedHeight(height);
        layout->addWidget(m_body);
    }
    void setBodyHeight(int height) { m_body->setFixedHeight(height); }

  private:
    QWidget* m_body;
};

// The shell over an application state with scripted brain and sessions, and
// views that only have sizes.
class ShellTest : public AppStateTest {
  protected:
    KitFixture kit;
    bool tray = true;
    int quitsAsked = 0;
    int leftFront = 0;
    int popoverHeight = 400;
    int overlaysShown = 0;
    int afterFirstShows = 0;
    // Whether the window launch showed was on screen when the overlay came up.
    std::vector<bool> exposedAtOverlay;
    std::vector<StretchyPopover*> popovers;
    std::function<void()> finishOnboarding;
    std::shared_ptr<InputMonitor> clicks;
    std::unique_ptr<AppDelegate> shell;

    WindowViews views() {
        WindowViews v;
        v.onboarding = [this](std::function<void()> finish) {
            finishOnboarding = std::move(finish);
            return new SizedView({600, 460});
        };
        v.settings = [] { return new SizedView({700, 540}, {700, 540}); };
        v.history = [] { return new SizedView({780, 520}, {780, 520}); };
        v.popover = [this] { return new StretchyPopover(popoverHeight); };
        return v;
    }

    // Turns the event loop once after the launch unless told not to.
    AppDelegate& launch(bool turnTheLoop = true) {
        if (!state) make();
        AppDelegate::Services s{*state, kit.context()};
        s.popover = [this](std::function<void()>, std::function<void()>) {
            auto* p = new StretchyPopover(popoverHeight);
            popovers.push_back(p);
            return p;
        };
        s.views = views();
        s.buddy = buddy;
        s.trayAvailable = [this] { return tray; };
        s.clicks = clicks;
        s.leaveFront = [this] { ++leftFront; };
        s.quit = [this] { ++quitsAsked; };
        s.afterFirstShow = [this] { ++afterFirstShows; };
        s.showOverlay = [this] {
            ++overlaysShown;
            QWidget* shown = shell->popoverWindow() ? shell->popoverWindow() : shell->window("onboarding");
            exposedAtOverlay.push_back(shown && shown->windowHandle() && shown->windowHandle()->isExposed());
        };
        shell = std::make_unique<AppDelegate>(std::move(s));
        shell->launch();
        if (turnTheLoop) QApplication::processEvents();
        return *shell;
    }

    void TearDown() override {
        shell.reset();
        QApplication::processEvents();
    }
};

}  // namespace taluvar::test
