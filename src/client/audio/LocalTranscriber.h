#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "client/platform/SpeechService.h"
#include "client/runtime/MainThreadDispatcher.h"
#include "client/runtime/Scheduler.h"

namespace taluvar {

// Speech to text on this machine for one listening turn at a time: start(),
// feed microphone chunks, end() with a callback that receives exactly one
// outcome. Everything but append() runs on the main thread.
class LocalTranscriber : public std::enable_shared_from_this<LocalTranscriber> {
  public:
    struct Failure {
        enum class Kind { unsupportedLanguage, notAuthorized, nothingHeard };
        Kind kind = Kind::nothingHeard;
        std::string localeId;  // only for unsupportedLanguage; "?" without any recogniser

        [[nodiscard]] static Failure unsupportedLanguage(std::string id) {
            return {Kind::unsupportedLanguage, std::move(id)};
        }
        [[nodiscard]] static Failure nothingHeard() { return {Kind::nothingHeard, {}}; }
        friend bool operator==(const Failure& a, const Failure& b) {
            return a.kind == b.kind && (a.kind != Kind::unsupportedLanguage || a.localeId == b.localeId);
        }
    };
    // The recognised text, or why there is none.
    using Result = std::variant<std::string, Failure>;

    struct Services {
        std::shared_ptr<SpeechService> speech;
        std::shared_ptr<MainThreadDispatcher> main;
        std::shared_ptr<Scheduler> scheduler;
    };

    static constexpr std::chrono::milliseconds endTimeout{4000};

    [[nodiscard]] static std::shared_ptr<LocalTranscriber> make(Services services,
                                                                std::optional<std::string> localeId,
                                                                bool offlineOnly);

    // Sorted by each language's name in itself, in code-point order after
    // canonical normalisation; equal names keep the service's order.
    [[nodiscard]] static std::vector<SpeechLocale> supportedLocales(SpeechService& speech);
    // Answers at once when already decided, otherwise later on the main thread.
    static void authorize(SpeechService& speech, MainThreadDispatcher& main, std::function<void(bool)> done);

    [[nodiscard]] bool languageIsOffline() const;
    [[nodiscard]] bool onDevice() const { return m_onDevice; }
    [[nodiscard]] std::optional<std::string> localeId() const;
    // Counts successful start() calls; an outcome belongs to the turn that began it.
    [[nodiscard]] uint64_t turn() const { return m_turn; }

    // Begins a new turn. A turn still running is cancelled, and a caller still
    // waiting for its outcome is answered with nothingHeard.
    [[nodiscard]] std::optional<Failure> start();
    // Called on the audio thread.
    void append(const std::vector<uint8_t>& pcm);
    // A callback given by an earlier end() and not yet answered gets nothingHeard.
    void end(std::function<void(Result)> done);

    // Set on the main thread, called there.
    std::function<void(const std::string&)> onPartial;

  private:
    LocalTranscriber(Services services, bool offlineOnly);

    void handle(uint64_t turn, std::optional<RecognitionResult> result, std::optional<PlatformError> error);
    void finish(uint64_t turn, Result result);
    void deliver(uint64_t turn, Result result);
    void timeout(uint64_t turn);
    void answerReplaced(std::function<void(Result)> done);
    void setRequest(std::shared_ptr<RecognitionTask> request);

    Services m_services;
    std::shared_ptr<SpeechRecognizer> m_recognizer;
    std::mutex m_requestMutex;
    std::shared_ptr<RecognitionTask> m_request;  // fed by append(); guarded by m_requestMutex
    std::shared_ptr<RecognitionTask> m_task;
    std::function<void(Result)> m_done;
    std::string m_latest;
    std::optional<Result> m_early;
    bool m_offlineOnly;
    bool m_onDevice = true;
    uint64_t m_turn = 0;
    TimerHandle m_timer;
};

}  // namespace taluvar
