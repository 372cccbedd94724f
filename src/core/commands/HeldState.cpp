#include "core/commands/HeldState.h"

#include "core/commands/Keys.h"

namespace taluvar {

std::vector<std::string> HeldState::modifiers() const {
    std::vector<std::string> result;
    for (const std::string& key : keys)
        if (Keys::isModifier(key)) result.push_back(key);
    return result;
}

uint64_t HeldState::flags() const {
    return Keys::flags(keys);
}

std::vector<std::string> HeldState::names() const {
    std::vector<std::string> result;
    result.reserve(keys.size() + 1);
    if (button) result.push_back("mouse_" + std::string(rawValue(*button)));
    result.insert(result.end(), keys.begin(), keys.end());
    return result;
}

}  // namespace taluvar
