#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "client/act/CommandProbe.h"
#include "client/act/ExecOutcome.h"
#include "client/input/EventPoster.h"
#include "client/input/HeldInput.h"
#include "client/platform/OwnWindows.h"
#include "client/platform/WindowList.h"
#include "core/commands/Command.h"
#include "core/commands/HeldState.h"
#include "core/commands/OSEvent.h"
#include "core/safety/StackedWindow.h"
#include "core/wire/Geometry.h"
#include "core/wire/InputMode.h"
#include "core/wire/JSONValue.h"
#include "core/wire/Mapping.h"
#include "core/wire/SessionClock.h"

namespace taluvar {

class Apps;
class DisplaySource;

// Carries out one parsed command in one input mode: plans it, then records
// the events (dry-run) or posts them to the system (drive), after making sure
// no pointer action lands off a bound target's visible windows. Keeps what is
// held down across commands. Runs on the execution queue only; what it holds
// is also published on heldBoard() for the signal thread.
class Executor {
  public:
    using WindowStack = std::function<std::optional<std::vector<StackedWindow>>()>;
    using PointerLocation = std::function<Point()>;
    using Path =
        std::function<ExecOutcome(const Command&, const std::vector<OSEvent>&, std::optional<Point>)>;
    using TargetPath = std::function<ExecOutcome(const std::string&, const std::vector<OSEvent>&)>;

    // A missing poster records in dry-run; in the other modes it is a native
    // poster without an injector, which refuses every post.
    Executor(InputMode mode, std::optional<std::string> targetApp, std::shared_ptr<EventPoster> poster,
             const SessionClock& clock);

    [[nodiscard]] InputMode mode() const { return m_mode; }
    [[nodiscard]] const std::optional<std::string>& targetApp() const { return m_targetApp; }
    void setTargetApp(std::optional<std::string> app) { m_targetApp = std::move(app); }
    [[nodiscard]] EventPoster& poster() { return *m_poster; }
    [[nodiscard]] const SessionClock& clock() const { return m_clock; }
    [[nodiscard]] const HeldState& held() const { return m_held; }
    [[nodiscard]] int32_t ownPID() const { return m_ownPID; }
    void setOwnPID(int32_t pid) { m_ownPID = pid; }
    [[nodiscard]] const std::optional<int32_t>& lastPID() const { return m_lastPID; }
    void setLastPID(std::optional<int32_t> pid) { m_lastPID = pid; }
    [[nodiscard]] bool preferAX() const { return m_preferAX; }
    void setPreferAX(bool prefer) { m_preferAX = prefer; }
    [[nodiscard]] int64_t postedCount() const { return m_postedCount; }
    [[nodiscard]] std::string inputBackend() const;
    [[nodiscard]] std::shared_ptr<HeldInputBoard> heldBoard() const { return m_board; }

    // The sources of the default window stack and pointer location; own: this
    // application's windows (none known when null).
    void setDesktop(std::shared_ptr<Apps> apps, std::shared_ptr<WindowList> windows,
                    std::shared_ptr<DisplaySource> displays, std::shared_ptr<const OwnWindows> own);
    [[nodiscard]] const WindowStack& windowStack();
    void setWindowStack(WindowStack stack) { m_windowStack = std::move(stack); }
    void setPointerLocation(PointerLocation pointer) { m_pointerLocation = std::move(pointer); }
    // The background path, and opening and quitting, live elsewhere.
    void setBackgroundPath(Path path) { m_background = std::move(path); }
    void setOpenPath(TargetPath open) { m_open = std::move(open); }
    void setQuitPath(TargetPath quit) { m_quit = std::move(quit); }
    // Told when posted events go to the window system and when it has answered.
    void setProbe(CommandProbe probe) { m_probe = std::move(probe); }

    // From now on execute(), postAll() and releaseAll() run on that thread
    // only: a call from any other ends the process, as it would race the
    // queue's own over what is held.
    void confineTo(std::thread::id queueThread) { m_queueThread = queueThread; }

    [[nodiscard]] ExecOutcome execute(const Command& command, const std::optional<Mapping>& mapping);
    // Throws the poster's PostError after letting go of everything held.
    void postAll(const std::vector<OSEvent>& events, const PostTarget& target);
    // What a release let go of and what it could not, by held names.
    struct Release {
        std::vector<std::string> released;
        std::vector<std::string> failed;
        std::optional<std::string> error;  // why the first failure failed
        friend bool operator==(const Release&, const Release&) = default;
    };
    // Lets go of everything held, also counting what another thread let go
    // of through heldBoard() in the meantime, which is not posted again.
    Release releaseAll();

  private:
    void requireQueue() const;
    void publishHeld();
    void track(const OSEvent& event, const PostTarget& target);

    InputMode m_mode;
    std::optional<std::thread::id> m_queueThread;
    std::optional<std::string> m_targetApp;
    std::shared_ptr<EventPoster> m_poster;
    const SessionClock& m_clock;
    HeldState m_held;
    int32_t m_ownPID;
    std::optional<int32_t> m_lastPID;
    bool m_preferAX = true;
    int64_t m_postedCount = 0;
    WindowStack m_windowStack;
    PointerLocation m_pointerLocation;
    Path m_background;
    TargetPath m_open;
    TargetPath m_quit;
    CommandProbe m_probe;

    std::shared_ptr<Apps> m_apps;
    std::shared_ptr<WindowList> m_windows;
    std::shared_ptr<DisplaySource> m_displays;
    std::shared_ptr<const OwnWindows> m_ownWindows = std::make_shared<const OwnWindows>();

    // Where each held key and the held button went, so each is let go there.
    std::unordered_map<std::string, PostTarget> m_keyTargets;
    std::optional<PostTarget> m_buttonTarget;
    std::optional<Point> m_buttonPoint;
    std::shared_ptr<HeldInputBoard> m_board = std::make_shared<HeldInputBoard>();
};

}  // namespace taluvar
