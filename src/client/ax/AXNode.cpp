#include "client/ax/AXNode.h"

#include <charconv>
#include <cmath>

#include "core/text/Unicode.h"

namespace taluvar {

namespace {

constexpr size_t summaryValueCharacters = 200;
constexpr size_t descriptionValueCharacters = 60;

std::string numberText(double v) {
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15) {
        return std::to_string(static_cast<int64_t>(v));
    }
    char buffer[64];
    auto res = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, res.ptr);
}

std::optional<AXNode> wrap(PlatformResult<AccessibleElementPtr> r) {
    if (!r.ok() || !r.value()) return std::nullopt;
    return AXNode(std::move(r).value());
}

}  // namespace

AXNode::AXNode(AccessibleElementPtr element) : m_element(std::move(element)) {}

std::optional<AXNode> AXNode::application(AccessibilityTree& tree, int32_t pid) {
    return wrap(tree.application(pid));
}

std::optional<AXNode> AXNode::systemWide(AccessibilityTree& tree) {
    return wrap(tree.systemWide());
}

const std::set<std::string, std::less<>>& AXNode::textRoles() {
    static const std::set<std::string, std::less<>> roles{"AXTextField", "AXTextArea", "AXSearchField",
                                                          "AXComboBox"};
    return roles;
}

const std::set<std::string, std::less<>>& AXNode::pressRoles() {
    static const std::set<std::string, std::less<>> roles{
        "AXButton",      "AXCheckBox", "AXRadioButton",        "AXMenuItem",    "AXMenuButton",
        "AXPopUpButton", "AXLink",     "AXDisclosureTriangle", "AXMenuBarItem", "AXTab"};
    return roles;
}

const std::set<std::string, std::less<>>& AXNode::containerRoles() {
    static const std::set<std::string, std::less<>> roles{"AXApplication", "AXWindow",     "AXGroup",
                                                          "AXScrollArea",  "AXSplitGroup", "AXLayoutArea"};
    return roles;
}

std::optional<AXAttributeValue> AXNode::attr(std::string_view name) const {
    auto r = m_element->attribute(name);
    if (!r.ok() || std::holds_alternative<std::monostate>(r.value())) return std::nullopt;
    return std::move(r).value();
}

std::optional<std::string> AXNode::string(std::string_view name) const {
    auto v = attr(name);
    if (!v) return std::nullopt;
    if (auto* s = std::get_if<std::string>(&*v)) return *s;
    if (auto* d = std::get_if<double>(&*v)) return numberText(*d);
    // A boolean is a number to the interface: its text is 1 or 0.
    if (auto* b = std::get_if<bool>(&*v)) return std::string(*b ? "1" : "0");
    return std::nullopt;
}

std::string AXNode::role() const {
    return string("AXRole").value_or("");
}
std::string AXNode::subrole() const {
    return string("AXSubrole").value_or("");
}
std::string AXNode::title() const {
    return string("AXTitle").value_or("");
}
std::string AXNode::identifier() const {
    return string("AXIdentifier").value_or("");
}
std::string AXNode::label() const {
    return string("AXDescription").value_or("");
}
std::optional<std::string> AXNode::value() const {
    return string("AXValue");
}
int32_t AXNode::pid() const {
    return m_element->pid();
}

std::optional<AXNode> AXNode::node(std::string_view name) const {
    auto v = attr(name);
    if (!v) return std::nullopt;
    auto* e = std::get_if<AccessibleElementPtr>(&*v);
    if (!e || !*e) return std::nullopt;
    return AXNode(*e);
}

std::optional<AXNode> AXNode::parent() const {
    return node("AXParent");
}
std::optional<AXNode> AXNode::focused() const {
    return node("AXFocusedUIElement");
}

namespace {
std::vector<AXNode> nodeList(const std::optional<AXAttributeValue>& v) {
    std::vector<AXNode> out;
    if (!v) return out;
    auto* list = std::get_if<std::vector<AccessibleElementPtr>>(&*v);
    if (!list) return out;
    out.reserve(list->size());
    for (const auto& e : *list) {
        if (e) out.emplace_back(e);
    }
    return out;
}
}  // namespace

std::vector<AXNode> AXNode::children() const {
    return nodeList(attr("AXChildren"));
}
std::vector<AXNode> AXNode::windows() const {
    return nodeList(attr("AXWindows"));
}

std::optional<Rect> AXNode::frame() const {
    auto pos = attr("AXPosition");
    auto size = attr("AXSize");
    if (!pos || !size) return std::nullopt;
    auto* p = std::get_if<Point>(&*pos);
    auto* s = std::get_if<Size>(&*size);
    if (!p || !s) return std::nullopt;
    return Rect(*p, *s);
}

