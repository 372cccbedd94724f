#include "backends/x11/X11Connection.h"

#include <gtest/gtest.h>
#include <xcb/xinput.h>

#include <thread>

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

// The sequence number the next request gets: each request sent since the last
// call adds one.
unsigned nextRequest(X11Connection& c) {
    const unsigned sequence = xcb_get_input_focus(c.get()).sequence;
    xcb_discard_reply(c.get(), sequence);
    return sequence;
}

TEST(X11Connection, ExtensionsAreProbedOnceAConnectionAndHoldWhatTheServerOffers) {
    auto opened = X11Connection::open();
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    X11Connection& c = *opened.value();

    const unsigned before = nextRequest(c);
    const X11Extensions& ext = c.extensions();
    const unsigned probed = nextRequest(c);
    EXPECT_GT(probed - before, 1u);  // the probe itself went out

    // The session's Xvfb offers all of them.
    ASSERT_TRUE(ext.xtest);
    EXPECT_EQ(*ext.xtest, (X11Extensions::Version{2, 2}));
    EXPECT_TRUE(ext.hasXInput2());
    EXPECT_EQ(ext.xinputOpcode, xcb_get_extension_data(c.get(), &xcb_input_id)->major_opcode);
    ASSERT_TRUE(ext.xfixes);
    EXPECT_GE(ext.xfixes->major, 2u);
    EXPECT_TRUE(ext.shm);
    EXPECT_TRUE(ext.shape);
    EXPECT_TRUE(ext.randr);
    EXPECT_TRUE(ext.resource);
    EXPECT_TRUE(ext.xkb);

    // Asked again, from this thread or another, nothing more is sent.
    EXPECT_EQ(&c.extensions(), &ext);
    std::thread([&c] { (void)c.extensions(); }).join();
    EXPECT_EQ(nextRequest(c), probed + 1);

    // A second connection is probed on its own.
    auto other = X11Connection::open();
    ASSERT_TRUE(other.ok());
    const unsigned otherBefore = nextRequest(*other.value());
    EXPECT_EQ(other.value()->extensions().xtest, ext.xtest);
    EXPECT_GT(nextRequest(*other.value()) - otherBefore, 1u);
}

TEST(X11Connection, NamesTheDisplayThatCannotBeOpened) {
    auto conn = X11Connection::open(std::string(":987"));
    ASSERT_FALSE(conn.ok());
    EXPECT_EQ(conn.error().message.rfind("Cannot open the X display \":987\": ", 0), 0u)
        << conn.error().message;
}

}  // namespace
}  // namespace taluvar
