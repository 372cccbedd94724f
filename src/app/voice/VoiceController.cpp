#include "app/voice/VoiceController.h"

#include "core/brain/LiveProviders.h"
#include "core/text/TextCatalog.h"
#include "core/text/Unicode.h"

namespace taluvar {

namespace {

bool startsWith(const std::string& text, std::string_view prefix) {
    return text.rfind(prefix, 0) == 0;
}

std::string micOffText() {
    return L(
        "Microphone access is off. Check that a microphone is connected and not muted in your sound "
        "settings.");
}

std::string speechOffText() {
    return L(
        "On-device speech recognition needs the English speech model. Install the package "
        "pocketsphinx-en-us.");
}

}  // namespace

void VoiceController::AudioPath::send(const std::vector<uint8_t>& chunk) {
    // Counted whether or not there is a session to send it to; wraps to 0.
    const uint32_t number = seq.fetch_add(1) + 1;
    std::shared_ptr<VoiceSession::FrameSink> target;
    {
        std::lock_guard lock(mutex);
        target = sink;
    }
    if (target) target->send(MediaFrame{MediaFrame::Kind::pcm16, target->now(), number, chunk});
}

VoiceController::VoiceController(Services services)
    : m_services(std::move(services)), m_host(*m_services.host), m_mic(m_services.microphone) {}

VoiceController::~VoiceController() {
    m_mic.onChunk = nullptr;
    m_mic.onLevel = nullptr;
}

void VoiceController::sessionChanged() {
    VoiceSession* session = m_host.voiceSession();
    std::shared_ptr<VoiceSession::FrameSink> sink = session ? session->frameSink() : nullptr;
    std::lock_guard lock(m_audio->mutex);
    m_audio->sink = std::move(sink);
}

bool VoiceController::connectedSession() const {
    return m_host.voiceSession() != nullptr && m_host.status().is(ConnectionStatus::Kind::connected);
}

void VoiceController::ensureSession() {
    if (!connectedSession()) m_host.connect();
    if (VoiceSession* session = m_host.voiceSession()) session->resumeInput();
    sessionChanged();
}

std::shared_ptr<LocalTranscriber> VoiceController::makeTranscriber() {
    const std::string locale = m_host.voiceLocale();
    auto transcriber = LocalTranscriber::make(
        {m_services.speech, m_services.mainThread, m_services.scheduler},
        locale.empty() ? std::nullopt : std::optional(locale), m_host.voiceEngine() == "mac");
    std::weak_ptr<bool> alive = m_alive;
    transcriber->onPartial = [this, alive](const std::string& text) {
        if (!alive.expired()) m_services.buddy->transcript(text);
    };
    return transcriber;
}

void VoiceController::installLevelToBuddy() {
    std::weak_ptr<bool> alive = m_alive;
    auto main = m_services.mainThread;
    m_mic.onLevel = [this, alive, main](double level) {
        main->post([this, alive, level] {
            if (!alive.expired()) m_services.buddy->setMicLevel(level);
        });
    };
}

// ---- stop

void VoiceController::stop() {
    m_host.dropPendingText();
    if (m_host.listening()) {
        m_mic.stop();
        m_host.setListeningFlag(false);
        m_localVoice.reset();
        m_finishingVoice.reset();
    }
    if (m_host.live()) endLive(true, false);
    if (VoiceSession* session = m_host.voiceSession()) session->userStop();
    m_services.buddy->setMicLevel(0);
    // A second stop clears the paused figure.
    const BuddyState state = m_services.buddy->state();
    if (state != BuddyState::paused && state != BuddyState::idle) {
        m_services.buddy->set(BuddyState::paused, L("Paused"));
    } else {
        m_services.buddy->set(BuddyState::idle, std::string());
    }
}

// ---- push-to-talk

void VoiceController::startListening() {
    if (m_host.listening() || m_host.live()) return;
    // This desktop never asks: a permission that was never decided is tried,
    // and a refused one is said at once rather than looking like listening.
    const MicrophonePermission permission = micPermission();
    if (permission == MicrophonePermission::denied || permission == MicrophonePermission::restricted) {
        m_services.buddy->showError(L("Microphone unavailable"));
        m_services.buddy->say(micOffText());
        return;
    }
    if (m_host.usesLocalVoice()) {
        startLocalListening();
        return;
    }
    ensureSession();
    installLevelToBuddy();
    m_mic.onChunk = [audio = m_audio](const std::vector<uint8_t>& chunk) { audio->send(chunk); };
    if (!m_mic.start().ok()) {
        m_services.buddy->showError(L("Microphone unavailable"));
        return;
    }
    m_host.setListeningFlag(true);
    m_services.buddy->set(BuddyState::listening, std::nullopt);
}

void VoiceController::stopListening() {
    if (!m_host.listening() || m_host.live()) return;
    if (m_localVoice) {
        finishLocalListening();
        return;
    }
    // The last, shorter chunk is sent before stop() returns.
    m_mic.stop();
    m_host.setListeningFlag(false);
    if (VoiceSession* session = m_host.voiceSession()) session->endAudio();
    m_services.buddy->set(BuddyState::thinking, std::nullopt);
}

void VoiceController::startLocalListening() {
    const SpeechAuthorization auth = m_services.speech->authorization();
    if (auth == SpeechAuthorization::notDetermined) {
        // The user presses again once answered.
        LocalTranscriber::authorize(*m_services.speech, *m_services.mainThread, [](bool) {});
        return;
    }
    if (auth != SpeechAuthorization::authorized) {
        m_services.buddy->showError(L("Speech recognition is off"));
        m_services.buddy->say(speechOffText());
        return;
    }
    ensureSession();
    auto transcriber = makeTranscriber();
    if (transcriber->start()) {
        m_services.buddy->showError(L("Language not available on this computer"));
        m_services.buddy->say(
            m_host.voiceEngine() == "mac"
                ? L("Install a speech model for the language, or pick another in Settings > Voice.")
                : L("Pick another voice language in Settings > Voice."));
        return;
    }
    m_localVoice = transcriber;
    installLevelToBuddy();
    std::weak_ptr<LocalTranscriber> weak = transcriber;
    m_mic.onChunk = [weak](const std::vector<uint8_t>& chunk) {
        if (auto t = weak.lock()) t->append(chunk);
    };
    if (!m_mic.start().ok()) {
        m_localVoice.reset();
        m_services.buddy->showError(L("Microphone unavailable"));
        return;
    }
    m_host.setListeningFlag(true);
    m_services.buddy->set(BuddyState::listening, std::nullopt);
}

void VoiceController::finishLocalListening() {
    // The last chunk reaches the recogniser before stop() returns.
    m_mic.stop();
    m_host.setListeningFlag(false);
    m_finishingVoice = std::move(m_localVoice);
    m_services.buddy->setMicLevel(0);
    m_services.buddy->set(BuddyState::thinking, std::nullopt);
    std::weak_ptr<bool> alive = m_alive;
    LocalTranscriber* finishing = m_finishingVoice.get();
    m_finishingVoice->end([this, alive, finishing](LocalTranscriber::Result result) {
        if (alive.expired()) return;
        // A newer turn may be finishing by now; its recogniser stays.
        if (m_finishingVoice.get() == finishing) m_finishingVoice.reset();
        if (const auto* text = std::get_if<std::string>(&result)) {
            m_services.buddy->transcript(*text);
            m_host.ask(*text, false);
        } else {
            m_services.buddy->showError(L("Didn't catch that"));
        }
    });
}

// ---- Live

void VoiceController::setLive(bool on) {
    if (on == m_host.live()) return;
    if (!on) {
        endLive(true, false);
        return;
    }
    m_host.setLiveError(std::nullopt);
    m_host.setLastError(std::nullopt, std::nullopt);

    const MicrophonePermission permission = micPermission();
    if (permission == MicrophonePermission::denied || permission == MicrophonePermission::restricted) {
        m_host.setLiveError(micOffText());
        m_services.buddy->showError(L("Microphone unavailable"));
        return;
    }
    if (!m_host.screenPermitted()) {
        const std::string text = L("Noravel needs Screen Recording permission to see your screen.");
        m_host.setLiveError(text);
        m_host.setLastError(text, ErrorAction::grantScreen);
        return;
    }
    const std::string provider =
        LiveProviders::resolve(m_host.liveProvider(), m_host.provider(),
                               [this](const std::string& account) { return m_host.hasKey(account); });
    if (startsWith(provider, "gemini") && !m_host.hasKey("GEMINI_API_KEY")) {
        const std::string text =
            L("Gemini Live needs GEMINI_API_KEY. Add it in Settings > Models, or switch Live to Automatic.");
        m_host.setLiveError(text);
        m_services.buddy->say(text);
        return;
    }
    if (startsWith(provider, "openai") && !m_host.hasKey("OPENAI_API_KEY")) {
        const std::string text =
            L("OpenAI Realtime needs OPENAI_API_KEY. Add it in Settings > Models, or switch Live to "
              "Automatic.");
        m_host.setLiveError(text);
        m_services.buddy->say(text);
        return;
    }
    const bool handsFree = startsWith(provider, "handsfree");
    if (handsFree) {
        if (auto missing = m_host.missingKey()) {
            m_host.setLiveError(*missing);
            m_host.setLastError(*missing, ErrorAction::openModels);
            m_services.buddy->say(*missing);
            return;
        }
    }
    if (m_host.listening()) stopListening();
    if (handsFree && m_host.usesLocalVoice()) {
        startLocalHandsFreeLive();
        return;
    }

    // Streamed Live; a hands-free provider without on-device speech runs its
    // loop in the brain on the streamed audio.
    sessionChanged();
    installLevelToBuddy();
    m_mic.onChunk = [audio = m_audio](const std::vector<uint8_t>& chunk) {
        if (audio->cloudLive.load()) audio->send(chunk);
    };
    if (!m_mic.start().ok()) {
        m_host.setLiveError(L("Microphone unavailable"));
        m_services.buddy->showError(L("Microphone unavailable"));
        return;
    }
    m_host.setLocalLiveActive(false);
    m_audio->cloudLive = true;
    m_host.setLiveFlag(true);
    m_host.setLiveDetail(L("Starting"));
    if (connectedSession()) {
        m_host.voiceSession()->startLive(provider);
    } else if (!m_host.status().is(ConnectionStatus::Kind::connecting)) {
        // The session's connected report starts Live.
        m_host.connect();
        sessionChanged();
    }
    m_services.buddy->set(BuddyState::listening, std::nullopt);
}

void VoiceController::endLive(bool notify, bool keepError) {
    if (!m_host.live()) return;
    const bool wasLocal = m_host.localLiveActive();
    m_host.setLocalLiveActive(false);
    m_detector.reset();
    m_audio->cloudLive = false;
    m_host.setLiveFlag(false);
    m_host.setLiveDetail(std::nullopt);
    if (!keepError) m_host.setLiveError(std::nullopt);
    m_mic.stop();
    m_localVoice.reset();
    m_finishingVoice.reset();
    if (notify && !wasLocal) {
        if (VoiceSession* session = m_host.voiceSession()) session->stopLive();
    }
    m_services.buddy->setMicLevel(0);
    m_services.buddy->set(BuddyState::idle, std::nullopt);
}

std::string VoiceController::friendlyLiveError(const std::string& code) {
    if (code == "no_key")
        return L("Live needs an API key for the selected provider. Add one in Settings > Models.");
    if (unicode::lowercased(code).find("no_stt") != std::string::npos) {
        return L("No cloud speech key found. Switch Live to Automatic or use on-device speech recognition.");
    }
    return code;
}

// ---- the hands-free loop on this computer

void VoiceController::startLocalHandsFreeLive() {
    if (m_host.live()) return;
    const SpeechAuthorization auth = m_services.speech->authorization();
    if (auth == SpeechAuthorization::notDetermined) {
        std::weak_ptr<bool> alive = m_alive;
        LocalTranscriber::authorize(*m_services.speech, *m_services.mainThread, [this, alive](bool granted) {
            if (alive.expired()) return;
            if (granted) {
                startLocalHandsFreeLive();
            } else {
                m_host.setLiveError(speechOffText());
            }
        });
        return;
    }
    if (auth != SpeechAuthorization::authorized) {
        m_host.setLiveError(speechOffText());
        m_host.setLastError(speechOffText(), ErrorAction::grantSpeech);
        m_services.buddy->showError(L("Speech recognition is off"));
        return;
    }
    if (m_host.voiceEngine() == "mac" && !makeTranscriber()->languageIsOffline()) {
        m_host.setLiveError(L("Install a speech model for the language, or switch Voice to Automatic."));
        m_services.buddy->showError(L("Language not available on this computer"));
        return;
    }
    ensureSession();
    m_detector.reset();
    m_latestLevel = 0;

    // Both hops keep the microphone's order, so each chunk is judged by the
    // level of the buffer that completed it.
    std::weak_ptr<bool> alive = m_alive;
    auto main = m_services.mainThread;
    m_mic.onLevel = [this, alive, main](double level) {
        main->post([this, alive, level] {
            if (alive.expired() || !m_host.live() || !m_host.localLiveActive()) return;
            m_latestLevel = level;
            m_services.buddy->setMicLevel(level);
        });
    };
    m_mic.onChunk = [this, alive, main](const std::vector<uint8_t>& chunk) {
        main->post([this, alive, chunk] {
            if (!alive.expired()) handleLocalLiveChunk(chunk);
        });
    };
    if (!m_mic.start().ok()) {
        m_host.setLiveError(L("Microphone unavailable"));
        m_services.buddy->showError(L("Microphone unavailable"));
        return;
    }
    m_host.setLocalLiveActive(true);
    m_audio->cloudLive = false;
    m_host.setLiveFlag(true);
    m_host.setLiveDetail(L("Hands-free · listening"));
    m_services.buddy->set(BuddyState::listening, std::nullopt);
}

void VoiceController::handleLocalLiveChunk(const std::vector<uint8_t>& chunk) {
    if (!m_host.live() || !m_host.localLiveActive()) return;
    // The agent's own task, or the wait for a text, is not the user talking.
    if (m_host.taskRunning() || m_finishingVoice) {
        m_detector.dropPreRoll();
        return;
    }
    const double level = m_latestLevel;
    const double now = m_services.scheduler->now();
    if (m_localVoice) {
        m_localVoice->append(chunk);
        if (m_detector.ends(level, now)) finishLocalLiveUtterance();
        return;
    }
    if (!m_detector.onset(chunk, level)) return;
    auto transcriber = makeTranscriber();
    if (transcriber->start()) {
        m_host.setLiveError(L("Language not available on this computer"));
        endLive(false, true);
        return;
    }
    for (const auto& kept : m_detector.begin(now)) transcriber->append(kept);
    m_localVoice = std::move(transcriber);
    m_host.setLiveDetail(L("Hands-free · hearing you"));
    m_services.buddy->set(BuddyState::listening, std::nullopt);
}

void VoiceController::finishLocalLiveUtterance() {
    if (!m_localVoice) return;
    m_finishingVoice = std::move(m_localVoice);
    m_host.setLiveDetail(L("Hands-free · thinking"));
    m_services.buddy->set(BuddyState::thinking, std::nullopt);
    std::weak_ptr<bool> alive = m_alive;
    LocalTranscriber* finishing = m_finishingVoice.get();
    m_finishingVoice->end([this, alive, finishing](LocalTranscriber::Result result) {
        if (alive.expired()) return;
        if (m_finishingVoice.get() == finishing) m_finishingVoice.reset();
        if (!m_host.live() || !m_host.localLiveActive()) return;
        if (const auto* text = std::get_if<std::string>(&result)) {
            m_services.buddy->transcript(*text);
            m_host.ask(*text, false);
        } else {
            m_host.setLiveDetail(L("Hands-free · listening"));
            m_services.buddy->set(BuddyState::listening, std::nullopt);
        }
    });
}

}  // namespace taluvar
