#pragma once

#include <QFont>
#include <QString>
#include <functional>
#include <string_view>

namespace taluvar {

// The application's font in an interface language. Chinese, Japanese and
// Korean drawn from a fallback font reach above and below lines measured in
// the desktop's Latin font (a text field then clips them), and take the
// glyph forms of whichever of the four languages the fallback was made for.
// For those languages the family made for the language comes first, when it
// is installed; every other language keeps the desktop's font.
[[nodiscard]] QFont interfaceFont(const QFont& desktop, std::string_view languageCode,
                                  const std::function<bool(const QString&)>& installed);

}  // namespace taluvar
