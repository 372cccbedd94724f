#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/wire/Codec.h"
#include "core/wire/InputMode.h"

namespace taluvar {

// One display as the brain is told about it.
struct DisplayInfo {
    uint32_t id = 0;
    double width_pt = 0;
    double height_pt = 0;
    double scale = 1;
    std::vector<double> origin;  // [left, top] in global points

    DisplayInfo() = default;
    DisplayInfo(uint32_t displayID, double width, double height, double pixelScale, double x, double y)
        : id(displayID), width_pt(width), height_pt(height), scale(pixelScale), origin{x, y} {}

    static constexpr auto jsonFields() {
        return std::tuple{
            codec::field("id", &DisplayInfo::id), codec::field("width_pt", &DisplayInfo::width_pt),
            codec::field("height_pt", &DisplayInfo::height_pt), codec::field("scale", &DisplayInfo::scale),
            codec::field("origin", &DisplayInfo::origin)};
    }
    friend bool operator==(const DisplayInfo&, const DisplayInfo&) = default;
};

// The client's opening message.
struct SessionCreate {
    std::string client;
    std::vector<DisplayInfo> displays;
    std::vector<std::string> modes;
    std::string mode;
    std::string input_backend;
    std::optional<std::string> target_app;
    std::optional<std::vector<std::string>> capabilities;

    SessionCreate() = default;
    // Dry run is always offered; the only other mode offered is the chosen one.
    SessionCreate(std::string clientName, std::vector<DisplayInfo> displayList, InputMode inputMode,
                  std::string inputBackend, std::optional<std::string> targetApp = std::nullopt,
                  std::optional<std::vector<std::string>> capabilityList = std::nullopt);

    static constexpr auto jsonFields() {
        return std::tuple{codec::field("client", &SessionCreate::client),
                          codec::field("displays", &SessionCreate::displays),
                          codec::field("modes", &SessionCreate::modes),
                          codec::field("mode", &SessionCreate::mode),
                          codec::field("input_backend", &SessionCreate::input_backend),
                          codec::field("target_app", &SessionCreate::target_app),
                          codec::field("capabilities", &SessionCreate::capabilities)};
    }
    friend bool operator==(const SessionCreate&, const SessionCreate&) = default;
};

// The brain's answer to the opening message.
struct SessionCreated {
    std::string session;
    std::optional<std::string> brain;
    std::optional<std::string> provider;
    std::optional<std::string> decider;

    static constexpr auto jsonFields() {
        return std::tuple{codec::field("session", &SessionCreated::session),
                          codec::field("brain", &SessionCreated::brain),
                          codec::field("provider", &SessionCreated::provider),
                          codec::field("decider", &SessionCreated::decider)};
    }
    friend bool operator==(const SessionCreated&, const SessionCreated&) = default;
};

}  // namespace taluvar
