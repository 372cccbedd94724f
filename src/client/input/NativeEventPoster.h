#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "client/input/EventPoster.h"
#include "client/input/KeyboardLayout.h"
#include "client/input/PointerSource.h"
#include "client/platform/InputInjector.h"
#include "client/platform/WindowList.h"
#include "core/wire/Geometry.h"

namespace taluvar {

struct Platform;

// Turns planned events into injected input, to the whole system or to one
// process, every event recognisable as the agent's own.
class NativeEventPoster final : public EventPoster {
  public:
    using Sleeper = std::function<void(std::chrono::milliseconds)>;
    using PointerSource = taluvar::PointerSource;

    // pointer: where the pointer is now; layout: key names to key codes in the
    // user's layout (the fixed codes when null); sleep: blocks the calling thread.
    NativeEventPoster(std::shared_ptr<InputInjector> injector, std::shared_ptr<WindowList> windows,
                      PointerSource pointer, std::shared_ptr<KeyboardLayout> layout, Sleeper sleep = {});
    // Posts through the platform's injector, in the given keyboard layout or else the platform's.
    [[nodiscard]] static std::shared_ptr<NativeEventPoster> forPlatform(
        const Platform& platform, std::shared_ptr<KeyboardLayout> layout = nullptr, Sleeper sleep = {});

    void post(const OSEvent& event, const PostTarget& target) override;
    void flush() override;

    [[nodiscard]] bool canPost() const { return m_injector && m_injector->canInject(); }
    // The process's window under the point, else its front-most normal window.
    [[nodiscard]] static std::optional<int64_t> windowID(WindowList& windows, int32_t pid, Point at);

    static constexpr std::chrono::milliseconds typingPause{6};

  private:
    void inject(InjectedEvent event, const PostTarget& target, const std::string& what);
    void typeText(const std::u16string& run, uint64_t flags, const PostTarget& target);
    void typeControl(uint16_t code, uint64_t flags, const PostTarget& target);

    std::shared_ptr<InputInjector> m_injector;
    std::shared_ptr<WindowList> m_windows;
    PointerSource m_pointer;
    std::shared_ptr<KeyboardLayout> m_layout;
    Sleeper m_sleep;
    std::unordered_map<PostTarget, Point> m_lastPoint;
    std::unordered_map<std::string, uint16_t> m_downCodes;
};

}  // namespace taluvar
