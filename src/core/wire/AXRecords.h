#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/wire/Codec.h"

namespace taluvar {

// The brain's request for the accessibility elements of an application.
struct AXQuery {
    std::string query_id;
    std::optional<std::string> app;  // a name or a decimal process id
    static constexpr auto jsonFields() {
        return std::tuple{codec::field("query_id", &AXQuery::query_id), codec::field("app", &AXQuery::app)};
    }
    friend bool operator==(const AXQuery&, const AXQuery&) = default;
};

// One element found, its rectangle in screenshot pixels.
struct AXElementInfo {
    static constexpr size_t maxValueCharacters = 120;

    std::string role;
    std::optional<std::string> title;
    std::optional<std::string> label;
    std::optional<std::string> placeholder;
    std::optional<std::string> id;
    std::optional<std::string> value;
    int64_t x = 0;
    int64_t y = 0;
    int64_t w = 1;
    int64_t h = 1;

    AXElementInfo() = default;
    // Empty texts become absent; the value is cut to its first 120 characters.
    AXElementInfo(std::string role, std::optional<std::string> title, std::optional<std::string> label,
                  std::optional<std::string> placeholder, std::optional<std::string> id,
                  std::optional<std::string> value, int64_t x, int64_t y, int64_t w, int64_t h);

    static constexpr auto jsonFields() {
        return std::tuple{codec::field("role", &AXElementInfo::role),
                          codec::field("title", &AXElementInfo::title),
                          codec::field("label", &AXElementInfo::label),
                          codec::field("placeholder", &AXElementInfo::placeholder),
                          codec::field("id", &AXElementInfo::id),
                          codec::field("value", &AXElementInfo::value),
                          codec::field("x", &AXElementInfo::x),
                          codec::field("y", &AXElementInfo::y),
                          codec::field("w", &AXElementInfo::w),
                          codec::field("h", &AXElementInfo::h)};
    }
    friend bool operator==(const AXElementInfo&, const AXElementInfo&) = default;
};

// The answer to one query.
struct AXResult {
    std::string query_id;
    std::optional<std::string> app;
    std::vector<AXElementInfo> elements;
    std::optional<std::vector<std::vector<int64_t>>> windows;
    std::optional<std::vector<int64_t>> frame;

    static constexpr auto jsonFields() {
        return std::tuple{codec::field("query_id", &AXResult::query_id), codec::field("app", &AXResult::app),
                          codec::field("elements", &AXResult::elements),
                          codec::field("windows", &AXResult::windows),
                          codec::field("frame", &AXResult::frame)};
    }
    friend bool operator==(const AXResult&, const AXResult&) = default;
};

}  // namespace taluvar
