#include "client/session/SessionRequests.h"

#include <algorithm>

#include "client/ax/AXSearch.h"
#include "client/session/InkMarks.h"
#include "core/system/RandomUUID.h"
#include "core/text/Unicode.h"

namespace taluvar {

namespace {

constexpr size_t shownErrorLength = 40;

}  // namespace

SessionRequests::SessionRequests(const SessionConfig& config, Platform platform, std::shared_ptr<Apps> apps,
                                 std::shared_ptr<SerialQueue> axWork, std::shared_ptr<SessionClock> clock,
                                 SessionOverlay* overlay, SessionEvents& events, Hooks hooks)
    : m_config(config),
      m_platform(std::move(platform)),
      m_apps(std::move(apps)),
      m_axWork(std::move(axWork)),
      m_clock(std::move(clock)),
      m_overlay(overlay),
      m_events(events),
      m_hooks(std::move(hooks)) {}

void SessionRequests::answerAX(const AXQuery& query) {
    std::optional<std::string> target = m_config.targetApp ? m_config.targetApp : query.app;
    std::optional<ProcessIdentity> bound;
    if (m_config.targetApp) bound = m_hooks.bound();
    std::optional<Mapping> mapping = m_hooks.latest();
    const double received = m_clock->now();
    const Platform& p = m_platform;
    m_axWork->async([this, tree = p.accessibility, apps = m_apps, workspace = p.workspace,
                     windows = p.windows, processes = p.processes, onMain = m_hooks.onMain, target, bound,
                     mapping, query, received] {
        AXSearch search(*tree, *apps, *workspace, *windows, *processes);
        std::optional<RunningApp> app = search.app(target, bound);
        auto [name, elements] = search.elements(app, mapping, axLimit, axMaxNodes);
        std::vector<std::vector<int64_t>> rects;
        for (const auto& r : search.windowRects(app, mapping)) rects.emplace_back(r.begin(), r.end());
        AXResult result;
        result.query_id = query.query_id;
        result.app = std::move(name);
        result.elements = std::move(elements);
        result.windows = std::move(rects);
        if (mapping) result.frame = std::vector<int64_t>{mapping->shotW, mapping->shotH};
        onMain([this, query, result = std::move(result), received] {
            if (m_closed) return;
            m_hooks.answer(result);
            m_events.axQuery(query, static_cast<int64_t>(result.elements.size()), m_clock->ms(received));
        });
    });
}

void SessionRequests::confirm(const ConfirmRequest& request) {
    if (m_overlay) {
        const double countdown = std::min(std::max(m_config.confirmCountdown, 1.0), request.countdown_s);
        m_overlay->requestConfirm(request.confirm_id, request.summary, countdown);
        return;
    }
    const bool approved = m_config.autoConfirm.value_or(false);
    m_events.log(std::string("confirmation ") + (approved ? "approved" : "denied") + " by --confirm policy");
    m_hooks.reply(ConfirmReply{request.confirm_id, approved});
}

void SessionRequests::ink(const InkDraw& draw) {
    std::optional<Mapping> latest = m_hooks.latest();
    if (!m_overlay || !latest) return;
    std::optional<Rect> rect = InkMarks::globalRect(draw, *latest);
    if (!rect) return;
    SessionOverlay::Ink mark{
        uuidText(randomUUID()), draw.shape, *rect, "canopy", m_overlay->now() + draw.lifetimeSeconds(),
        draw.caption()};
    std::vector<SessionOverlay::Ink> marks = m_overlay->ink();
    if (marks.size() < InkMarks::maxMarks) {
        m_overlay->draw(mark);
    } else {
        m_overlay->setInk(InkMarks::appended(std::move(marks), std::move(mark)));
    }
}

void SessionRequests::liveState(const LiveState& state) {
    m_live = state.on ? std::optional<LiveState>(state) : std::nullopt;
    if (!state.on) flushVoice();
    if (m_overlay) {
        m_overlay->set(state.on ? SessionOverlay::BuddyState::listening : SessionOverlay::BuddyState::idle,
                       std::nullopt);
        if (state.error) m_overlay->showError(unicode::prefixGraphemes(*state.error, shownErrorLength));
    }
    m_events.liveState(state);
}

void SessionRequests::liveTranscript(const LiveTranscript& line) {
    if (m_overlay) {
        if (line.isUser()) {
            m_overlay->transcript(line.text);
        } else {
            m_overlay->say(line.text);
        }
    }
    m_events.liveTranscript(line);
}

void SessionRequests::liveActivity(const LiveActivity& activity) {
    if (activity.wasInterrupted()) flushVoice();
    if (activity.who == "user" && activity.active && !m_hooks.busy() && m_overlay)
        m_overlay->set(SessionOverlay::BuddyState::listening, std::nullopt);
    m_events.liveActivity(activity);
}

void SessionRequests::media(const MediaFrame& frame) {
    if (frame.kind != MediaFrame::Kind::voice || !m_config.speakLive || m_hooks.stopped()) return;
    if (!m_voice) m_voice = std::make_unique<VoicePlayer>(m_platform.audioOut);
    m_voice->play(frame.payload);
}

void SessionRequests::flushVoice() {
    if (m_voice && m_voice->started()) m_voice->flush();
}

}  // namespace taluvar
