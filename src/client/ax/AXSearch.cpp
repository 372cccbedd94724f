#include "client/ax/AXSearch.h"

#include <algorithm>

#include "client/ax/AXNode.h"
#include "client/capture/CaptureWindows.h"
#include "core/safety/CaptureSource.h"

namespace taluvar {

namespace {

std::optional<std::string> nonEmpty(std::optional<std::string> s) {
    if (s && s->empty()) return std::nullopt;
    return s;
}

// One row for an element worth naming, or none when it has no usable
// rectangle inside the capture or nothing to call it by.
std::optional<AXElementInfo> row(const AXNode& node, const std::string& role, const Mapping& m) {
    auto f = node.frame();
    if (!f || !(f->size.width > 1) || !(f->size.height > 1)) return std::nullopt;
    auto topLeft = m.toShot(f->origin.x, f->origin.y);
    if (!topLeft) return std::nullopt;
    const auto& area = m.display;
    double x1 = std::min(f->origin.x + f->size.width, area.x + area.widthPt - 0.5);
    double y1 = std::min(f->origin.y + f->size.height, area.y + area.heightPt - 0.5);
    auto bottomRight = m.toShot(x1, y1);
    if (!bottomRight) return std::nullopt;

    auto title = nonEmpty(node.string("AXTitle"));
    auto label = nonEmpty(node.string("AXDescription"));
    auto id = nonEmpty(node.string("AXIdentifier"));
    auto placeholder = nonEmpty(node.string("AXPlaceholderValue"));
    auto value = nonEmpty(node.string("AXValue"));
    if (!title && !label && !id && !placeholder && !value) return std::nullopt;
    // The record cuts the value to its first 120 characters.
    return AXElementInfo(role, title, label, placeholder, id, value, topLeft->x, topLeft->y,
                         std::max<int64_t>(1, bottomRight->x - topLeft->x),
                         std::max<int64_t>(1, bottomRight->y - topLeft->y));
}

}  // namespace

const std::set<std::string, std::less<>>& AXSearch::roles() {
    static const std::set<std::string, std::less<>> set = [] {
        std::set<std::string, std::less<>> s(AXNode::textRoles().begin(), AXNode::textRoles().end());
        s.insert(AXNode::pressRoles().begin(), AXNode::pressRoles().end());
        for (const char* r :
             {"AXStaticText", "AXCell", "AXRow", "AXImage", "AXLink", "AXDisclosureTriangle"}) {
            s.insert(r);
        }
        return s;
    }();
    return set;
}

bool AXSearch::isSecure(std::string_view role, std::string_view subrole) {
    return role == "AXSecureTextField" || subrole == "AXSecureTextField";
}

std::optional<RunningApp> AXSearch::app(const std::optional<std::string>& target,
                                        const std::optional<ProcessIdentity>& bound) {
    if (!target) return m_apps.bestExternalApp();
    if (!bound) return CaptureWindows::targetProcess(*target, m_workspace, m_apps);
    // The bound process must still be the one bound, not a later one with its id.
    if (!ProcessIdentity::stillBound(*bound, ProcessIdentity::of(bound->pid, m_processes)))
        return std::nullopt;
    return m_workspace.runningApp(bound->pid);
}

std::pair<std::optional<std::string>, std::vector<AXElementInfo>> AXSearch::elements(
    const std::optional<RunningApp>& app, const std::optional<Mapping>& mapping, int64_t limit,
    int64_t maxNodes) {
    std::vector<AXElementInfo> rows;
    if (!app || !mapping) return {std::nullopt, rows};
    if (auto root = AXNode::application(m_tree, app->pid)) {
        std::vector<AXNode> stack = root->allWindows();
        int64_t taken = 0;
        while (!stack.empty()) {
            AXNode node = std::move(stack.back());
            stack.pop_back();
            if (++taken > maxNodes) break;
            if (static_cast<int64_t>(rows.size()) >= limit) break;
            std::string role = node.role();
            if (isSecure(role, node.subrole())) continue;
            if (roles().count(role) > 0) {
                if (auto r = row(node, role, *mapping)) rows.push_back(std::move(*r));
            }
            // Text inputs are read as a whole, never descended.
            if (AXNode::textRoles().count(role) > 0) continue;
            auto kids = node.children();
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(std::move(*it));
        }
    }
    return {app->localizedName, rows};
}

std::vector<std::array<int64_t, 4>> AXSearch::windowRects(const std::optional<RunningApp>& app,
                                                          const std::optional<Mapping>& mapping) {
    if (!app || !mapping) return {};
    return CaptureSource::maskRects(CaptureWindows::windowBounds(app->pid, m_windows), *mapping);
}

}  // namespace taluvar
