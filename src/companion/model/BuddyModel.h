#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "companion/model/AccessibilityOptions.h"
#include "companion/model/Announcements.h"
#include "companion/model/Announcer.h"
#include "companion/model/BuddyState.h"
#include "companion/model/Color.h"
#include "companion/model/Flight.h"
#include "companion/model/MediaClock.h"
#include "core/wire/Geometry.h"

namespace taluvar {

// The companion's one observable state: everything the overlay draws, and the
// operations through which the session, the application and the overlay
// change it. Main thread only, except flyAndLand(). Times are seconds of the
// media clock; points are global screen points, top-left origin, y down.
class BuddyModel {
  public:
    // The published fields; observers hear which one is about to be written.
    enum class Field { state, labelText, pose, bubble, confirm, micLevel, ink, visible, burstStart, ripple };

    struct TrailDot {
        int id = 0;  // 0 for the newest dot
        Point point;
        double size = 0;  // diameter in points
        double alpha = 0;
        friend bool operator==(const TrailDot&, const TrailDot&) = default;
    };

    // Where and how the figure is drawn in this frame.
    struct Pose {
        Point tip;
        double tilt = 0;  // degrees, positive clockwise
        double scale = 1;
        double breath = 0;  // 0...1
        std::vector<TrailDot> trail;
        double shake = 0;  // horizontal offset in points
        double time = 0;   // the frame's media time
        friend bool operator==(const Pose&, const Pose&) = default;
    };

    struct Bubble {
        enum class Style { transcript, say };

        std::string text;
        Style style = Style::say;
        double start = 0;

        // Characters shown: all of a transcript; a say bubble types them out.
        [[nodiscard]] size_t visible(double at) const;
        // 1 until the hold ends, then a 0.4 s fade; a transcript stays at 1.
        [[nodiscard]] double opacity(double at) const;
        // A say bubble is over once its fade has ended; a transcript never.
        [[nodiscard]] bool expired(double at) const;
        // When the fade starts: a say bubble is typed out and still until then.
        [[nodiscard]] double holdEnd() const;

        friend bool operator==(const Bubble&, const Bubble&) = default;
    };

    // The confirmation the user is asked for, with its countdown.
    struct Confirm {
        std::string id;
        std::string summary;
        double total = 1;  // seconds, at least 1
        double start = 0;
        double pausedFor = 0;  // seconds spent in finished hovers
        std::optional<double> hoverStart;

        // Seconds left at `at`, not below 0; hovering does not count.
        [[nodiscard]] double remaining(double at) const;

        friend bool operator==(const Confirm&, const Confirm&) = default;
    };

    // One of the brain's marks on screen.
    struct Ink {
        std::string id;     // a UUID
        std::string shape;  // "circle", "text", anything else a dashed box
        Rect rect;
        Color color;
        double until = 0;  // gone after this time
        std::optional<std::string> text;

        // A fresh random UUID in its canonical text form.
        [[nodiscard]] static std::string newID();

        friend bool operator==(const Ink&, const Ink&) = default;
    };

    struct Ripple {
        Point point;
        double time = 0;
        friend bool operator==(const Ripple&, const Ripple&) = default;
    };

    using Observer = std::function<void(Field)>;
    using ObserverID = uint64_t;
    using PostToMain = std::function<void(std::function<void()>)>;

    // What the model needs from outside. Everything referenced must outlive it.
    struct Services {
        const MediaClock& clock;
        const AccessibilityOptions& options;
        Announcements& announcements;
        // Runs work later on the main thread; flyAndLand() hops through it.
        PostToMain postToMain;
        // The mouse pointer when the model is made; none when it cannot be read.
        std::optional<Point> pointer;
    };

    explicit BuddyModel(Services services);
    BuddyModel(const BuddyModel&) = delete;
    BuddyModel& operator=(const BuddyModel&) = delete;
    ~BuddyModel();

    // The media clock's reading.
    [[nodiscard]] double now() const { return m_clock.now(); }

    // Observers run before every write to a published field, whether or not
    // the value changes, and must not write to the model themselves.
    ObserverID addObserver(Observer observer);
    void removeObserver(ObserverID id);

    // Published fields.
    [[nodiscard]] BuddyState state() const { return m_state; }
    [[nodiscard]] const std::string& labelText() const { return m_labelText; }
    [[nodiscard]] const Pose& pose() const { return m_pose; }
    [[nodiscard]] const std::optional<Bubble>& bubble() const { return m_bubble; }
    [[nodiscard]] const std::optional<Confirm>& confirm() const { return m_confirm; }
    [[nodiscard]] double micLevel() const { return m_micLevel; }
    [[nodiscard]] const std::vector<Ink>& ink() const { return m_ink; }
    [[nodiscard]] bool visible() const { return m_visible; }
    [[nodiscard]] std::optional<double> burstStart() const { return m_burstStart; }
    [[nodiscard]] const std::optional<Ripple>& ripple() const { return m_ripple; }

