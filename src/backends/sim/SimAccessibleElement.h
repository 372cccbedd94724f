#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/platform/AccessibleElement.h"

namespace taluvar::sim {

// A scripted accessibility element. Tests build trees of them and decide how
// each one answers: attributes, actions, which attributes are settable and
// what setting does, and what the hit test gives.
class SimAccessibleElement final : public AccessibleElement,
                                   public std::enable_shared_from_this<SimAccessibleElement> {
  public:
    // What set() does to an attribute.
    enum class SetBehaviour { store, succeedWithoutChange, fail };

    [[nodiscard]] static std::shared_ptr<SimAccessibleElement> make(int32_t pid, std::string role);

    // Scripting.
    SimAccessibleElement& setAttr(const std::string& name, AXAttributeValue value);
    SimAccessibleElement& removeAttr(const std::string& name);
    SimAccessibleElement& setFrame(Rect frame);
    SimAccessibleElement& addChild(const std::shared_ptr<SimAccessibleElement>& child);
    SimAccessibleElement& setActions(std::vector<std::string> actions, bool performSucceeds = true);
    SimAccessibleElement& setSettable(const std::string& name, SetBehaviour behaviour);
    SimAccessibleElement& setHitTest(std::optional<AccessibleElementPtr> hit);
    // An element whose application has gone away fails every call.
    SimAccessibleElement& setAlive(bool alive);

    // What was asked of it.
    [[nodiscard]] std::vector<std::string> performed() const;
    [[nodiscard]] std::vector<std::string> setCalls() const;

    // AccessibleElement
    PlatformResult<AXAttributeValue> attribute(std::string_view name) override;
    PlatformResult<std::vector<std::string>> actionNames() override;
    PlatformResult<bool> isSettable(std::string_view name) override;
    PlatformStatus perform(std::string_view action) override;
    PlatformStatus set(std::string_view name, const AXAttributeValue& value) override;
    PlatformResult<AccessibleElementPtr> elementAt(Point point) override;
    int32_t pid() override;
    [[nodiscard]] bool sameAs(const AccessibleElement& other) const override { return &other == this; }

  private:
    SimAccessibleElement(int32_t pid, std::string role);
    [[nodiscard]] std::optional<PlatformError> goneError() const;

    mutable std::mutex m_mutex;
    int32_t m_pid;
    bool m_alive = true;
    std::map<std::string, AXAttributeValue, std::less<>> m_attrs;
    std::weak_ptr<SimAccessibleElement> m_parent;  // weak: parents own their children
    std::vector<std::string> m_actions;
    bool m_performSucceeds = true;
    std::map<std::string, SetBehaviour, std::less<>> m_settable;
    // Weak: a hit result lives in the scripted tree, and may be the element itself.
    std::optional<std::weak_ptr<AccessibleElement>> m_hit;
    std::vector<std::string> m_performed;
    std::vector<std::string> m_setCalls;
};

}  // namespace taluvar::sim
