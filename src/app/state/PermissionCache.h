#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "client/platform/PermissionProbe.h"
#include "client/runtime/MainThreadDispatcher.h"

namespace taluvar {

// The desktop's grants as last seen, so that nothing on the main thread waits
// for a probe (the accessibility bus may be busy for seconds, the sound server
// slow to answer): a read answers at once and has that grant probed again in
// the background, the answer landing on the main thread. A grant not probed
// yet reads as given, so a slow probe never refuses a request; a refusal comes
// from an answer. Main thread only.
class PermissionCache final : public PermissionProbe {
  public:
    using Background = std::function<void(std::function<void()>)>;

    // Starts probing every grant.
    PermissionCache(std::shared_ptr<PermissionProbe> probe, std::shared_ptr<MainThreadDispatcher> mainThread,
                    Background background);
    ~PermissionCache() override;

    bool screenRecording() override { return read(Grant::screen); }
    bool accessibility() override { return read(Grant::accessibility); }
    bool microphone() override { return read(Grant::microphone); }
    bool inputMonitoring() override { return read(Grant::inputMonitoring); }

  private:
    enum class Grant { screen, accessibility, microphone, inputMonitoring };
    struct Known {
        std::optional<bool> granted;
        // One probe of a grant at a time: a stalled one is not joined by more.
        bool probing = false;
    };

    bool read(Grant grant);
    void probe(Grant grant);
    [[nodiscard]] Known& known(Grant grant) { return m_known[static_cast<size_t>(grant)]; }

    std::shared_ptr<PermissionProbe> m_probe;
    std::shared_ptr<MainThreadDispatcher> m_main;
    Background m_background;
    std::array<Known, 4> m_known;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace taluvar
