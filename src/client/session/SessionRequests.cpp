// Accessibility queries, confirmations, ink and live voice of the client session.
#include <array>
#include <random>

#include "client/ax/AXSearch.h"
#include "client/session/ClientSession.h"
#include "client/session/InkMarks.h"
#include "core/text/Unicode.h"
#include "core/wire/EventType.h"

namespace taluvar {

namespace {

constexpr size_t shownErrorLength = 40;

// A version 4 UUID in its usual text form.
std::string newUUID() {
    static thread_local std::mt19937_64 engine{[] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }()};
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < bytes.size(); i += 8) {
        uint64_t word = engine();
        for (size_t j = 0; j < 8; ++j) bytes[i + j] = static_cast<uint8_t>(word >> (8 * j));
    }
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0F];
    }
    return out;
}

}  // namespace

void ClientSession::answerAX(const AXQuery& query) {
    std::optional<std::string> target = m_config.targetApp ? m_config.targetApp : query.app;
    std::optional<ProcessIdentity> bound;
    if (m_config.targetApp && m_capturer) bound = m_capturer->bound();
    std::optional<Mapping> mapping = m_latest;
    const double received = m_clock->now();
    const Platform& p = m_services.platform;
    std::weak_ptr<ClientSession> weak = weak_from_this();
    m_axWork->async([tree = p.accessibility, apps = m_apps, workspace = p.workspace, windows = p.windows,
                     processes = p.processes, mainThread = m_services.mainThread, target, bound, mapping,
                     query, received, weak] {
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
        mainThread->post([weak, query, result = std::move(result), received] {
            auto self = weak.lock();
            if (!self || self->m_closed) return;
            self->send(EventType::axResult, result);
            self->m_events.axQuery(query, static_cast<int64_t>(result.elements.size()),
                                   self->m_clock->ms(received));
        });
    });
}

void ClientSession::confirm(const ConfirmRequest& request) {
    if (m_overlay) {
        const double countdown = std::min(std::max(m_config.confirmCountdown, 1.0), request.countdown_s);
        m_overlay->requestConfirm(request.confirm_id, request.summary, countdown);
        return;
    }
    const bool approved = m_config.autoConfirm.value_or(false);
    log(std::string("confirmation ") + (approved ? "approved" : "denied") + " by --confirm policy");
    send(EventType::confirmReply, ConfirmReply{request.confirm_id, approved});
}

void ClientSession::ink(const InkDraw& draw) {
    if (!m_overlay || !m_latest) return;
    std::optional<Rect> rect = InkMarks::globalRect(draw, *m_latest);
    if (!rect) return;
    SessionOverlay::Ink mark{
        newUUID(), draw.shape, *rect, "canopy", m_overlay->now() + draw.lifetimeSeconds(), draw.caption()};
    std::vector<SessionOverlay::Ink> marks = m_overlay->ink();
    if (marks.size() < InkMarks::maxMarks) {
        m_overlay->draw(mark);
    } else {
        m_overlay->setInk(InkMarks::appended(std::move(marks), std::move(mark)));
    }
}

void ClientSession::liveState(const LiveState& state) {
    m_live = state.on ? std::optional<LiveState>(state) : std::nullopt;
    if (!state.on) flushVoice();
    if (m_overlay) {
        m_overlay->set(state.on ? SessionOverlay::BuddyState::listening : SessionOverlay::BuddyState::idle,
                       std::nullopt);
        if (state.error) m_overlay->showError(unicode::prefixGraphemes(*state.error, shownErrorLength));
    }
    m_events.liveState(state);
}

void ClientSession::liveTranscript(const LiveTranscript& line) {
    if (m_overlay) {
        if (line.isUser()) {
            m_overlay->transcript(line.text);
        } else {
            m_overlay->say(line.text);
        }
    }
    m_events.liveTranscript(line);
}

void ClientSession::liveActivity(const LiveActivity& activity) {
    if (activity.wasInterrupted()) flushVoice();
    if (activity.who == "user" && activity.active && !m_busy && m_overlay)
        m_overlay->set(SessionOverlay::BuddyState::listening, std::nullopt);
    m_events.liveActivity(activity);
}

void ClientSession::media(const MediaFrame& frame) {
    if (frame.kind != MediaFrame::Kind::voice || !m_config.speakLive || m_stopped) return;
    if (!m_voice) m_voice = std::make_unique<VoicePlayer>(m_services.platform.audioOut);
    m_voice->play(frame.payload);
}

void ClientSession::flushVoice() {
    if (m_voice && m_voice->started()) m_voice->flush();
}

void ClientSession::sendAudio(std::vector<uint8_t> pcm, uint32_t seq) {
    m_audio->send(MediaFrame{MediaFrame::Kind::pcm16, m_clock->now(), seq, std::move(pcm)});
}

void ClientSession::startLive(std::optional<std::string> provider) {
    resumeInput();
    send(EventType::liveStart, LiveStart{std::move(provider)});
}

void ClientSession::stopLive() {
    requireMainThread();
    send(EventType::liveStop, JSONValue::object());
    flushVoice();
}

}  // namespace taluvar
