#include "backends/sim/SimAccessibleElement.h"

namespace taluvar::sim {

std::shared_ptr<SimAccessibleElement> SimAccessibleElement::make(int32_t pid, std::string role) {
    return std::shared_ptr<SimAccessibleElement>(new SimAccessibleElement(pid, std::move(role)));
}

SimAccessibleElement::SimAccessibleElement(int32_t pid, std::string role) : m_pid(pid) {
    m_attrs["AXRole"] = std::move(role);
}

SimAccessibleElement& SimAccessibleElement::setAttr(const std::string& name, AXAttributeValue value) {
    std::lock_guard lock(m_mutex);
    m_attrs[name] = std::move(value);
    return *this;
}

SimAccessibleElement& SimAccessibleElement::removeAttr(const std::string& name) {
    std::lock_guard lock(m_mutex);
    m_attrs.erase(name);
    return *this;
}

SimAccessibleElement& SimAccessibleElement::setFrame(Rect frame) {
    std::lock_guard lock(m_mutex);
    m_attrs["AXPosition"] = frame.origin;
    m_attrs["AXSize"] = frame.size;
    return *this;
}

SimAccessibleElement& SimAccessibleElement::addChild(const std::shared_ptr<SimAccessibleElement>& child) {
    {
        std::lock_guard lock(m_mutex);
        auto it = m_attrs.find("AXChildren");
        std::vector<AccessibleElementPtr> children;
        if (it != m_attrs.end()) {
            if (auto* list = std::get_if<std::vector<AccessibleElementPtr>>(&it->second)) children = *list;
        }
        children.push_back(child);
        m_attrs["AXChildren"] = children;
    }
    std::lock_guard lock(child->m_mutex);
    child->m_parent = weak_from_this();
    return *this;
}

SimAccessibleElement& SimAccessibleElement::setActions(std::vector<std::string> actions,
                                                       bool performSucceeds) {
    std::lock_guard lock(m_mutex);
    m_actions = std::move(actions);
    m_performSucceeds = performSucceeds;
    return *this;
}

SimAccessibleElement& SimAccessibleElement::setSettable(const std::string& name, SetBehaviour behaviour) {
    std::lock_guard lock(m_mutex);
    m_settable[name] = behaviour;
    return *this;
}

SimAccessibleElement& SimAccessibleElement::setHitTest(std::optional<AccessibleElementPtr> hit) {
    std::lock_guard lock(m_mutex);
    if (hit) {
        m_hit = std::weak_ptr<AccessibleElement>(*hit);
    } else {
        m_hit.reset();
    }
    return *this;
}

SimAccessibleElement& SimAccessibleElement::setAlive(bool alive) {
    std::lock_guard lock(m_mutex);
    m_alive = alive;
    return *this;
}

std::vector<std::string> SimAccessibleElement::performed() const {
    std::lock_guard lock(m_mutex);
    return m_performed;
}

std::vector<std::string> SimAccessibleElement::setCalls() const {
    std::lock_guard lock(m_mutex);
    return m_setCalls;
}

std::optional<PlatformError> SimAccessibleElement::goneError() const {
    if (m_alive) return std::nullopt;
    return PlatformError{"the element's application is no longer running"};
}

PlatformResult<AXAttributeValue> SimAccessibleElement::attribute(std::string_view name) {
    std::lock_guard lock(m_mutex);
    if (auto e = goneError()) return *e;
    if (name == "AXParent" && m_attrs.find(name) == m_attrs.end()) {
        if (auto parent = m_parent.lock()) return AXAttributeValue(AccessibleElementPtr(parent));
    }
    auto it = m_attrs.find(name);
    if (it == m_attrs.end()) return PlatformError{"no attribute " + std::string(name)};
    return it->second;
}

PlatformResult<std::vector<std::string>> SimAccessibleElement::actionNames() {
    std::lock_guard lock(m_mutex);
    if (auto e = goneError()) return *e;
    return m_actions;
}

PlatformResult<bool> SimAccessibleElement::isSettable(std::string_view name) {
    std::lock_guard lock(m_mutex);
    if (auto e = goneError()) return *e;
    return m_settable.count(name) > 0;
}

PlatformStatus SimAccessibleElement::perform(std::string_view action) {
    std::lock_guard lock(m_mutex);
    if (auto e = goneError()) return *e;
    m_performed.emplace_back(action);
    bool known = false;
    for (const auto& a : m_actions) known = known || a == action;
    if (!known || !m_performSucceeds) return PlatformError{"action " + std::string(action) + " failed"};
    return {};
}

PlatformStatus SimAccessibleElement::set(std::string_view name, const AXAttributeValue& value) {
    std::lock_guard lock(m_mutex);
    if (auto e = goneError()) return *e;
    m_setCalls.emplace_back(name);
    auto it = m_settable.find(name);
    if (it == m_settable.end() || it->second == SetBehaviour::fail) {
        return PlatformError{"attribute " + std::string(name) + " cannot be set"};
    }
    if (it->second == SetBehaviour::store) {
        // Setting the selected text inserts it into the value, as a text field would.
        if (name == "AXSelectedText" && std::holds_alternative<std::string>(value)) {
            std::string old;
            if (auto v = m_attrs.find("AXValue"); v != m_attrs.end()) {
                if (auto* s = std::get_if<std::string>(&v->second)) old = *s;
            }
            m_attrs["AXValue"] = old + std::get<std::string>(value);
        } else {
            m_attrs[std::string(name)] = value;
        }
    }
    return {};
}

PlatformResult<AccessibleElementPtr> SimAccessibleElement::elementAt(Point) {
    std::lock_guard lock(m_mutex);
    if (auto e = goneError()) return *e;
    AccessibleElementPtr hit = m_hit ? m_hit->lock() : nullptr;
    if (!hit) return PlatformError{"no element at that point"};
    return hit;
}

int32_t SimAccessibleElement::pid() {
    std::lock_guard lock(m_mutex);
    return m_alive ? m_pid : 0;
}

}  // namespace taluvar::sim
