#include "core/commands/OSEvent.h"

#include <charconv>
#include <utility>

#include "core/commands/Keys.h"
#include "core/text/TextScan.h"
#include "core/text/Unicode.h"

namespace taluvar {

namespace {

// Formatting goes through to_chars so that the process locale never changes the text.
void appendFixed1(std::string& out, double value) {
    char buf[400];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 1);
    if (ec == std::errc()) out.append(buf, end);
}

void appendDecimal(std::string& out, int64_t value) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, end);
}

void appendHex(std::string& out, uint64_t value, size_t minDigits) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, 16);
    for (auto digits = static_cast<size_t>(end - buf); digits < minDigits; ++digits) out += '0';
    out.append(buf, end);
}

void appendPosition(std::string& out, const OSEvent& e) {
    if (!e.x || !e.y) {
        out += "cursor";
        return;
    }
    appendFixed1(out, *e.x);
    out += ',';
    appendFixed1(out, *e.y);
}

void appendFlags(std::string& out, uint64_t flags) {
    if (flags == 0) return;
    out += " flags=0x";
    appendHex(out, flags, 1);
}

constexpr std::pair<OSEvent::Kind, std::string_view> kKinds[] = {
    {OSEvent::Kind::mouseMove, "mouse_move"}, {OSEvent::Kind::mouseDown, "mouse_down"},
    {OSEvent::Kind::mouseUp, "mouse_up"},     {OSEvent::Kind::mouseDrag, "mouse_drag"},
    {OSEvent::Kind::keyDown, "key_down"},     {OSEvent::Kind::keyUp, "key_up"},
    {OSEvent::Kind::scroll, "scroll"},        {OSEvent::Kind::unicode, "unicode"},
    {OSEvent::Kind::sleep, "sleep"},
};

}  // namespace

std::string_view rawValue(OSEvent::Kind kind) {
    for (const auto& [k, raw] : kKinds)
        if (k == kind) return raw;
    return "";
}

std::optional<OSEvent::Kind> osEventKind(std::string_view raw) {
    for (const auto& [k, name] : kKinds)
        if (name == raw) return k;
    return std::nullopt;
}

OSEvent::OSEvent(Kind kind_, std::optional<double> x_, std::optional<double> y_, MouseButton button_,
                 int64_t clickState_, std::optional<std::string> key_, uint64_t flags_,
                 std::optional<std::string> text_, int64_t dx_, int64_t dy_, int64_t ms_)
    : kind(kind_),
      x(x_),
      y(y_),
      button(button_),
      clickState(clickState_),
      keyCode(key_ ? Keys::code(*key_) : std::nullopt),
      key(std::move(key_)),
      flags(flags_),
      text(std::move(text_)),
      dx(dx_),
      dy(dy_),
      ms(ms_) {}

std::string OSEvent::describe() const {
    std::string out(rawValue(kind));
    switch (kind) {
        case Kind::mouseMove:
            out += '(';
            appendPosition(out, *this);
            out += ')';
            appendFlags(out, flags);
            break;
        case Kind::mouseDown:
        case Kind::mouseUp:
        case Kind::mouseDrag:
            out += '(';
            appendPosition(out, *this);
            out += ") ";
            out += rawValue(button);
            if (kind != Kind::mouseDrag && clickState >= 2) {
                out += " n=";
                appendDecimal(out, clickState);
            }
            appendFlags(out, flags);
            break;
        case Kind::keyDown:
        case Kind::keyUp:
            out += '(';
            out += key ? *key : "?";
            out += "=0x";
            appendHex(out, keyCode.value_or(0), 2);
            out += ')';
            appendFlags(out, flags);
            break;
        case Kind::scroll:
            out += '(';
            appendFixed1(out, x.value_or(0));
            out += ',';
            appendFixed1(out, y.value_or(0));
            out += " dx=";
            appendDecimal(out, dx);
            out += " dy=";
            appendDecimal(out, dy);
            out += ')';
            break;
        case Kind::unicode: {
            out += "(\"";
            std::string_view body = text ? std::string_view(*text) : std::string_view();
            size_t taken = 0;
            size_t end = 0;
            bool more = false;
            unicode::forEachGrapheme(body, [&](std::string_view cluster, size_t) {
                if (taken == 40) {
                    more = true;
                    return false;
                }
                ++taken;
                end = static_cast<size_t>(cluster.data() - body.data()) + cluster.size();
                return true;
            });
            out += body.substr(0, end);
            if (more) out += "...";
            out += "\")";
            break;
        }
        case Kind::sleep:
            out += '(';
            appendDecimal(out, ms);
            out += "ms)";
            break;
    }
    return out;
}

}  // namespace taluvar
