#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/wire/Codec.h"

namespace taluvar {

// Payload of "confirm.request": the brain asks the user to approve one action.
struct ConfirmRequest {
    std::string confirm_id;
    std::optional<std::string> cmd_id;
    std::string summary;
    double countdown_s = 0;

    static constexpr auto jsonFields() {
        return std::tuple{codec::field("confirm_id", &ConfirmRequest::confirm_id),
                          codec::field("cmd_id", &ConfirmRequest::cmd_id),
                          codec::field("summary", &ConfirmRequest::summary),
                          codec::field("countdown_s", &ConfirmRequest::countdown_s)};
    }
    friend bool operator==(const ConfirmRequest&, const ConfirmRequest&) = default;
};

// Payload of "confirm.reply": the user's answer.
struct ConfirmReply {
    std::string confirm_id;
    bool approved = false;

    static constexpr auto jsonFields() {
        return std::tuple{codec::field("confirm_id", &ConfirmReply::confirm_id),
                          codec::field("approved", &ConfirmReply::approved)};
    }
    friend bool operator==(const ConfirmReply&, const ConfirmReply&) = default;
};

// Payload of "computer.safety.started" and "computer.safety.finished".
struct SafetyEvent {
    // Characters of the reason the overlay shows for a block.
    static constexpr size_t shownReasonLength = 40;

    std::string cmd_id;
    std::optional<double> risk;
    std::optional<std::string> outcome;  // only exactly "block" is acted on
    std::optional<std::string> reason;

    [[nodiscard]] bool isBlock() const { return outcome == "block"; }
    // What the overlay shows for a block: the start of the reason, or a default.
    [[nodiscard]] std::string blockMessage() const;

    static constexpr auto jsonFields() {
        return std::tuple{
            codec::field("cmd_id", &SafetyEvent::cmd_id), codec::field("risk", &SafetyEvent::risk),
            codec::field("outcome", &SafetyEvent::outcome), codec::field("reason", &SafetyEvent::reason)};
    }
    friend bool operator==(const SafetyEvent&, const SafetyEvent&) = default;
};

}  // namespace taluvar
