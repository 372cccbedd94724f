#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "backends/x11/X11Connection.h"
#include "backends/x11/X11Keymap.h"
#include "client/input/PostedEvents.h"
#include "client/platform/InputInjector.h"

namespace taluvar {

// Injects input through XTest for the whole system, and as sent events to a
// process's top-level window. Text goes out key by key through the current
// keymap; a character the keymap cannot type is put on a spare keycode for the
// moment of its key press, and the keycode is emptied again afterwards. Every
// XTest event is noted in `posted`, where the input monitor finds it: other
// clients post through the same XTEST devices.
class X11InputInjector final : public InputInjector {
  public:
    // One scroll gives one button click per line; more than this many lines
    // per axis would hold the execution queue for minutes.
    static constexpr int32_t maxScrollLines = 1000;

    // Opens a connection of its own to $DISPLAY.
    [[nodiscard]] static PlatformResult<std::shared_ptr<X11InputInjector>> create(
        std::shared_ptr<PostedEvents> posted);
    [[nodiscard]] static PlatformResult<std::shared_ptr<X11InputInjector>> create(
        std::shared_ptr<X11Connection> conn, std::shared_ptr<PostedEvents> posted);

    [[nodiscard]] bool canInject() const override;
    PlatformStatus inject(const InjectedEvent& event, const PostTarget& target) override;
    PlatformStatus sync() override;

    // How long clients get to read a remapped keycode before it is emptied again.
    void setRemapSettle(std::chrono::milliseconds settle) { m_remapSettle = settle; }
    [[nodiscard]] const std::vector<uint8_t>& spareKeycodes() const { return m_spare; }

  private:
    X11InputInjector(std::shared_ptr<X11Connection> conn, std::shared_ptr<PostedEvents> posted,
                     std::unique_ptr<x11::X11Keymap> keymap, bool hasXTest, std::vector<uint8_t> spare);

    struct Sink;
    PlatformStatus pollEvents();
    PlatformStatus injectSystem(const InjectedEvent& event);
    PlatformStatus injectProcess(const InjectedEvent& event, int32_t pid);
    [[nodiscard]] bool hasFocus(uint32_t window);
    PlatformStatus typeText(const std::u16string& text, Sink& sink);
    void fakeMotion(Point p);
    void fakeButton(bool press, uint8_t button);
    void fakeKey(bool press, uint8_t keycode);

    std::shared_ptr<X11Connection> m_conn;
    std::shared_ptr<PostedEvents> m_posted;
    std::unique_ptr<x11::X11Keymap> m_keymap;
    bool m_hasXTest;
    std::vector<uint8_t> m_spare;
    std::chrono::milliseconds m_remapSettle{40};
    uint16_t m_processButtons = 0;  // button masks held in sent events
    // The window sent events last put a process's pointer in; entered: in this batch.
    struct ProcessPointer {
        int32_t pid;
        uint32_t window;
        bool entered;
    };
    std::optional<ProcessPointer> m_processPointer;
    std::optional<std::pair<int16_t, int16_t>> m_lastMotion;
    bool m_inBatch = false;
    mutable std::mutex m_lock;
};

}  // namespace taluvar
