#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace taluvar {

// An argument filled into a placeholder of a user-visible text.
using TextArgument = std::variant<std::string, int64_t>;

// The user-visible texts of every interface language: one table per language
// code, each mapping a key (the English text, with placeholders "%@" for text
// and "%lld" for integers, or positional "%1$@", "%2$lld") to its translation.
class TextCatalog {
  public:
    using Table = std::map<std::string, std::string, std::less<>>;
    using Tables = std::map<std::string, Table, std::less<>>;

    // Integers are written in the conventions of `numberLocale` (an ICU locale
    // id); empty: the current locale, from the process environment.
    TextCatalog(Tables tables, std::string_view code, std::string numberLocale = {});
    // The tables built into the application, for the language `code`.
    [[nodiscard]] static TextCatalog builtIn(std::string_view code);
    [[nodiscard]] static const Tables& builtInTables();

    [[nodiscard]] const std::string& code() const { return m_code; }

    // The translation of `key` (or the key itself) with the arguments filled in.
    [[nodiscard]] std::string text(std::string_view key, std::span<const TextArgument> arguments = {}) const;
    // The translation of a text known only at run time, or the text itself; no placeholders.
    [[nodiscard]] std::string dynamicText(std::string_view text) const;

    // Fills placeholders in order, or by their position when numbered; "%%" is
    // a percent sign. A placeholder without an argument stays as written.
    // Integers are grouped as `numberLocale` writes them (empty: the current locale).
    [[nodiscard]] static std::string format(std::string_view pattern, std::span<const TextArgument> arguments,
                                            std::string_view numberLocale = {});
    // An integer as the locale writes it ("1,234" in en_US, "1.234" in de_DE).
    [[nodiscard]] static std::string formatInteger(int64_t value, std::string_view numberLocale = {});

    // The catalog L() uses; the built-in English one until the application sets its language.
    [[nodiscard]] static std::shared_ptr<const TextCatalog> shared();
    static void setShared(std::shared_ptr<const TextCatalog> catalog);

  private:
    [[nodiscard]] const std::string* translation(std::string_view key) const;

    Tables m_tables;
    std::string m_code;
    std::string m_numberLocale;
};

// Chooses the interface language for the rest of the run.
void setInterfaceLanguage(std::string_view code);

namespace detail {
template <class T>
TextArgument textArgument(const T& value) {
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
        return static_cast<int64_t>(value);
    else
        return std::string(std::string_view(value));
}
}  // namespace detail

// A user-visible text in the interface language.
template <class... Args>
[[nodiscard]] std::string L(std::string_view key, const Args&... arguments) {
    const TextArgument list[sizeof...(Args) + 1] = {detail::textArgument(arguments)..., TextArgument{}};
    return TextCatalog::shared()->text(key, std::span<const TextArgument>(list, sizeof...(Args)));
}

// The translation of a text known only at run time, or the text unchanged.
[[nodiscard]] inline std::string LDynamic(std::string_view text) {
    return TextCatalog::shared()->dynamicText(text);
}

}  // namespace taluvar
