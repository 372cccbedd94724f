#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace taluvar::ProviderDiagnostics {

// Lower-case parts of a model id that mark a model able to see images.
inline constexpr std::array<std::string_view, 19> visionKeywords = {
    "vl",       "vision", "seed",           "qwen3.5", "qwen3.6", "qwen3.7", "qwen3.8",
    "gemini",   "claude", "gpt-6",          "gpt-5",   "gpt-4o",  "kimi",    "glm-4.6v",
    "glm-4.5v", "glm-4v", "deepseek-flash", "llava",   "ep-"};

// The model ids of a model-list answer in the vendor's format; empty for
// anything else, text that is not JSON included.
[[nodiscard]] std::vector<std::string> parseModelIDs(std::string_view body, std::string_view vendor);

// The ids without duplicates (first one kept), vision models first, each
// group in its order.
[[nodiscard]] std::vector<std::string> prioritizeVisionModels(const std::vector<std::string>& ids);

}  // namespace taluvar::ProviderDiagnostics
