#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/wire/Codec.h"
#include "core/wire/Geometry.h"
#include "core/wire/JSONValue.h"

namespace taluvar {

// The brain's status label texts.
enum class AgentLabel { listening, thinking, working, paused, waiting, idle };

constexpr std::array<std::pair<AgentLabel, std::string_view>, 6> enumStrings(AgentLabel) {
    return {{{AgentLabel::listening, "Listening"},
             {AgentLabel::thinking, "Thinking"},
             {AgentLabel::working, "Working"},
             {AgentLabel::paused, "Paused"},
             {AgentLabel::waiting, "Waiting for you"},
             {AgentLabel::idle, "Idle"}}};
}

inline constexpr std::array<AgentLabel, 6> allAgentLabels = {AgentLabel::listening, AgentLabel::thinking,
                                                             AgentLabel::working,   AgentLabel::paused,
                                                             AgentLabel::waiting,   AgentLabel::idle};

[[nodiscard]] constexpr std::string_view rawValue(AgentLabel label) {
    return codec::toString(label);
}
// Exact, case-sensitive match of a label text.
[[nodiscard]] constexpr std::optional<AgentLabel> agentLabelFromRaw(std::string_view raw) {
    return codec::fromString<AgentLabel>(raw);
}

// Payload of "computer.label.updated".
struct LabelUpdated {
    std::string label;
    std::optional<std::string> detail;

    // The label as a known case; an unknown text counts as working.
    [[nodiscard]] AgentLabel known() const { return agentLabelFromRaw(label).value_or(AgentLabel::working); }

    static constexpr auto jsonFields() {
        return std::tuple{codec::field("label", &LabelUpdated::label),
                          codec::field("detail", &LabelUpdated::detail)};
    }
    friend bool operator==(const LabelUpdated&, const LabelUpdated&) = default;
};

// Payload of "say".
struct SayEvent {
    std::string text;

    static constexpr auto jsonFields() { return std::tuple{codec::field("text", &SayEvent::text)}; }
    friend bool operator==(const SayEvent&, const SayEvent&) = default;
};

// Payload of "ink.draw": a mark drawn over the screen for a while.
struct InkDraw {
    static constexpr double defaultLifetimeSeconds = 1.2;

    std::string shape;
    JSONValue params;  // any JSON, null included
    std::optional<std::string> color;
    std::optional<int64_t> ttl_ms;

    // The mark's rectangle in screenshot pixels, from "x", "y", "w", "h" and "r"
    // of the params (numbers or numeric strings).
    [[nodiscard]] Rect pixelRect() const;
    [[nodiscard]] double lifetimeSeconds() const {
        return ttl_ms ? static_cast<double>(*ttl_ms) / 1000.0 : defaultLifetimeSeconds;
    }
    [[nodiscard]] std::optional<std::string> caption() const;

    static constexpr auto jsonFields() {
        return std::tuple{codec::field("shape", &InkDraw::shape), codec::field("params", &InkDraw::params),
                          codec::field("color", &InkDraw::color), codec::field("ttl_ms", &InkDraw::ttl_ms)};
    }
    friend bool operator==(const InkDraw&, const InkDraw&) = default;
};

// Payload of "task.updated". Read leniently: the brain's task ids may be numbers,
// titles may be missing and notes may come as one string.
struct TaskUpdated {
    std::string task_id;
    std::string state;  // "done" and "stopped" end a task
    std::string title;
    std::optional<std::vector<std::string>> notes;

    [[nodiscard]] JSONValue toJSON() const;
    // Throws JSONError when the payload is not an object, the id is neither a
    // string nor an integer, or the state is not a string.
    [[nodiscard]] static TaskUpdated fromJSON(const JSONValue& json);

    friend bool operator==(const TaskUpdated&, const TaskUpdated&) = default;
};

// Payload of "clock.report": the phases of one command, in milliseconds.
struct ClockReport {
    std::string cmd_id;
    std::optional<double> obs;
    std::optional<double> net;
    std::optional<double> inf;
    std::optional<double> line;
    std::optional<double> disp;
    std::optional<double> app;
    std::optional<double> fb;

    static constexpr auto jsonFields() {
        return std::tuple{
            codec::field("cmd_id", &ClockReport::cmd_id), codec::field("obs", &ClockReport::obs),
            codec::field("net", &ClockReport::net),       codec::field("inf", &ClockReport::inf),
            codec::field("line", &ClockReport::line),     codec::field("disp", &ClockReport::disp),
            codec::field("app", &ClockReport::app),       codec::field("fb", &ClockReport::fb)};
    }
    friend bool operator==(const ClockReport&, const ClockReport&) = default;
};

// Payload of "error".
struct ErrorEvent {
    // Characters of the message the overlay shows.
    static constexpr size_t shownMessageLength = 40;

    std::string code;
    std::string message;

    [[nodiscard]] std::string shownMessage() const;

    static constexpr auto jsonFields() {
        return std::tuple{codec::field("code", &ErrorEvent::code),
                          codec::field("message", &ErrorEvent::message)};
    }
    friend bool operator==(const ErrorEvent&, const ErrorEvent&) = default;
};

}  // namespace taluvar
