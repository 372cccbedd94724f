#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/platform/PlatformResult.h"
#include "core/wire/Geometry.h"

namespace taluvar {

class AccessibleElement;
using AccessibleElementPtr = std::shared_ptr<AccessibleElement>;

// An attribute's value as the accessibility interface hands it out. Roles and
// attribute names are the designed "AX…" strings; backends map their own
// roles onto them.
using AXAttributeValue = std::variant<std::monostate, std::string, double, bool, Point, Size,
                                      AccessibleElementPtr, std::vector<AccessibleElementPtr>>;

// One live element of another application's accessibility tree. Every call is
// a request to the owning application and may fail, for instance once the
// application has gone away.
class AccessibleElement {
  public:
    virtual ~AccessibleElement() = default;
    virtual PlatformResult<AXAttributeValue> attribute(std::string_view name) = 0;
    virtual PlatformResult<std::vector<std::string>> actionNames() = 0;
    virtual PlatformResult<bool> isSettable(std::string_view name) = 0;
    virtual PlatformStatus perform(std::string_view action) = 0;
    virtual PlatformStatus set(std::string_view name, const AXAttributeValue& value) = 0;
    // The element at a global screen point, searched from this element.
    virtual PlatformResult<AccessibleElementPtr> elementAt(Point point) = 0;
    // 0 when it cannot be read.
    virtual int32_t pid() = 0;
    // The same underlying element (two handles may refer to one element).
    [[nodiscard]] virtual bool sameAs(const AccessibleElement& other) const = 0;
};

}  // namespace taluvar