    // Unpublished fields others read and write.
    void setVisible(bool visible);
    [[nodiscard]] bool followPointer() const { return m_followPointer; }
    void setFollowPointer(bool follow) {
        m_followPointer = follow;
        wake();
    }
    [[nodiscard]] const std::optional<Rect>& pillRect() const { return m_pillRect; }
    void setPillRect(std::optional<Rect> rect) { m_pillRect = rect; }
    [[nodiscard]] const std::function<void()>& onStop() const { return m_onStop; }
    void setOnStop(std::function<void()> onStop) { m_onStop = std::move(onStop); }
    using ConfirmAnswer = std::function<void(const std::string& confirmID, bool approved)>;
    void setOnConfirm(ConfirmAnswer onConfirm) { m_onConfirm = std::move(onConfirm); }
    // Runs on every change from outside the frame step that may set something
    // moving (a published field, a flight, the microphone, following), so a
    // frame step that sleeps at rest wakes up.
    void setOnWake(std::function<void()> onWake) { m_onWake = std::move(onWake); }

    // The brain's texts may be of any length; of each, the model keeps no more
    // user-perceived characters than these, more than the overlay can show.
    static constexpr size_t bubbleTextLength = 1000;
    static constexpr size_t summaryLength = 1000;
    static constexpr size_t labelTextLength = 200;
    static constexpr size_t captionLength = 200;

    // The state, and the label pill's text (the state's word when none is given).
    void set(BuddyState state, std::optional<std::string> text = std::nullopt);
    // A status label from the brain, with the optional detail of a working label.
    void setLabel(std::string_view label, const std::optional<std::string>& detail = std::nullopt);
    void say(std::string text);
    void transcript(std::string text);
    // Replaces the bubble with any record, or clears it.
    void setBubble(std::optional<Bubble> bubble);
    // The error state with the first 40 characters of the text.
    void showError(std::string_view text);

    void requestConfirm(std::string id, std::string summary, double countdownSeconds);
    void answerConfirm(bool approved);
    void hoverConfirm(bool hovering);

    void draw(Ink ink);
    // Replaces every mark at once.
    void setInk(std::vector<Ink> ink);
    // Flies to the target; the completion runs once, on the main thread, at
    // the first frame step at or after its due time.
    void fly(Point target, std::function<void()> then = {});
    // Callable from any thread: hops to the main thread, flies, and calls
    // `landed` there once the flight's completion has run.
    void flyAndLand(Point target, std::function<void()> landed);
    void clickRipple(Point at);
    // Stored clamped to 0...1 (not a number counts as 0); smoothed by the frame step.
    void setMicLevel(double level);

    // The 60 Hz frame step.
    void advance(Point pointer, double now);
    // Whether the frame step may pause with the pointer at `pointer`: none
    // while anything moves; else when the next timed change falls due
    // (infinity for none). The breath counts only where it crosses one of
    // `breathSteps` levels.
    [[nodiscard]] std::optional<double> restsUntil(Point pointer, double now, double breathSteps) const;
    // The step paused: the next one, at `now`, takes a frame's time step.
    void resume(double now);

    [[nodiscard]] Announcer& announcer() { return m_announcer; }

  private:
    struct Landing {
        double due;
        std::function<void()> completion;
    };

    void notify(Field field);
    void checkThread() const;
    void stepPointerFollow(Pose& pose, Point pointer, double dt);
    [[nodiscard]] bool follows(Point pointer) const;
    void wake() const;

    const MediaClock& m_clock;
    const AccessibilityOptions& m_options;
    Announcer m_announcer;
    PostToMain m_postToMain;
    std::thread::id m_mainThread;
    // Work posted by flyAndLand() checks it, so a model gone meanwhile is left alone.
    std::shared_ptr<BuddyModel*> m_self;

    std::vector<std::pair<ObserverID, std::shared_ptr<Observer>>> m_observers;
    ObserverID m_nextObserver = 1;
    int m_notifying = 0;
    bool m_observersRemoved = false;

    BuddyState m_state = BuddyState::idle;
    std::string m_labelText;
    Pose m_pose;
    std::optional<Bubble> m_bubble;
    std::optional<Confirm> m_confirm;
    double m_micLevel = 0;
    std::vector<Ink> m_ink;
    bool m_visible = true;
    std::optional<double> m_burstStart;
    std::optional<Ripple> m_ripple;

    bool m_followPointer = true;
    std::optional<Rect> m_pillRect;
    std::function<void()> m_onStop;
    ConfirmAnswer m_onConfirm;
    std::function<void()> m_onWake;
    bool m_advancing = false;

    std::optional<Flight> m_flight;
    std::vector<Landing> m_landing;
    Point m_velocity;
    std::optional<double> m_lastAdvance;
    double m_lastStateChange = 0;
    std::optional<double> m_errorStart;
    std::optional<double> m_stateReset;
    double m_rawLevel = 0;
};

}  // namespace taluvar
