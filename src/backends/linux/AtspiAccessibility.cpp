#include "backends/linux/AtspiAccessibility.h"

#include <atspi/atspi.h>

#include <string>

#include "backends/linux/AtspiElement.h"
#include "backends/linux/AtspiWorker.h"

namespace taluvar::linux_backend {

namespace {

class AtspiAccessibility final : public AccessibilityTree {
  public:
    explicit AtspiAccessibility(std::shared_ptr<AtspiWorker> worker) : m_worker(std::move(worker)) {}

    PlatformResult<AccessibleElementPtr> application(int32_t pid) override {
        std::shared_ptr<AtspiWorker> worker = m_worker;
        return worker->call<AccessibleElementPtr>([pid, worker]() -> PlatformResult<AccessibleElementPtr> {
            AtspiAccessible* desktop = atspi_get_desktop(0);
            if (!desktop) return PlatformError{"the accessibility desktop cannot be read"};
            GError* err = nullptr;
            gint n = atspi_accessible_get_child_count(desktop, &err);
            if (err) g_clear_error(&err);
            AtspiAccessible* found = nullptr;
            for (gint i = 0; i < n && !found; ++i) {
                AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, &err);
                if (err) g_clear_error(&err);
                if (!app) continue;
                guint appPid = atspi_accessible_get_process_id(app, &err);
                if (err) g_clear_error(&err);
                if (static_cast<int32_t>(appPid) == pid) {
                    found = app;
                } else {
                    g_object_unref(app);
                }
            }
            g_object_unref(desktop);
            if (!found) {
                return PlatformError{"process " + std::to_string(pid) +
                                     " has no accessibility tree on the accessibility bus"};
            }
            return AtspiElement::adopt(worker, found);
        });
    }

    PlatformResult<AccessibleElementPtr> systemWide() override {
        std::shared_ptr<AtspiWorker> worker = m_worker;
        return worker->call<AccessibleElementPtr>([worker]() -> PlatformResult<AccessibleElementPtr> {
            AtspiAccessible* desktop = atspi_get_desktop(0);
            if (!desktop) return PlatformError{"the accessibility desktop cannot be read"};
            return AtspiElement::adopt(worker, desktop);
        });
    }

    // The bus has no per-process permission: access is there when the bus is.
    // Nothing is ever shown to the user, prompt or not.
    bool isTrusted(bool /*prompt*/) override { return !m_worker->unavailable().has_value(); }

  private:
    std::shared_ptr<AtspiWorker> m_worker;
};

}  // namespace

std::shared_ptr<AccessibilityTree> makeAtspiAccessibility(std::shared_ptr<AtspiWorker> worker) {
    return std::make_shared<AtspiAccessibility>(std::move(worker));
}

}  // namespace taluvar::linux_backend
