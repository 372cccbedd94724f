#include "backends/x11/X11Connection.h"

#include <gtest/gtest.h>

namespace taluvar {
namespace {

TEST(X11Connection, OpensTheSessionDisplayAndCachesAtoms) {
    auto conn = X11Connection::open();
    ASSERT_TRUE(conn.ok()) << conn.error().message;
    auto& c = *conn.value();
    EXPECT_TRUE(c.alive());
    xcb_atom_t a = c.atom("_NET_WM_PID");
    EXPECT_NE(a, XCB_ATOM_NONE);
    EXPECT_EQ(c.atom("_NET_WM_PID"), a);
    EXPECT_TRUE(c.sync("sync").ok());
}

TEST(X11Connection, RequestErrorsComeBackNamingTheRequest) {
    auto conn = X11Connection::open();
    ASSERT_TRUE(conn.ok()) << conn.error().message;
    auto& c = *conn.value();
    // No client owns window 1, so mapping it fails with BadWindow.
    auto checked = c.check(xcb_map_window_checked(c.get(), 1), "Mapping window 1");
    ASSERT_TRUE(checked.has_value());
    EXPECT_EQ(checked->message.rfind("Mapping window 1 failed: X error BadWindow", 0), 0u)
        << checked->message;

    xcb_map_window(c.get(), 1);
    auto synced = c.sync("Posting");
    ASSERT_FALSE(synced.ok());
    EXPECT_EQ(synced.error().message.rfind("Posting failed: X error BadWindow", 0), 0u);
    EXPECT_TRUE(c.sync("again").ok());
}

TEST(X11Connection, NamesTheDisplayThatCannotBeOpened) {
    auto conn = X11Connection::open(std::string(":987"));
    ASSERT_FALSE(conn.ok());
    EXPECT_EQ(conn.error().message.rfind("Cannot open the X display \":987\": ", 0), 0u)
        << conn.error().message;
}

}  // namespace
}  // namespace taluvar
