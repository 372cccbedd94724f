#include "client/input/NativeEventPoster.h"

#include <algorithm>
#include <climits>
#include <thread>

#include "client/platform/Platform.h"
#include "core/commands/Keys.h"
#include "core/text/Unicode.h"

namespace taluvar {

namespace {

PointerButton pointerButton(MouseButton b) {
    switch (b) {
        case MouseButton::left:
            return PointerButton::left;
        case MouseButton::right:
            return PointerButton::right;
        case MouseButton::middle:
            return PointerButton::middle;
    }
    return PointerButton::left;
}

// Symmetric, so that the count can be negated and its size taken safely.
int32_t clampLines(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, -INT32_MAX, INT32_MAX));
}

}  // namespace

NativeEventPoster::NativeEventPoster(std::shared_ptr<InputInjector> injector,
                                     std::shared_ptr<WindowList> windows, PointerSource pointer,
                                     std::shared_ptr<KeyboardLayout> layout, Sleeper sleep)
    : m_injector(std::move(injector)),
      m_windows(std::move(windows)),
      m_pointer(std::move(pointer)),
      m_layout(std::move(layout)),
      m_sleep(std::move(sleep)) {
    if (!m_layout) m_layout = std::make_shared<KeyboardLayout>();
    if (!m_sleep) m_sleep = [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); };
}

std::shared_ptr<NativeEventPoster> NativeEventPoster::forPlatform(const Platform& platform,
                                                                  std::shared_ptr<KeyboardLayout> layout,
                                                                  Sleeper sleep) {
    return std::make_shared<NativeEventPoster>(platform.input, platform.windows, pointerOf(platform.displays),
                                               layout ? std::move(layout) : platform.keyboardLayout,
                                               std::move(sleep));
}

void NativeEventPoster::inject(InjectedEvent event, const PostTarget& target, const std::string& what) {
    // Without the right to inject, or with the display gone, nothing can be
    // posted; saying so beats reporting events that never happened.
    if (!canPost()) throw PostError::noPostAccess();
    PlatformStatus status = m_injector->inject(event, target);
    if (status) return;
    if (!m_injector->canInject()) throw PostError::noPostAccess();
    throw PostError::createFailed(what, status.error().message);
}

void NativeEventPoster::flush() {
    if (!m_injector) throw PostError::noPostAccess();
    PlatformStatus status = m_injector->sync();
    if (status) return;
    if (!m_injector->canInject()) throw PostError::noPostAccess();
    throw PostError::rejected(status.error().message);
}

std::optional<int64_t> NativeEventPoster::windowID(WindowList& windows, int32_t pid, Point at) {
    auto list = windows.onScreenWindows();
    if (!list) return std::nullopt;
    std::optional<int64_t> first;
    for (const WindowInfo& w : list.value()) {
        if (w.ownerPid != pid || w.layer.value_or(0) != 0 || !w.number || !w.bounds) continue;
        if (!first) first = w.number;
        const Rect& b = *w.bounds;
        if (at.x >= b.minX() && at.x < b.maxX() && at.y >= b.minY() && at.y < b.maxY()) return w.number;
    }
    return first;
}

void NativeEventPoster::typeText(const std::u16string& run, uint64_t flags, const PostTarget& target) {
    if (run.empty()) return;
    InjectedEvent e;
    e.kind = InjectedEvent::Kind::text;
    e.text = run;
    e.flags = flags;
    inject(e, target, "unicode");
    m_sleep(typingPause);
}

void NativeEventPoster::typeControl(uint16_t code, uint64_t flags, const PostTarget& target) {
    InjectedEvent e;
    e.kind = InjectedEvent::Kind::keyDown;
    e.keyCode = code;
    e.flags = flags;
    inject(e, target, "unicode");
    e.kind = InjectedEvent::Kind::keyUp;
    inject(e, target, "unicode");
    m_sleep(typingPause);
}

void NativeEventPoster::post(const OSEvent& event, const PostTarget& target) {
    using K = OSEvent::Kind;
    const std::string what(rawValue(event.kind));
    auto resolvePoint = [&]() -> Point {
        if (event.x && event.y) return Point{*event.x, *event.y};
        if (auto it = m_lastPoint.find(target); it != m_lastPoint.end()) return it->second;
        if (m_pointer) {
            if (auto p = m_pointer()) return *p;
        }
        return Point{0, 0};
    };
    switch (event.kind) {
        case K::mouseMove:
        case K::mouseDown:
        case K::mouseUp:
        case K::mouseDrag: {
            InjectedEvent e;
            e.kind = event.kind == K::mouseMove   ? InjectedEvent::Kind::mouseMove
                     : event.kind == K::mouseDown ? InjectedEvent::Kind::mouseDown
                     : event.kind == K::mouseUp   ? InjectedEvent::Kind::mouseUp
                                                  : InjectedEvent::Kind::mouseDrag;
            e.point = resolvePoint();
            e.button = pointerButton(event.button);
            e.clickState = event.clickState;
            e.flags = event.flags;
            if (!target.isSystem() && m_windows) e.window = windowID(*m_windows, target.pid, e.point);
            inject(e, target, what);
            m_lastPoint[target] = e.point;
            return;
        }
        case K::keyDown:
        case K::keyUp: {
            if (!event.key) throw PostError::createFailed(what);
            std::optional<uint16_t> code;
            if (auto it = m_downCodes.find(*event.key); it != m_downCodes.end()) {
                code = it->second;
            } else {
                code = m_layout->resolve(*event.key);
            }
            if (!code) throw PostError::createFailed(what);
            InjectedEvent e;
            e.kind = event.kind == K::keyDown ? InjectedEvent::Kind::keyDown : InjectedEvent::Kind::keyUp;
            e.keyCode = *code;
            e.flags = event.flags;
            inject(e, target, what);
            if (event.kind == K::keyDown) {
                m_downCodes[*event.key] = *code;
            } else {
                m_downCodes.erase(*event.key);
            }
            return;
        }
        case K::scroll: {
            InjectedEvent e;
            e.kind = InjectedEvent::Kind::scroll;
            e.point = resolvePoint();
            // Planned lines count positive upwards and leftwards, as wheel deltas
            // do; the injector counts its horizontal lines to the right.
            e.scrollLinesY = clampLines(event.dy);
            e.scrollLinesX = -clampLines(event.dx);
            e.flags = event.flags;
            inject(e, target, what);
            return;
        }
        case K::unicode: {
            std::u16string text = unicode::toUtf16(event.text.value_or(""));
            std::u16string run;
            for (size_t i = 0; i < text.size(); ++i) {
                char16_t u = text[i];
                // CR LF is one character and stays in the run, so it is typed as one line break.
                bool afterCR = i > 0 && text[i - 1] == u'\r';
                if ((u == u'\n' && !afterCR) || u == u'\t') {
                    typeText(run, event.flags, target);
                    run.clear();
                    typeControl(*Keys::code(u == u'\n' ? "return" : "tab"), event.flags, target);
                } else {
                    run.push_back(u);
                }
            }
            typeText(run, event.flags, target);
            return;
        }
        case K::sleep:
            if (event.ms >= 1) m_sleep(std::chrono::milliseconds(event.ms));
            return;
    }
}

}  // namespace taluvar
