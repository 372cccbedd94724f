#include "app/state/TalkKey.h"

#include <cmath>
#include <map>

#include "core/text/TextCatalog.h"
#include "core/text/Unicode.h"
#include "core/wire/Codec.h"

namespace taluvar::TalkKeys {

namespace {

constexpr uint32_t spaceCode = 49;

const std::map<uint32_t, std::string>& names() {
    static const std::map<uint32_t, std::string> table = [] {
        std::map<uint32_t, std::string> t;
        const std::pair<uint32_t, const char*> keys[] = {
            {0, "A"},           {11, "B"},        {8, "C"},         {2, "D"},         {14, "E"},
            {3, "F"},           {5, "G"},         {4, "H"},         {34, "I"},        {38, "J"},
            {40, "K"},          {37, "L"},        {46, "M"},        {45, "N"},        {31, "O"},
            {35, "P"},          {12, "Q"},        {15, "R"},        {1, "S"},         {17, "T"},
            {32, "U"},          {9, "V"},         {13, "W"},        {7, "X"},         {16, "Y"},
            {6, "Z"},           {29, "0"},        {18, "1"},        {19, "2"},        {20, "3"},
            {21, "4"},          {23, "5"},        {22, "6"},        {26, "7"},        {28, "8"},
            {25, "9"},          {49, "Space"},    {36, "Return"},   {48, "Tab"},      {51, "Backspace"},
            {117, "Delete"},    {53, "Esc"},      {123, "←"},       {124, "→"},       {126, "↑"},
            {125, "↓"},         {27, "-"},        {24, "="},        {33, "["},        {30, "]"},
            {42, "\\"},         {41, ";"},        {39, "'"},        {43, ","},        {47, "."},
            {44, "/"},          {50, "`"},        {122, "F1"},      {120, "F2"},      {99, "F3"},
            {118, "F4"},        {96, "F5"},       {97, "F6"},       {98, "F7"},       {100, "F8"},
            {101, "F9"},        {109, "F10"},     {103, "F11"},     {111, "F12"},     {105, "F13"},
            {107, "F14"},       {113, "F15"},     {106, "F16"},     {64, "F17"},      {79, "F18"},
            {80, "F19"},        {114, "Insert"},  {115, "Home"},    {119, "End"},     {116, "Page Up"},
            {121, "Page Down"}, {82, "Keypad 0"}, {83, "Keypad 1"}, {84, "Keypad 2"}, {85, "Keypad 3"},
            {86, "Keypad 4"},   {87, "Keypad 5"}, {88, "Keypad 6"}, {89, "Keypad 7"}, {91, "Keypad 8"},
            {92, "Keypad 9"},
        };
        for (const auto& [code, name] : keys) t.emplace(code, name);
        return t;
    }();
    return table;
}

constexpr uint32_t functionKeys[] = {122, 120, 99,  118, 96,  97,  98, 100, 101, 109,
                                     103, 111, 105, 107, 113, 106, 64, 79,  80};

// A whole JSON number that fits 64 bits.
std::optional<int64_t> integer(const JSONValue& v) {
    const double* n = v.numberPtr();
    if (!n || !std::isfinite(*n) || *n != std::trunc(*n) || std::fabs(*n) >= 9.2e18) return std::nullopt;
    return static_cast<int64_t>(*n);
}

bool enabled(const JSONValue& entry) {
    const JSONValue* flag = entry["enabled"];
    if (!flag) return false;
    if (auto b = flag->asBool()) return *b;
    return integer(*flag) == 1;
}

}  // namespace

std::string_view rawValue(TalkKey key) {
    return codec::toString(key);
}

std::optional<TalkKey> fromRaw(std::string_view raw) {
    return codec::fromString<TalkKey>(raw);
}

Watch watch(TalkKey key) {
    switch (key) {
        case TalkKey::rightOption:
        case TalkKey::fnKey:
        case TalkKey::rightCommand:
            return Watch::modifierHold;
        case TalkKey::none:
            return Watch::nothing;
        default:
            return Watch::hotKey;
    }
}

std::optional<std::pair<uint32_t, uint32_t>> combination(TalkKey key, uint32_t customCode,
                                                         uint32_t customMods) {
    switch (key) {
        case TalkKey::f5:
            return std::pair{96u, 0u};
        case TalkKey::ctrlShiftSpace:
            return std::pair{spaceCode, controlMask | shiftMask};
        case TalkKey::ctrlOptSpace:
            return std::pair{spaceCode, controlMask | optionMask};
        case TalkKey::optSpace:
            return std::pair{spaceCode, optionMask};
        case TalkKey::ctrlSpace:
            return std::pair{spaceCode, controlMask};
        case TalkKey::custom:
            return std::pair{customCode, customMods};
        default:
            return std::nullopt;
    }
}

std::string label(TalkKey key, uint32_t customCode, uint32_t customMods) {
    switch (key) {
        case TalkKey::rightOption:
            return "Right Alt";
        case TalkKey::fnKey:
            return "Fn";
        case TalkKey::rightCommand:
            return "Right Super";
        case TalkKey::f5:
            return "F5";
        case TalkKey::ctrlShiftSpace:
            return "Ctrl+Shift+Space";
        case TalkKey::ctrlOptSpace:
            return "Ctrl+Alt+Space";
        case TalkKey::optSpace:
            return "Alt+Space";
        case TalkKey::ctrlSpace:
            return "Ctrl+Space";
        case TalkKey::custom:
            return format(customCode, customMods);
        case TalkKey::none:
            return L("Off");
    }
    return {};
}

std::vector<TalkKeyCap> caps(TalkKey key, uint32_t customCode, uint32_t customMods) {
    const TalkKeyCap control{std::nullopt, "Ctrl", true}, option{std::nullopt, "Alt", true},
        shift{std::nullopt, "Shift", true}, command{std::nullopt, "Super", true},
        space{std::nullopt, "space", true};
    switch (key) {
        case TalkKey::rightOption:
            return {{"right", "Alt", true}};
        case TalkKey::fnKey:
            return {{std::nullopt, "Fn", false}};
        case TalkKey::rightCommand:
            return {{"right", "Super", true}};
        case TalkKey::f5:
            return {{std::nullopt, "F5", false}};
        case TalkKey::ctrlShiftSpace:
            return {control, shift, space};
        case TalkKey::ctrlOptSpace:
            return {control, option, space};
        case TalkKey::optSpace:
            return {option, space};
        case TalkKey::ctrlSpace:
            return {control, space};
        case TalkKey::custom: {
            std::vector<TalkKeyCap> out;
            if (customMods & controlMask) out.push_back(control);
            if (customMods & optionMask) out.push_back(option);
            if (customMods & shiftMask) out.push_back(shift);
            if (customMods & commandMask) out.push_back(command);
            std::string name = keyName(customCode);
            const bool wide = unicode::graphemeCount(name) > 2;
            out.push_back({std::nullopt, std::move(name), wide});
            return out;
        }
        case TalkKey::none:
            return {};
    }
    return {};
}

bool takenBySystem(TalkKey key, uint32_t customCode, uint32_t customMods,
                   const std::optional<JSONValue>& store) {
    if (watch(key) != Watch::hotKey || !store) return false;
    auto combo = combination(key, customCode, customMods);
    if (!combo) return false;
    const int64_t code = combo->first;
    const auto mask = static_cast<int64_t>(symbolicMask(combo->second));
    const JSONValue::Object* entries = store->asObject();
    if (!entries) return false;
    for (const auto& [name, entry] : *entries) {
        if (!entry.asObject() || !enabled(entry)) continue;
        const JSONValue* value = entry["value"];
        const JSONValue* parameters = value ? (*value)["parameters"] : nullptr;
        const JSONValue::Array* list = parameters ? parameters->asArray() : nullptr;
        if (!list || list->size() != 3) continue;
        auto first = integer((*list)[0]), second = integer((*list)[1]), third = integer((*list)[2]);
        if (first && second == code && third == mask) return true;
    }
    return false;
}

std::string keyName(uint32_t code) {
    auto it = names().find(code);
    return it != names().end() ? it->second : "Key" + std::to_string(code);
}

std::string format(uint32_t keyCode, uint32_t modifiers) {
    std::string out;
    if (modifiers & controlMask) out += "Ctrl+";
    if (modifiers & optionMask) out += "Alt+";
    if (modifiers & shiftMask) out += "Shift+";
    if (modifiers & commandMask) out += "Super+";
    return out + keyName(keyCode);
}

bool isFunctionKey(uint32_t code) {
    for (uint32_t f : functionKeys)
        if (f == code) return true;
    return false;
}

uint32_t carbonModifiers(uint64_t eventFlags) {
    uint32_t mask = 0;
    if (eventFlags & 0x100000) mask |= commandMask;
    if (eventFlags & 0x80000) mask |= optionMask;
    if (eventFlags & 0x40000) mask |= controlMask;
    if (eventFlags & 0x20000) mask |= shiftMask;
    return mask;
}

uint64_t symbolicMask(uint32_t carbonModifiers) {
    uint64_t mask = 0;
    if (carbonModifiers & controlMask) mask |= 0x40000;
    if (carbonModifiers & optionMask) mask |= 0x80000;
    if (carbonModifiers & shiftMask) mask |= 0x20000;
    if (carbonModifiers & commandMask) mask |= 0x100000;
    return mask;
}

}  // namespace taluvar::TalkKeys
