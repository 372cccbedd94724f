#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace taluvar {

// A key as the desktop-wide key watch sees it. Modifier keys change the
// flags; every other key only reports going down.
struct KeyWatchEvent {
    enum class Kind { keyDown, flagsChanged };
    // The code of a key that has no portable code.
    static constexpr uint16_t unknownKey = 0xFFFF;

    Kind kind = Kind::keyDown;
    uint16_t keyCode = 0;  // portable virtual key code
    // The modifier flags held once the event has happened (Keys::shiftMask,
    // controlMask, optionMask, commandMask, functionMask).
    uint64_t flags = 0;
    friend bool operator==(const KeyWatchEvent&, const KeyWatchEvent&) = default;
};

// Why a hot key or a key watch could not be set up.
enum class HotKeyFailure {
    alreadyTaken,  // another application holds the combination
    unavailable,   // this desktop cannot see the key, or cannot watch keys at all
    failed,        // anything else; the message says what
};

constexpr std::array<std::pair<HotKeyFailure, std::string_view>, 3> enumStrings(HotKeyFailure) {
    return {{{HotKeyFailure::alreadyTaken, "already-taken"},
             {HotKeyFailure::unavailable, "unavailable"},
             {HotKeyFailure::failed, "failed"}}};
}

struct HotKeyError {
    HotKeyFailure failure = HotKeyFailure::failed;
    std::string message;
    friend bool operator==(const HotKeyError&, const HotKeyError&) = default;
};

// Keeps a hot key registered, or a key watch running, for as long as it
// lives. Once it is destroyed (on the main thread) its callback is not
// called again.
class HotKeyToken {
  public:
    virtual ~HotKeyToken() = default;
};

// A token, or why there is none.
class [[nodiscard]] HotKeyResult {
  public:
    HotKeyResult(std::unique_ptr<HotKeyToken> token) : m_token(std::move(token)) {}  // NOLINT: implicit
    HotKeyResult(HotKeyError error) : m_error(std::move(error)) {}                   // NOLINT: implicit

    [[nodiscard]] bool ok() const { return m_token != nullptr; }
    [[nodiscard]] std::unique_ptr<HotKeyToken> take() { return std::move(m_token); }
    // Only valid when !ok().
    [[nodiscard]] const HotKeyError& error() const { return *m_error; }

  private:
    std::unique_ptr<HotKeyToken> m_token;
    std::optional<HotKeyError> m_error;
};

// Keys that work while any application is in front. Called on the main
// thread; callbacks run there too.
class HotKeys {
  public:
    enum class Phase { pressed, released };

    virtual ~HotKeys() = default;

    // One key with exactly these modifier flags (shift, control, option,
    // command), whatever the lock keys. Reports the press and the release; a
    // held key's repeats are not reported.
    virtual HotKeyResult registerHotKey(uint16_t keyCode, uint64_t modifierFlags,
                                        std::function<void(Phase)> onEvent) = 0;
    // Every key going down and every modifier key going down or up, without
    // taking any of them from the application in front.
    virtual HotKeyResult watchKeys(std::function<void(const KeyWatchEvent&)> onEvent) = 0;
    // Whether this desktop can see the key at all.
    [[nodiscard]] virtual bool canSee(uint16_t keyCode) const = 0;
    // The portable code of a key event this application received, from the
    // event's native scan code; none for a key without one.
    [[nodiscard]] virtual std::optional<uint16_t> keyCodeForScanCode(uint32_t scanCode) const = 0;
};

}  // namespace taluvar
