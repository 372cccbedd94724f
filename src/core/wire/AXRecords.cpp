#include "core/wire/AXRecords.h"

#include "core/text/Unicode.h"

namespace taluvar {

namespace {
std::optional<std::string> nonEmpty(std::optional<std::string> text) {
    if (text && text->empty()) return std::nullopt;
    return text;
}
}  // namespace

AXElementInfo::AXElementInfo(std::string elementRole, std::optional<std::string> elementTitle,
                             std::optional<std::string> elementLabel,
                             std::optional<std::string> elementPlaceholder,
                             std::optional<std::string> elementID, std::optional<std::string> elementValue,
                             int64_t left, int64_t top, int64_t width, int64_t height)
    : role(std::move(elementRole)),
      title(nonEmpty(std::move(elementTitle))),
      label(nonEmpty(std::move(elementLabel))),
      placeholder(nonEmpty(std::move(elementPlaceholder))),
      id(nonEmpty(std::move(elementID))),
      value(nonEmpty(std::move(elementValue))),
      x(left),
      y(top),
      w(width),
      h(height) {
    if (value) value = unicode::prefixGraphemes(*value, maxValueCharacters);
}

}  // namespace taluvar
