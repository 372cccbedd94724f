#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "companion/model/BuddyModel.h"
#include "companion/model/ManualMediaClock.h"
#include "companion/model/RecordingAnnouncements.h"
#include "companion/model/SettableAccessibilityOptions.h"

namespace taluvar::test {

// A buddy on a manual clock, with recorded announcements and a main queue the
// test drains itself. Times are given relative to `t0`.
class BuddyFixture : public ::testing::Test {
  protected:
    static constexpr double t0 = 1000;
    static constexpr Point farPointer{2000, 2000};

    BuddyFixture() : clock(t0) { model = makeModel(Point{100, 100}); }

    std::unique_ptr<BuddyModel> makeModel(std::optional<Point> pointer) {
        return std::make_unique<BuddyModel>(BuddyModel::Services{
            clock, options, announcements,
            [this](std::function<void()> work) { posted.push_back(std::move(work)); }, pointer});
    }

    // Moves the clock to t0 + seconds and runs one frame step there.
    void stepAt(double seconds, Point pointer = farPointer) {
        clock.set(t0 + seconds);
        model->advance(pointer, t0 + seconds);
    }
    void at(double seconds) { clock.set(t0 + seconds); }

    size_t runPosted() {
        size_t count = 0;
        while (!posted.empty()) {
            auto work = std::move(posted.front());
            posted.pop_front();
            work();
            ++count;
        }
        return count;
    }

    std::vector<std::string> announced() const {
        std::vector<std::string> texts;
        for (const auto& entry : announcements.entries()) texts.push_back(entry.text);
        return texts;
    }

    ManualMediaClock clock;
    SettableAccessibilityOptions options;
    RecordingAnnouncements announcements;
    std::deque<std::function<void()>> posted;
    std::unique_ptr<BuddyModel> model;
};

}  // namespace taluvar::test
