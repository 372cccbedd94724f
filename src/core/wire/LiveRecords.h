#pragma once

#include <optional>
#include <string>

#include "core/wire/Codec.h"

namespace taluvar {

// Records of the hands-free live voice conversation.

struct LiveStart {
    std::optional<std::string> provider;
    static constexpr auto jsonFields() { return std::tuple{codec::field("provider", &LiveStart::provider)}; }
    friend bool operator==(const LiveStart&, const LiveStart&) = default;
};

struct LiveState {
    bool on = false;
    std::optional<std::string> provider;
    std::optional<double> fps;
    std::optional<std::string> error;
    static constexpr auto jsonFields() {
        return std::tuple{codec::field("on", &LiveState::on), codec::field("provider", &LiveState::provider),
                          codec::field("fps", &LiveState::fps), codec::field("error", &LiveState::error)};
    }
    friend bool operator==(const LiveState&, const LiveState&) = default;
};

struct LiveTranscript {
    std::string role;  // "user" for the user; anything else is the agent
    std::string text;
    std::optional<bool> final;
    [[nodiscard]] bool isUser() const { return role == "user"; }
    static constexpr auto jsonFields() {
        return std::tuple{codec::field("role", &LiveTranscript::role),
                          codec::field("text", &LiveTranscript::text),
                          codec::field("final", &LiveTranscript::final)};
    }
    friend bool operator==(const LiveTranscript&, const LiveTranscript&) = default;
};

struct LiveActivity {
    std::string who;
    bool active = false;
    std::optional<bool> interrupted;
    [[nodiscard]] bool wasInterrupted() const { return interrupted.value_or(false); }
    static constexpr auto jsonFields() {
        return std::tuple{codec::field("who", &LiveActivity::who),
                          codec::field("active", &LiveActivity::active),
                          codec::field("interrupted", &LiveActivity::interrupted)};
    }
    friend bool operator==(const LiveActivity&, const LiveActivity&) = default;
};

}  // namespace taluvar
