#pragma once

#include "client/platform/InputMonitor.h"
#include "client/platform/OwnWindows.h"

#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "companion/model/BuddyModel.h"
#include "companion/model/MediaClock.h"
#include "companion/view/ViewContext.h"

class QTimer;

namespace taluvar {

class DisplaySource;
class OverlayPanel;
class OverlaySurfaces;

// Puts the buddy on screen: one click-through overlay panel per screen, a 60
// Hz step of the model with the pointer, and on each step whether the panels
// let clicks through (everywhere but the pill, while the pointer is over it).
// At rest (nothing moves, nothing redrawn, the pointer still) the step sleeps
// until the model's next timed change or the next raise of the panels; the
// pointer's motion and any change of the model wake it.
// Keeps the registry of own windows current: the panels' ids, which of them
// let clicks through, the pill's click-taking area, and where the overlay
// draws (masked out of captures unless the overlay may be seen by them).
// Main thread only.
class OverlayController {
  public:
    struct Services {
        OverlaySurfaces& surfaces;
        DisplaySource& displays;
        const MediaClock& clock;
        const AppearanceSource& appearance;
        const AccessibilityOptions& options;
        // Runs the 60 Hz timer; tests that step by hand leave it off.
        bool runTimer = true;
        // The application's own windows: the panels, their click-taking area and what they draw.
        std::shared_ptr<OwnWindows> ownWindows = std::make_shared<OwnWindows>();
        // The user's pointer motion wakes a sleeping step; without it the
        // pointer is read only at the panels' raise while at rest.
        std::shared_ptr<InputMonitor> pointerMotion = nullptr;
    };

    static constexpr int stepIntervalMs = 16;
    // How far the pill's click-taking area reaches past the pill.
    static constexpr double hitMargin = 2;

    OverlayController(BuddyModel& model, Services services);
    [[nodiscard]] OwnWindows& ownWindows() { return *m_services.ownWindows; }
    ~OverlayController();
    OverlayController(const OverlayController&) = delete;
    OverlayController& operator=(const OverlayController&) = delete;

    [[nodiscard]] BuddyModel& model() { return m_model; }

    // Builds the panels and starts the timer; again: rebuilds and restarts.
    void show();
    // Stops the timer and takes the panels off screen.
    void hide();
    [[nodiscard]] bool shown() const { return m_shown; }

    // Whether screen captures may see the overlay: when not, the areas it
    // draws in are masked out of every capture.
    void setVisibleToCapture(bool visible);
    [[nodiscard]] bool visibleToCapture() const { return m_visibleToCapture; }

    // The panels' window ids, in the order of Qt's screens.
    [[nodiscard]] std::vector<int64_t> windowNumbers() const;
    [[nodiscard]] std::vector<OverlayPanel*> panels() const;
    // Whether the overlay runs without a compositor (shaped, solid panels).
    [[nodiscard]] bool composited() const { return m_context.composited; }

    // One panel per screen, afresh.
    void rebuild();
    // One frame: what the timer runs.
    void step();
    // When the step sleeping at rest runs next (media time); none while it runs every frame.
    [[nodiscard]] std::optional<double> sleepsUntil() const { return m_sleepsUntil; }
    // Back to every frame, from the next one.
    void wake();

  private:
    void watchScreens();
    void scheduleRebuild();
    void checkCompositor(double now);
    void publishDrawnAreas();
    void rest(Point pointer, double now);

    BuddyModel& m_model;
    Services m_services;
    ViewContext m_context;
    std::vector<std::unique_ptr<OverlayPanel>> m_panels;
    QTimer* m_timer = nullptr;
    std::unique_ptr<QObject> m_watcher;
    bool m_shown = false;
    bool m_visibleToCapture = false;
    bool m_rebuildPending = false;
    std::optional<double> m_compositorChecked;
    std::optional<double> m_raised;
    std::optional<Rect> m_hitArea;
    bool m_hovering = false;
    std::optional<std::pair<std::string, double>> m_hovered;  // the confirmation hovered: id, start
    std::vector<Rect> m_drawn;
    std::optional<double> m_sleepsUntil;
    std::optional<Point> m_lastPointer;
    bool m_slept = false;
    bool m_motionWatched = false;
};

}  // namespace taluvar
