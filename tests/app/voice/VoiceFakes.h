#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/voice/VoiceBuddy.h"
#include "app/voice/VoiceHost.h"
#include "app/voice/VoiceSession.h"

namespace taluvar::test {

// A scripted session: what the voice operations asked of it, in order, with
// the microphone frames it was handed among them.
class FakeVoiceSession final : public VoiceSession {
  public:
    class Sink final : public FrameSink {
      public:
        explicit Sink(FakeVoiceSession& session) : m_session(session) {}
        double now() const override { return m_session.clock; }
        void send(const MediaFrame& frame) override {
            std::lock_guard lock(m_session.mutex);
            m_session.frames.push_back(frame);
            m_session.log.push_back("frame " + std::to_string(frame.seq));
        }

      private:
        FakeVoiceSession& m_session;
    };

    void resumeInput() override { note("resumeInput"); }
    void userStop() override { note("userStop"); }
    void endAudio() override { note("endAudio"); }
    void startLive(const std::string& provider) override { note("startLive " + provider); }
    void stopLive() override { note("stopLive"); }
    std::shared_ptr<FrameSink> frameSink() override { return m_sink; }

    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex);
        return log;
    }
    std::vector<MediaFrame> sent() const {
        std::lock_guard lock(mutex);
        return frames;
    }

    double clock = 12.5;  // session seconds stamped on every frame
    mutable std::mutex mutex;
    std::vector<std::string> log;
    std::vector<MediaFrame> frames;

  private:
    void note(std::string call) {
        std::lock_guard lock(mutex);
        log.push_back(std::move(call));
    }
    std::shared_ptr<Sink> m_sink = std::make_shared<Sink>(*this);
};

// The application state's voice fields and the settings they read.
class FakeVoiceHost final : public VoiceHost {
  public:
    std::string liveProviderValue = "auto";
    std::string providerValue = "demo";
    std::string voiceEngineValue = "auto";
    std::string voiceLocaleValue;
    bool localVoice = false;
    std::optional<std::string> missing;
    std::set<std::string> keys;
    bool screen = true;
    ConnectionStatus statusValue = ConnectionStatus::off();
    std::unique_ptr<FakeVoiceSession> session;
    // A session of the test's own, in place of the scripted one.
    VoiceSession* external = nullptr;
    // What connect() does; by default it makes a session that is connecting.
    std::function<void()> onConnect = [this] {
        if (!session) session = std::make_unique<FakeVoiceSession>();
        statusValue = ConnectionStatus::connecting();
    };
    int connects = 0;
    std::vector<std::string> asked;
    std::function<void(const std::string&)> onAsk;
    bool running = false;
    int drops = 0;

    bool listeningValue = false, liveValue = false, localLive = false;
    std::optional<std::string> liveDetail, liveError, lastError;
    std::optional<ErrorAction> lastErrorAction;

    std::string liveProvider() const override { return liveProviderValue; }
    std::string provider() const override { return providerValue; }
    std::string voiceEngine() const override { return voiceEngineValue; }
    std::string voiceLocale() const override { return voiceLocaleValue; }
    bool usesLocalVoice() const override { return localVoice; }
    std::optional<std::string> missingKey() const override { return missing; }
    bool hasKey(const std::string& account) const override { return keys.count(account) > 0; }
    bool screenPermitted() const override { return screen; }
    ConnectionStatus status() const override { return statusValue; }
    VoiceSession* voiceSession() const override { return external ? external : session.get(); }
    void connect() override {
        ++connects;
        if (onConnect) onConnect();
    }
    void ask(const std::string& text, bool fromPopover) override {
        asked.push_back(text + (fromPopover ? " (popover)" : ""));
        if (onAsk) onAsk(text);
    }
    bool taskRunning() const override { return running; }
    void dropPendingText() override { ++drops; }
    bool listening() const override { return listeningValue; }
    void setListeningFlag(bool listening) override { listeningValue = listening; }
    bool live() const override { return liveValue; }
    void setLiveFlag(bool live) override { liveValue = live; }
    void setLiveDetail(std::optional<std::string> detail) override { liveDetail = std::move(detail); }
    void setLiveError(std::optional<std::string> error) override { liveError = std::move(error); }
    void setLastError(std::optional<std::string> error, std::optional<ErrorAction> action) override {
        lastError = std::move(error);
        lastErrorAction = action;
    }
    bool localLiveActive() const override { return localLive; }
    void setLocalLiveActive(bool active) override { localLive = active; }

    void connected() { statusValue = ConnectionStatus::connected(); }
};

// The companion figure, as a list of what it was told.
class FakeVoiceBuddy final : public VoiceBuddy {
  public:
    BuddyState current = BuddyState::idle;
    std::vector<std::string> log;
    double level = 0;

    BuddyState state() const override { return current; }
    void set(BuddyState state, std::optional<std::string> text) override {
        current = state;
        log.push_back("set " + std::string(rawValue(state)) + (text ? " \"" + *text + "\"" : ""));
    }
    void showError(const std::string& text) override {
        current = BuddyState::error;
        log.push_back("error " + text);
    }
    void say(const std::string& text) override { log.push_back("say " + text); }
    void transcript(const std::string& text) override { log.push_back("transcript " + text); }
    void setMicLevel(double l) override { level = l; }
    std::string last() const { return log.empty() ? std::string() : log.back(); }
};

}  // namespace taluvar::test
