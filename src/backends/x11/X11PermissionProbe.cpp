#include "backends/x11/X11PermissionProbe.h"

#include "backends/linux/PulseProbe.h"
#include "backends/x11/X11Connection.h"

namespace taluvar {

X11PermissionProbe::X11PermissionProbe(std::optional<std::string> display,
                                       std::shared_ptr<AccessibilityTree> accessibility,
                                       std::chrono::milliseconds soundTimeout)
    : m_display(std::move(display)),
      m_accessibility(std::move(accessibility)),
      m_soundTimeout(soundTimeout) {}

X11PermissionProbe::~X11PermissionProbe() = default;

std::shared_ptr<X11Connection> X11PermissionProbe::connection() {
    std::lock_guard lock(m_mutex);
    if (!m_conn || !m_conn->alive()) {
        auto opened = X11Connection::open(m_display);
        m_conn = opened ? std::move(opened).value() : nullptr;
    }
    return m_conn;
}

bool X11PermissionProbe::screenRecording() {
    auto conn = connection();
    if (!conn) return false;
    xcb_connection_t* c = conn->get();
    XcbReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, conn->root(), 0, 0, 1, 1, ~0u), nullptr));
    return image != nullptr && xcb_get_image_data_length(image.get()) > 0;
}

bool X11PermissionProbe::accessibility() {
    auto conn = connection();
    if (!conn) return false;
    if (!conn->extensions().xtest) return false;
    // The bus has no grant per process: access is there when the bus is. A
    // request to it would queue behind the tree walks of running commands and
    // read a busy bus as a refusal.
    return m_accessibility && m_accessibility->isTrusted(false);
}

bool X11PermissionProbe::inputMonitoring() {
    auto conn = connection();
    if (!conn) return false;
    return conn->extensions().hasXInput2();
}

bool X11PermissionProbe::microphone() {
    return linux_backend::soundServerHasDefaultSource(m_soundTimeout);
}

}  // namespace taluvar
