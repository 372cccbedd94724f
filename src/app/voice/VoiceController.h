#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/voice/UtteranceDetector.h"
#include "app/voice/VoiceBuddy.h"
#include "app/voice/VoiceHost.h"
#include "app/voice/VoiceSession.h"
#include "client/audio/LocalTranscriber.h"
#include "client/audio/MicStreamer.h"
#include "client/platform/AudioInput.h"
#include "client/platform/SpeechService.h"
#include "client/runtime/MainThreadDispatcher.h"
#include "client/runtime/Scheduler.h"

namespace taluvar {

// The application's voice: push-to-talk (the microphone open while the talk
// key is held) and Live (open until switched off), each either streamed to
// the brain as pcm16 frames or recognised on this computer and handed on as
// a typed request; the hands-free loop finds utterances by their level.
// Main thread only, except the microphone's chunk callbacks of the streamed
// roads, which send from the audio capture thread.
class VoiceController {
  public:
    struct Services {
        VoiceHost* host = nullptr;  // outlives the controller
        std::shared_ptr<VoiceBuddy> buddy;
        std::shared_ptr<AudioInput> microphone;
        std::shared_ptr<SpeechService> speech;
        // The steady clock of the listening loop, and the recogniser's timeout.
        std::shared_ptr<Scheduler> scheduler;
        std::shared_ptr<MainThreadDispatcher> mainThread;
    };

    explicit VoiceController(Services services);
    ~VoiceController();
    VoiceController(const VoiceController&) = delete;
    VoiceController& operator=(const VoiceController&) = delete;

    // The user's stop of everything.
    void stop();
    // Push-to-talk; both are ignored while Live is on.
    void startListening();
    void stopListening();
    void setLive(bool on);
    // `notify` tells the brain when the Live being ended is its own.
    void endLive(bool notify, bool keepError);
    // The user's words for a Live error the brain reported.
    [[nodiscard]] static std::string friendlyLiveError(const std::string& code);
    // The host calls this whenever its session is made or dropped, so that
    // microphone frames go to the current one.
    void sessionChanged();

    // ---- on this computer
    void startLocalListening();
    void startLocalHandsFreeLive();
    // One chunk of the hands-free loop, in capture order.
    void handleLocalLiveChunk(const std::vector<uint8_t>& chunk);
    void finishLocalLiveUtterance();

    // ---- what is going on
    // Sequence number of the last microphone frame streamed (or dropped for want of a session).
    [[nodiscard]] uint32_t audioSeq() const { return m_audio->seq.load(); }
    [[nodiscard]] bool hearing() const { return m_localVoice != nullptr; }
    [[nodiscard]] bool finishing() const { return m_finishingVoice != nullptr; }
    [[nodiscard]] size_t preRollSize() const { return m_detector.preRollSize(); }

  private:
    // What the audio capture thread touches.
    struct AudioPath {
        std::atomic<uint32_t> seq{0};
        std::atomic<bool> cloudLive{false};  // live, and not the loop on this computer
        std::mutex mutex;
        std::shared_ptr<VoiceSession::FrameSink> sink;  // guarded by mutex
        void send(const std::vector<uint8_t>& chunk);
    };

    [[nodiscard]] std::shared_ptr<LocalTranscriber> makeTranscriber();
    [[nodiscard]] bool connectedSession() const;
    void ensureSession();
    void installLevelToBuddy();
    void finishLocalListening();
    [[nodiscard]] MicrophonePermission micPermission() const { return m_mic.permission(); }

    Services m_services;
    VoiceHost& m_host;
    std::shared_ptr<AudioPath> m_audio = std::make_shared<AudioPath>();
    std::shared_ptr<LocalTranscriber> m_localVoice;
    std::shared_ptr<LocalTranscriber> m_finishingVoice;
    UtteranceDetector m_detector;
    double m_latestLevel = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // Last, so the microphone stops before anything its callbacks use goes.
    MicStreamer m_mic;
};

}  // namespace taluvar
