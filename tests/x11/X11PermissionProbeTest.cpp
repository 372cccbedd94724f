#include "backends/x11/X11PermissionProbe.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "backends/linux/AtspiAccessibility.h"
#include "backends/linux/PulseProbe.h"

namespace taluvar {
namespace {

// Symptom guarded against: the permissions pane showing every grant as given
// because the checks answer true without looking.
TEST(X11PermissionProbe, TheSessionDesktopGrantsWhatItHas) {
    X11PermissionProbe probe(std::nullopt,
                             linux_backend::makeAtspiAccessibility(linux_backend::AtspiWorker::make()));
    EXPECT_TRUE(probe.screenRecording());
    EXPECT_TRUE(probe.inputMonitoring());
    EXPECT_TRUE(probe.accessibility());
    // The test session's sound server has a null sink whose monitor is the default source.
    EXPECT_EQ(probe.microphone(), std::getenv("PULSE_SERVER") != nullptr);
}

// The bus is there but busy with a long tree walk: a request to it times out.
class BusyAccessibility final : public AccessibilityTree {
  public:
    PlatformResult<AccessibleElementPtr> application(int32_t) override { return busy(); }
    PlatformResult<AccessibleElementPtr> systemWide() override { return busy(); }
    bool isTrusted(bool) override { return reachable; }

    bool reachable = true;
    int requests = 0;

  private:
    PlatformError busy() {
        ++requests;
        return PlatformError{"the application did not answer the accessibility request within 5000 ms"};
    }
};

// Symptom guarded against: a request refused with "Noravel needs
// Accessibility permission" while a command walked a large tree.
TEST(X11PermissionProbe, ABusyAccessibilityBusIsNotARefusal) {
    auto tree = std::make_shared<BusyAccessibility>();
    X11PermissionProbe probe(std::nullopt, tree);
    EXPECT_TRUE(probe.accessibility());
    EXPECT_EQ(tree->requests, 0);
    tree->reachable = false;
    EXPECT_FALSE(probe.accessibility());
}

TEST(X11PermissionProbe, ADisplayThatIsNotThereGrantsNothing) {
    X11PermissionProbe probe(":4093",
                             linux_backend::makeAtspiAccessibility(linux_backend::AtspiWorker::make()));
    EXPECT_FALSE(probe.screenRecording());
    EXPECT_FALSE(probe.inputMonitoring());
    EXPECT_FALSE(probe.accessibility());
}

TEST(X11PermissionProbe, NoSoundServerMeansNoMicrophone) {
    const char* saved = std::getenv("PULSE_SERVER");
    std::string restore = saved ? saved : "";
    ::setenv("PULSE_SERVER", "unix:/nonexistent/noravel-test/native", 1);
    EXPECT_FALSE(linux_backend::soundServerHasDefaultSource(std::chrono::milliseconds(300)));
    if (saved) {
        ::setenv("PULSE_SERVER", restore.c_str(), 1);
    } else {
        ::unsetenv("PULSE_SERVER");
    }
}

}  // namespace
}  // namespace taluvar
