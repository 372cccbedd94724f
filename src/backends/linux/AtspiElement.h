#pragma once

#include <memory>
#include <string>

#include "client/platform/AccessibleElement.h"

typedef struct _AtspiAccessible AtspiAccessible;

namespace taluvar::linux_backend {

class AtspiWorker;

// One AT-SPI object behind the accessibility element interface. Every call
// runs on the accessibility worker; the reference is released there too.
class AtspiElement final : public AccessibleElement {
  public:
    // Takes over one reference to object. Worker thread only.
    [[nodiscard]] static AccessibleElementPtr adopt(std::shared_ptr<AtspiWorker> worker,
                                                    AtspiAccessible* object);
    ~AtspiElement() override;

    PlatformResult<AXAttributeValue> attribute(std::string_view name) override;
    PlatformResult<std::vector<std::string>> actionNames() override;
    PlatformResult<bool> isSettable(std::string_view name) override;
    PlatformStatus perform(std::string_view action) override;
    PlatformStatus set(std::string_view name, const AXAttributeValue& value) override;
    PlatformResult<AccessibleElementPtr> elementAt(Point point) override;
    int32_t pid() override;
    [[nodiscard]] bool sameAs(const AccessibleElement& other) const override;

    // Worker thread only.
    [[nodiscard]] AtspiAccessible* object() const { return m_object; }

  private:
    AtspiElement(std::shared_ptr<AtspiWorker> worker, AtspiAccessible* object);

    std::shared_ptr<AtspiWorker> m_worker;
    AtspiAccessible* m_object;
    std::string m_bus;   // the owning application's bus name
    std::string m_path;  // the object's path on that bus
};

}  // namespace taluvar::linux_backend
