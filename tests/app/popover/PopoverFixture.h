#pragma once

#include <QApplication>
#include <QTimeZone>
#include <memory>
#include <string>
#include <vector>

#include "app/KitFixture.h"
#include "app/kit/KitTheme.h"
#include "app/popover/PopoverView.h"
#include "app/state/AppStateFixture.h"

namespace taluvar::test {

// A popover over an application state of recording fakes, with a fixed
// clock, locale and time zone, and a host that records what it is asked.
class PopoverTest : public AppStateTest {
  protected:
    KitFixture kit;
    // 2024-03-14 15:00 UTC, a Thursday, in seconds since 2001-01-01 UTC.
    static constexpr double thursday = 732121200;
    PopoverClock clock{[this] { return wallClock; }, QLocale(QLocale::English, QLocale::UnitedStates),
                       QTimeZone(QByteArrayLiteral("Europe/Berlin"))};
    std::vector<std::string> hostCalls;
    std::unique_ptr<PopoverView> view;

    PopoverTest() { wallClock = thursday; }

    PopoverActions actions() {
        PopoverActions a;
        a.openSettings = [this] { hostCalls.push_back("settings"); };
        a.openHistory = [this] { hostCalls.push_back("history"); };
        a.quit = [this] { hostCalls.push_back("quit"); };
        a.startListening = [this] { hostCalls.push_back("startListening"); };
        a.stopListening = [this] { hostCalls.push_back("stopListening"); };
        a.setLive = [this](bool on) { hostCalls.push_back(on ? "live on" : "live off"); };
        return a;
    }

    // The popover over the state, made first when there is none, laid out at its fitting size.
    PopoverView& popover() {
        if (!state) make();
        view = std::make_unique<PopoverView>(*state, actions(), clock, kit.context());
        layOut();
        return *view;
    }
    // Shown on the offscreen screen, so that its layouts run.
    void layOut() {
        view->show();
        view->resize(view->fittingSize());
        QApplication::sendPostedEvents();
    }
    // A key for the default provider, so requests pass the key check.
    void storeKey() { (void)keychain->save("k", "OPENAI_API_KEY"); }

    [[nodiscard]] QColor resolved(const ColorToken& token) const { return kit::qcolor(token, kit.context()); }
    [[nodiscard]] static bool shown(const QWidget* w) { return w && w->isVisibleTo(w->window()); }
};

}  // namespace taluvar::test