std::vector<std::string> AXNode::actions() const {
    return m_element->actionNames().valueOr({});
}

bool AXNode::isSettable(std::string_view name) const {
    auto r = m_element->isSettable(name);
    return r.ok() && r.value();
}

bool AXNode::perform(std::string_view action) const {
    return m_element->perform(action).ok();
}

bool AXNode::set(std::string_view name, const AXAttributeValue& value) const {
    return m_element->set(name, value).ok();
}

std::optional<AXNode> AXNode::elementAt(Point point) const {
    return wrap(m_element->elementAt(point));
}

bool AXNode::isText() const {
    return textRoles().count(role()) > 0;
}

bool AXNode::isPressable() const {
    auto r = role();
    if (pressRoles().count(r) > 0) return true;
    if (r == "AXWindow") return false;
    for (const auto& a : actions()) {
        if (a == "AXPress") return true;
    }
    return false;
}

bool AXNode::isSecure() const {
    return role() == "AXSecureTextField" || subrole() == "AXSecureTextField";
}

std::map<std::string, std::string> AXNode::summary() const {
    std::map<std::string, std::string> out;
    out["role"] = role();
    if (auto t = title(); !t.empty()) out["title"] = t;
    if (auto i = identifier(); !i.empty()) out["id"] = i;
    if (auto l = label(); !l.empty()) out["label"] = l;
    if (auto v = value(); v && !v->empty() && !isSecure()) {
        out["value"] = unicode::prefixGraphemes(*v, summaryValueCharacters);
    }
    return out;
}

std::string AXNode::description() const {
    std::string out = role();
    std::string name = title();
    if (name.empty()) name = label();
    if (name.empty()) name = identifier();
    if (!name.empty()) out += " '" + name + "'";
    if (auto v = value(); v && !isSecure()) {
        out += " value='" + unicode::prefixGraphemes(*v, descriptionValueCharacters) + "'";
    }
    return out;
}

std::vector<AXNode> AXNode::allWindows() const {
    std::vector<AXNode> list = windows();
    auto addOnce = [&list](const std::optional<AXNode>& n) {
        if (!n) return;
        for (const auto& have : list) {
            if (have == *n) return;
        }
        list.push_back(*n);
    };
    addOnce(node("AXMainWindow"));
    addOnce(node("AXFocusedWindow"));
    if (auto f = focused()) {
        addOnce(f->node("AXWindow"));
        if (f->role() == "AXWindow") addOnce(f);
    }
    for (const auto& child : children()) {
        if (child.role() == "AXWindow") addOnce(child);
    }
    return list;
}

std::optional<AXNode> AXNode::elementOrDeepest(Point point) const {
    std::optional<AXNode> hit = elementAt(point);
    std::string hitRole;
    if (hit) {
        hitRole = hit->role();
        auto f = hitRole == "AXApplication" ? std::optional<Rect>() : hit->frame();
        if (hitRole != "AXApplication" && !(f && f->contains(point))) hit.reset();
    }
    if (hit && containerRoles().count(hitRole) == 0) return hit;

    std::vector<AXNode> roots;
    if (!hit || hitRole == "AXApplication") {
        roots = allWindows();
    } else {
        roots.push_back(*hit);
    }
    std::vector<AXNode> stack;
    for (const auto& r : roots) {
        auto f = r.frame();
        if (f && f->contains(point)) stack.push_back(r);
    }

    std::optional<AXNode> best;
    double bestArea = 0;
    int64_t examined = 0;
    while (!stack.empty()) {
        if (++examined > deepestSearchBudget) break;
        AXNode n = std::move(stack.back());
        stack.pop_back();
        auto f = n.frame();
        if (!f || !f->contains(point)) continue;
        double area = f->size.width * f->size.height;
        if (!best || area <= bestArea) {
            best = n;
            bestArea = area;
        }
        for (auto& c : n.children()) stack.push_back(std::move(c));
    }
    return best;
}

std::optional<AXNode> AXNode::first(int64_t maxNodes, const std::function<bool(const AXNode&)>& test) const {
    std::vector<AXNode> stack{*this};
    int64_t tested = 0;
    while (!stack.empty()) {
        AXNode n = std::move(stack.back());
        stack.pop_back();
        if (tested >= maxNodes) break;
        ++tested;
        if (test(n)) return n;
        auto kids = n.children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(std::move(*it));
    }
    return std::nullopt;
}

bool operator==(const AXNode& a, const AXNode& b) {
    if (a.m_element == b.m_element) return true;
    if (!a.m_element || !b.m_element) return false;
    return a.m_element->sameAs(*b.m_element);
}

}  // namespace taluvar
