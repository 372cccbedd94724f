#include "core/commands/EventPlanner.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "core/commands/Keys.h"
#include "core/text/TextScan.h"
#include "core/text/Unicode.h"

namespace taluvar::EventPlanner {

namespace {

using Kind = OSEvent::Kind;

OSEvent pointer(Kind kind, Point p, MouseButton button, int64_t clickState, uint64_t flags) {
    return OSEvent(kind, p.x, p.y, button, clickState, std::nullopt, flags);
}

OSEvent keyEvent(Kind kind, const std::string& key, uint64_t flags) {
    return OSEvent(kind, std::nullopt, std::nullopt, MouseButton::left, 1, key, flags);
}

OSEvent sleepFor(int64_t ms) {
    return OSEvent(Kind::sleep, std::nullopt, std::nullopt, MouseButton::left, 1, std::nullopt, 0,
                   std::nullopt, 0, 0, ms);
}

const Mapping& need(const std::optional<Mapping>& mapping) {
    if (!mapping) throw PlanError(PlanError::Code::noMapping);
    return *mapping;
}

Point toGlobal(const Mapping& mapping, int64_t x, int64_t y) {
    return mapping.toGlobal(static_cast<double>(x), static_cast<double>(y));
}

// Positive pixels scroll negative lines; any non-zero amount scrolls at least one line.
int64_t lines(int64_t px) {
    if (px == 0) return 0;
    auto n =
        -static_cast<int64_t>(std::round(static_cast<double>(px) / static_cast<double>(scrollPxPerLine)));
    if (n == 0) n = px > 0 ? -1 : 1;
    return n;
}

void planClick(std::vector<OSEvent>& out, Point p, MouseButton button, int64_t count, uint64_t flags) {
    out.push_back(pointer(Kind::mouseMove, p, MouseButton::left, 1, flags));
    for (int64_t i = 1; i <= count; ++i) {
        out.push_back(pointer(Kind::mouseDown, p, button, i, flags));
        out.push_back(pointer(Kind::mouseUp, p, button, i, flags));
    }
}

void planType(std::vector<OSEvent>& out, const std::string& text, uint64_t flags) {
    std::string chunk;
    size_t units = 0;
    auto emit = [&] {
        out.emplace_back(Kind::unicode, std::nullopt, std::nullopt, MouseButton::left, 1, std::nullopt, flags,
                         std::move(chunk));
        chunk.clear();
        units = 0;
    };
    // Chunks end between characters, so a character is never split.
    unicode::forEachGrapheme(text, [&](std::string_view cluster, size_t clusterUnits) {
        if (!chunk.empty() && units + clusterUnits > static_cast<size_t>(typeChunk)) emit();
        chunk += cluster;
        units += clusterUnits;
        return true;
    });
    if (!chunk.empty()) emit();
}

void planPress(std::vector<OSEvent>& out, const std::vector<std::string>& keys, uint64_t heldFlags) {
    std::vector<std::string> mods;
    std::vector<std::string> others;
    for (const std::string& key : keys) (Keys::isModifier(key) ? mods : others).push_back(key);
    uint64_t combo = Keys::flags(mods);
    uint64_t running = heldFlags;
    for (const std::string& mod : mods) {
        running |= Keys::flags(std::span(&mod, 1));
        out.push_back(keyEvent(Kind::keyDown, mod, running));
    }
    for (const std::string& key : others) {
        out.push_back(keyEvent(Kind::keyDown, key, combo | heldFlags));
        out.push_back(keyEvent(Kind::keyUp, key, combo | heldFlags));
    }
    for (auto it = mods.rbegin(); it != mods.rend(); ++it) {
        // A modifier the held state holds stays in the flags.
        running &= ~Keys::flags(std::span(&*it, 1)) | heldFlags;
        out.push_back(keyEvent(Kind::keyUp, *it, running));
    }
}

}  // namespace

std::vector<OSEvent> plan(const Command& command, const std::optional<Mapping>& mapping, HeldState& held) {
    const uint64_t heldFlags = held.flags();
    std::vector<OSEvent> out;
    std::visit(
        [&](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, Command::Move>) {
                Point p = toGlobal(need(mapping), c.x, c.y);
                if (held.button)
                    out.push_back(pointer(Kind::mouseDrag, p, *held.button, 1, heldFlags));
                else
                    out.push_back(pointer(Kind::mouseMove, p, MouseButton::left, 1, heldFlags));
            } else if constexpr (std::is_same_v<T, Command::Click>) {
                planClick(out, toGlobal(need(mapping), c.x, c.y), c.button, c.count, heldFlags);
            } else if constexpr (std::is_same_v<T, Command::Double>) {
                planClick(out, toGlobal(need(mapping), c.x, c.y), MouseButton::left, 2, heldFlags);
            } else if constexpr (std::is_same_v<T, Command::Drag>) {
                const Mapping& m = need(mapping);
                Point a = toGlobal(m, c.x1, c.y1);
                Point b = toGlobal(m, c.x2, c.y2);
                out.reserve(20);
                out.push_back(pointer(Kind::mouseMove, a, MouseButton::left, 1, heldFlags));
                out.push_back(pointer(Kind::mouseDown, a, MouseButton::left, 1, heldFlags));
                out.push_back(sleepFor(50));
                for (int i = 1; i <= 8; ++i) {
                    Point step{a.x + (b.x - a.x) * i / 8, a.y + (b.y - a.y) * i / 8};
                    out.push_back(pointer(Kind::mouseDrag, step, MouseButton::left, 1, heldFlags));
                    out.push_back(sleepFor(12));
                }
                out.push_back(pointer(Kind::mouseUp, b, MouseButton::left, 1, heldFlags));
            } else if constexpr (std::is_same_v<T, Command::Scroll>) {
                Point p = toGlobal(need(mapping), c.x, c.y);
                out.push_back(pointer(Kind::mouseMove, p, MouseButton::left, 1, heldFlags));
                out.emplace_back(Kind::scroll, p.x, p.y, MouseButton::left, 1, std::nullopt, heldFlags,
                                 std::nullopt, lines(c.dx), lines(c.dy));
            } else if constexpr (std::is_same_v<T, Command::Type>) {
                planType(out, c.text, heldFlags);
            } else if constexpr (std::is_same_v<T, Command::Press>) {
                planPress(out, c.keys, heldFlags);
            } else if constexpr (std::is_same_v<T, Command::Hold>) {
                if (std::find(held.keys.begin(), held.keys.end(), c.key) != held.keys.end()) return;
                held.keys.push_back(c.key);
                out.push_back(keyEvent(Kind::keyDown, c.key, held.flags()));
            } else if constexpr (std::is_same_v<T, Command::Release>) {
                if (c.key == "all") {
                    out = releaseAll(held);
                    return;
                }
                auto it = std::find(held.keys.begin(), held.keys.end(), c.key);
                if (it == held.keys.end()) return;
                held.keys.erase(it);
                out.push_back(keyEvent(Kind::keyUp, c.key, held.flags()));
            } else if constexpr (std::is_same_v<T, Command::HoldMouse>) {
                if (held.button) return;
                held.button = c.button;
                out.emplace_back(Kind::mouseDown, std::nullopt, std::nullopt, c.button, 1, std::nullopt,
                                 heldFlags);
            } else if constexpr (std::is_same_v<T, Command::ReleaseMouse>) {
                if (!held.button) return;
                MouseButton button = *held.button;
                held.button.reset();
                out.emplace_back(Kind::mouseUp, std::nullopt, std::nullopt, button, 1, std::nullopt,
                                 heldFlags);
            } else if constexpr (std::is_same_v<T, Command::Wait>) {
                out.push_back(sleepFor(c.ms));
            }
            // inspect, say, done, note, task, open and quit are carried out by other means.
        },
        command.value);
    return out;
}

std::vector<OSEvent> releaseAll(HeldState& held) {
    std::vector<OSEvent> out;
    if (held.button) {
        out.emplace_back(Kind::mouseUp, std::nullopt, std::nullopt, *held.button, 1, std::nullopt, 0);
        held.button.reset();
    }
    while (!held.keys.empty()) {
        std::string key = std::move(held.keys.back());
        held.keys.pop_back();
        out.push_back(keyEvent(Kind::keyUp, key, held.flags()));
    }
    return out;
}

}  // namespace taluvar::EventPlanner
