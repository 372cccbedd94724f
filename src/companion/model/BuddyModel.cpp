#include "companion/model/BuddyModel.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>

#include "companion/model/Theme.h"
#include "core/text/TextCatalog.h"
#include "core/text/Unicode.h"

namespace taluvar {

namespace {

constexpr double errorResetSeconds = 4;
constexpr double pausedResetSeconds = 2;
constexpr double doneResetSeconds = 4;
constexpr size_t workingLabelLength = 28;
constexpr size_t errorTextLength = 40;
constexpr double reducedLandingSeconds = 0.15;
constexpr double landingAfterFlightSeconds = 0.05;

// The countdown named in the announcement: whole seconds toward zero, within int64.
int64_t wholeSeconds(double seconds) {
    if (std::isnan(seconds)) return 0;
    constexpr double high = 9223372036854775807.0;  // rounds up to 2^63
    if (seconds >= high) return std::numeric_limits<int64_t>::max();
    if (seconds <= -high) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(seconds);
}

BuddyModel::Ink boundedInk(BuddyModel::Ink ink) {
    if (ink.text) ink.text = unicode::boundedPrefix(*ink.text, BuddyModel::captionLength);
    return ink;
}

}  // namespace

BuddyModel::BuddyModel(Services services)
    : m_clock(services.clock),
      m_options(services.options),
      m_announcer(services.clock, services.announcements),
      m_postToMain(std::move(services.postToMain)),
      m_mainThread(std::this_thread::get_id()),
      m_self(std::make_shared<BuddyModel*>(this)) {
    Point pointer = services.pointer.value_or(Point{});
    m_pose.tip =
        Point{pointer.x + Theme::Buddy::restOffset.width, pointer.y + Theme::Buddy::restOffset.height};
}

BuddyModel::~BuddyModel() = default;

void BuddyModel::checkThread() const {
    assert(std::this_thread::get_id() == m_mainThread && "BuddyModel is used on the main thread only");
}

BuddyModel::ObserverID BuddyModel::addObserver(Observer observer) {
    checkThread();
    ObserverID id = m_nextObserver++;
    m_observers.emplace_back(id, std::make_shared<Observer>(std::move(observer)));
    return id;
}

void BuddyModel::removeObserver(ObserverID id) {
    checkThread();
    for (auto& entry : m_observers) {
        if (entry.first == id) entry.second.reset();
    }
    m_observersRemoved = true;
    if (m_notifying == 0) {
        std::erase_if(m_observers, [](const auto& entry) { return !entry.second; });
        m_observersRemoved = false;
    }
}

void BuddyModel::wake() const {
    if (!m_advancing && m_onWake) m_onWake();
}

void BuddyModel::notify(Field field) {
    wake();
    if (m_observers.empty()) return;
    ++m_notifying;
    // By index, holding each observer, so one that adds or removes observers is safe.
    for (size_t i = 0; i < m_observers.size(); ++i) {
        std::shared_ptr<Observer> observer = m_observers[i].second;
        if (observer && *observer) (*observer)(field);
    }
    if (--m_notifying == 0 && m_observersRemoved) {
        std::erase_if(m_observers, [](const auto& entry) { return !entry.second; });
        m_observersRemoved = false;
    }
}

void BuddyModel::setVisible(bool visible) {
    checkThread();
    notify(Field::visible);
    m_visible = visible;
}

void BuddyModel::set(BuddyState state, std::optional<std::string> text) {
    checkThread();
    double now = m_clock.now();
    BuddyState old = m_state;
    notify(Field::state);
    m_state = state;

    notify(Field::labelText);
    m_labelText = text ? unicode::boundedPrefix(*text, labelTextLength) : word(state);

    if (state != old) {
        m_lastStateChange = now;
        m_announcer.announce(m_labelText.empty() ? L("Noravel is idle") : L("Noravel is %@", m_labelText),
                             false);
    }

    switch (state) {
        case BuddyState::error:
            m_errorStart = now;
            m_stateReset = now + errorResetSeconds;
            break;
        case BuddyState::paused:
            m_errorStart.reset();
            m_stateReset = now + pausedResetSeconds;
            break;
        case BuddyState::done:
            m_errorStart.reset();
            notify(Field::burstStart);
            m_burstStart = now;
            m_stateReset = now + doneResetSeconds;
            break;
        default:
            m_errorStart.reset();
            m_stateReset.reset();
            break;
    }

    // Waiting keeps a pending confirmation; any other state drops it unanswered.
    if (state != BuddyState::waiting) {
        notify(Field::confirm);
        m_confirm.reset();
    }
}

void BuddyModel::setLabel(std::string_view label, const std::optional<std::string>& detail) {
    checkThread();
    BuddyState state = buddyStateFromLabel(label);
    std::string text;
    if (state == BuddyState::working)
        text = unicode::prefixGraphemes(detail ? *detail : LDynamic(label), workingLabelLength);
    else if (state != BuddyState::idle)
        text = LDynamic(label);
    set(state, std::move(text));
}

void BuddyModel::say(std::string text) {
    setBubble(Bubble{std::move(text), Bubble::Style::say, m_clock.now()});
}

void BuddyModel::transcript(std::string text) {
    setBubble(Bubble{std::move(text), Bubble::Style::transcript, m_clock.now()});
}

void BuddyModel::setBubble(std::optional<Bubble> bubble) {
    checkThread();
    if (bubble) bubble->text = unicode::boundedPrefix(bubble->text, bubbleTextLength);
    notify(Field::bubble);
    m_bubble = std::move(bubble);
}

void BuddyModel::showError(std::string_view text) {
    set(BuddyState::error, unicode::prefixGraphemes(text, errorTextLength));
}

void BuddyModel::requestConfirm(std::string id, std::string summary, double countdownSeconds) {
    checkThread();
    // Not a number gives the shortest countdown rather than one that cannot be drawn.
    double total = std::isnan(countdownSeconds) ? 1.0 : std::max(countdownSeconds, 1.0);
    std::string kept = unicode::boundedPrefix(summary, summaryLength);
    std::string lowered = unicode::lowercased(kept);
    notify(Field::confirm);
    m_confirm = Confirm{std::move(id), std::move(kept), total, m_clock.now(), 0, std::nullopt};
    set(BuddyState::waiting, L("Waiting for you"));
    m_announcer.announce(L("Noravel wants to %@ in %lld seconds", lowered, wholeSeconds(countdownSeconds)),
                         true);
}

void BuddyModel::answerConfirm(bool approved) {
    checkThread();
    if (!m_confirm) return;
    std::string id = m_confirm->id;
    notify(Field::confirm);
    m_confirm.reset();
    if (m_onConfirm) m_onConfirm(id, approved);
    set(approved ? BuddyState::working : BuddyState::idle);
}

void BuddyModel::hoverConfirm(bool hovering) {
    checkThread();
    if (!m_confirm) return;
    Confirm updated = *m_confirm;
    double now = m_clock.now();
    if (hovering && !updated.hoverStart) {
        updated.hoverStart = now;
    } else if (!hovering && updated.hoverStart) {
        updated.pausedFor += now - *updated.hoverStart;
        updated.hoverStart.reset();
    }
    notify(Field::confirm);
    m_confirm = std::move(updated);
}

void BuddyModel::draw(Ink ink) {
    checkThread();
    notify(Field::ink);
    m_ink.push_back(boundedInk(std::move(ink)));
}

void BuddyModel::setInk(std::vector<Ink> ink) {
    checkThread();
    for (Ink& mark : ink) mark = boundedInk(std::move(mark));
    notify(Field::ink);
    m_ink = std::move(ink);
}

void BuddyModel::fly(Point target, std::function<void()> then) {
    checkThread();
    wake();
    double now = m_clock.now();
    if (Theme::Motion::reduce(m_options)) {
        notify(Field::pose);
        m_pose.tip = target;
        m_flight.reset();
        if (then) m_landing.push_back({now + reducedLandingSeconds, std::move(then)});
        return;
    }
    m_flight = Flight::plan(m_pose.tip, target, now);
    if (then)
        m_landing.push_back(
            {m_flight->startTime + m_flight->duration + landingAfterFlightSeconds, std::move(then)});
}

void BuddyModel::flyAndLand(Point target, std::function<void()> landed) {
    std::weak_ptr<BuddyModel*> weak = m_self;
    auto work = [weak, target, landed = std::move(landed)]() mutable {
        // Runs on the main thread, where the model is also destroyed.
        if (auto self = weak.lock()) (*self)->fly(target, std::move(landed));
    };
    if (m_postToMain)
        m_postToMain(std::move(work));
    else
        work();
}

void BuddyModel::clickRipple(Point at) {
    checkThread();
    notify(Field::ripple);
    m_ripple = Ripple{at, m_clock.now()};
}

void BuddyModel::setMicLevel(double level) {
    checkThread();
    m_rawLevel = std::isnan(level) ? 0 : std::clamp(level, 0.0, 1.0);
    wake();
}

}  // namespace taluvar
