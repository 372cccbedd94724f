#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "client/platform/AccessibilityTree.h"
#include "client/platform/AccessibleElement.h"
#include "core/wire/Geometry.h"

namespace taluvar {

// A thin handle on one live accessibility element with typed readers. Copies
// share the element; every reader asks the owning application again, and a
// failed request reads as "no value".
class AXNode {
  public:
    explicit AXNode(AccessibleElementPtr element);

    [[nodiscard]] static std::optional<AXNode> application(AccessibilityTree& tree, int32_t pid);
    [[nodiscard]] static std::optional<AXNode> systemWide(AccessibilityTree& tree);

    [[nodiscard]] static const std::set<std::string, std::less<>>& textRoles();
    [[nodiscard]] static const std::set<std::string, std::less<>>& pressRoles();
    [[nodiscard]] static const std::set<std::string, std::less<>>& containerRoles();

    [[nodiscard]] const AccessibleElementPtr& element() const { return m_element; }

    [[nodiscard]] std::optional<AXAttributeValue> attr(std::string_view name) const;
    [[nodiscard]] std::optional<std::string> string(std::string_view name) const;
    [[nodiscard]] std::string role() const;
    [[nodiscard]] std::string subrole() const;
    [[nodiscard]] std::string title() const;
    [[nodiscard]] std::string identifier() const;
    [[nodiscard]] std::string label() const;
    [[nodiscard]] std::optional<std::string> value() const;
    [[nodiscard]] int32_t pid() const;
    [[nodiscard]] std::optional<AXNode> node(std::string_view name) const;
    [[nodiscard]] std::optional<AXNode> parent() const;
    [[nodiscard]] std::optional<AXNode> focused() const;
    [[nodiscard]] std::vector<AXNode> children() const;
    [[nodiscard]] std::vector<AXNode> windows() const;
    [[nodiscard]] std::optional<Rect> frame() const;
    [[nodiscard]] std::vector<std::string> actions() const;
    [[nodiscard]] bool isSettable(std::string_view name) const;
    [[nodiscard]] bool perform(std::string_view action) const;
    [[nodiscard]] bool set(std::string_view name, const AXAttributeValue& value) const;
    [[nodiscard]] std::optional<AXNode> elementAt(Point point) const;

    [[nodiscard]] bool isText() const;
    [[nodiscard]] bool isPressable() const;
    [[nodiscard]] bool isSecure() const;
    [[nodiscard]] std::map<std::string, std::string> summary() const;
    [[nodiscard]] std::string description() const;

    // An application's windows: its window list, then its main, focused and
    // focus-owning windows, then window children, each once.
    [[nodiscard]] std::vector<AXNode> allWindows() const;
    // The platform's hit test, refined to the smallest element under the point
    // when the hit is a container or missing.
    [[nodiscard]] std::optional<AXNode> elementOrDeepest(Point point) const;
    // Depth-first in document order, this element first; tests at most maxNodes.
    [[nodiscard]] std::optional<AXNode> first(int64_t maxNodes,
                                              const std::function<bool(const AXNode&)>& test) const;

    friend bool operator==(const AXNode& a, const AXNode& b);

    static constexpr int64_t deepestSearchBudget = 3000;

  private:
    AccessibleElementPtr m_element;
};

}  // namespace taluvar
