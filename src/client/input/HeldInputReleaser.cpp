#include "client/input/HeldInputReleaser.h"

namespace taluvar {

HeldInputReleaser::HeldInputReleaser(std::shared_ptr<InputInjector> injector,
                                     std::shared_ptr<KeyboardLayout> layout, PointerSource pointer)
    : m_injector(std::move(injector)), m_layout(std::move(layout)), m_pointer(std::move(pointer)) {
    if (!m_layout) m_layout = std::make_shared<KeyboardLayout>();
}

HeldInput HeldInputReleaser::release(const HeldInput& held) const {
    HeldInput released;
    if (!m_injector) return released;
    if (held.button) {
        InjectedEvent up;
        up.kind = InjectedEvent::Kind::mouseUp;
        up.button = held.button->button == MouseButton::right    ? PointerButton::right
                    : held.button->button == MouseButton::middle ? PointerButton::middle
                                                                 : PointerButton::left;
        std::optional<Point> at = held.button->point;
        if (!at && m_pointer) at = m_pointer();
        up.point = at.value_or(Point{0, 0});
        if (m_injector->inject(up, held.button->target)) released.button = held.button;
    }
    for (auto it = held.keys.rbegin(); it != held.keys.rend(); ++it) {
        auto code = m_layout->resolve(it->name);
        if (!code) continue;
        InjectedEvent up;
        up.kind = InjectedEvent::Kind::keyUp;
        up.keyCode = *code;
        if (m_injector->inject(up, it->target)) released.keys.insert(released.keys.begin(), *it);
    }
    // Only what the system has taken counts as let go of.
    if (!released.empty() && !m_injector->sync()) return {};
    return released;
}

}  // namespace taluvar
