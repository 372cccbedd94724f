#include <gtest/gtest.h>

#include "companion/model/Theme.h"

using namespace taluvar;

TEST(ThemeTest, FlightDurationAndArcLift) {
    EXPECT_DOUBLE_EQ(Theme::Buddy::flightDuration(900), 1.0);
    EXPECT_DOUBLE_EQ(Theme::Buddy::arcLift(100), 22);
}
