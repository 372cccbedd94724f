#include "client/audio/LocalTranscriber.h"

#include <algorithm>

#include "core/text/Unicode.h"
#include "core/text/Whitespace.h"

namespace taluvar {

namespace {

std::vector<uint32_t> sortKey(const SpeechLocale& locale) {
    const std::string& name = locale.nativeName.empty() ? locale.id : locale.nativeName;
    std::u32string points = unicode::toCodePoints(unicode::nfcNormalized(name));
    return {points.begin(), points.end()};
}

// Any Unicode white space counts: a recogniser may give a no-break or an
// ideographic space for silence.
bool blankText(const std::string& text) {
    return trimmedWhitespace(text).empty();
}

}  // namespace

LocalTranscriber::LocalTranscriber(Services services, bool offlineOnly)
    : m_services(std::move(services)), m_offlineOnly(offlineOnly) {}

std::shared_ptr<LocalTranscriber> LocalTranscriber::make(Services services,
                                                         std::optional<std::string> localeId,
                                                         bool offlineOnly) {
    std::shared_ptr<LocalTranscriber> t(new LocalTranscriber(std::move(services), offlineOnly));
    std::string id;
    if (localeId && !localeId->empty()) {
        id = *localeId;
    } else {
        std::vector<std::string> preferred = t->m_services.speech->preferredLanguages();
        id = preferred.empty() ? std::string("en-US") : preferred.front();
    }
    t->m_recognizer = t->m_services.speech->recognizer(id);
    if (!t->m_recognizer) t->m_recognizer = t->m_services.speech->defaultRecognizer();
    return t;
}

std::vector<SpeechLocale> LocalTranscriber::supportedLocales(SpeechService& speech) {
    std::vector<std::pair<std::vector<uint32_t>, SpeechLocale>> keyed;
    for (auto& l : speech.supportedLocales()) keyed.emplace_back(sortKey(l), std::move(l));
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<SpeechLocale> out;
    out.reserve(keyed.size());
    for (auto& k : keyed) out.push_back(std::move(k.second));
    return out;
}

void LocalTranscriber::authorize(SpeechService& speech, MainThreadDispatcher& main,
                                 std::function<void(bool)> done) {
    SpeechAuthorization status = speech.authorization();
    if (status != SpeechAuthorization::notDetermined) {
        if (done) done(status == SpeechAuthorization::authorized);
        return;
    }
    speech.requestAuthorization([&main, done = std::move(done)](SpeechAuthorization answer) {
        main.post([done, answer] {
            if (done) done(answer == SpeechAuthorization::authorized);
        });
    });
}

bool LocalTranscriber::languageIsOffline() const {
    return m_recognizer && m_recognizer->supportsOnDevice();
}

std::optional<std::string> LocalTranscriber::localeId() const {
    if (!m_recognizer) return std::nullopt;
    return m_recognizer->localeId();
}

void LocalTranscriber::setRequest(std::shared_ptr<RecognitionTask> request) {
    std::lock_guard lock(m_requestMutex);
    m_request = std::move(request);
}

std::optional<LocalTranscriber::Failure> LocalTranscriber::start() {
    if (!m_recognizer) return Failure::unsupportedLanguage("?");
    m_onDevice = m_recognizer->supportsOnDevice();
    if (!m_onDevice && (m_offlineOnly || !m_recognizer->isAvailable())) {
        return Failure::unsupportedLanguage(m_recognizer->localeId());
    }

    // The previous turn ends here: its task must not deliver into this one,
    // and whoever waits for its outcome must not wait forever.
    if (m_task) m_task->cancel();
    m_task.reset();
    setRequest(nullptr);
    m_timer.cancel();
    if (m_done) answerReplaced(std::exchange(m_done, nullptr));
    uint64_t turn = ++m_turn;

    m_latest.clear();
    m_early.reset();
    std::weak_ptr<LocalTranscriber> weak = weak_from_this();
    m_task = m_recognizer->start(m_onDevice, [weak, turn](std::optional<RecognitionResult> result,
                                                          std::optional<PlatformError> error) {
        if (auto self = weak.lock()) self->handle(turn, std::move(result), std::move(error));
    });
    setRequest(m_task);
    return std::nullopt;
}

void LocalTranscriber::handle(uint64_t turn, std::optional<RecognitionResult> result,
                              std::optional<PlatformError> error) {
    if (turn != m_turn) return;  // a cancelled turn speaking late
    if (result) {
        m_latest = result->text;
        if (!result->text.empty()) {
            auto partial = onPartial;
            m_services.main->post([partial, text = result->text] {
                if (partial) partial(text);
            });
        }
        if (result->isFinal) finish(turn, result->text);
        return;
    }
    if (error) {
        if (!m_latest.empty()) {
            finish(turn, m_latest);
        } else {
            finish(turn, Failure::nothingHeard());
        }
    }
}

void LocalTranscriber::append(const std::vector<uint8_t>& pcm) {
    std::shared_ptr<RecognitionTask> request;
    {
        std::lock_guard lock(m_requestMutex);
        request = m_request;
    }
    if (!request || pcm.size() < 2) return;
    size_t frames = pcm.size() / 2;
    std::vector<int16_t> samples(frames);
    for (size_t i = 0; i < frames; ++i) {
        samples[i] = static_cast<int16_t>(static_cast<uint16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8)));
    }
    request->append(samples);
}

void LocalTranscriber::end(std::function<void(Result)> done) {
    if (m_done) answerReplaced(std::exchange(m_done, nullptr));
    m_done = std::move(done);
    if (m_early) {
        Result early = std::move(*m_early);
        m_early.reset();
        finish(m_turn, std::move(early));
        return;
    }
    std::shared_ptr<RecognitionTask> request;
    {
        std::lock_guard lock(m_requestMutex);
        request = m_request;
    }
    if (request) request->endAudio();
    m_timer.cancel();
    auto self = shared_from_this();
    uint64_t turn = m_turn;
    m_timer = m_services.scheduler->after(
        endTimeout, [self, turn] { self->m_services.main->post([self, turn] { self->timeout(turn); }); });
}

void LocalTranscriber::timeout(uint64_t turn) {
    if (turn != m_turn || !m_done) return;
    if (m_task) m_task->cancel();
    if (!m_latest.empty()) {
        finish(turn, m_latest);
    } else {
        finish(turn, Failure::nothingHeard());
    }
}

void LocalTranscriber::finish(uint64_t turn, Result result) {
    std::weak_ptr<LocalTranscriber> weak = weak_from_this();
    m_services.main->post([weak, turn, result = std::move(result)]() mutable {
        if (auto self = weak.lock()) self->deliver(turn, std::move(result));
    });
}

void LocalTranscriber::deliver(uint64_t turn, Result result) {
    if (turn != m_turn) return;
    if (!m_done) {
        m_early = std::move(result);
        return;
    }
    auto done = std::exchange(m_done, nullptr);
    m_timer.cancel();
    setRequest(nullptr);
    m_task.reset();
    if (auto* text = std::get_if<std::string>(&result); text && blankText(*text)) {
        result = Failure::nothingHeard();
    }
    done(std::move(result));
}

void LocalTranscriber::answerReplaced(std::function<void(Result)> done) {
    m_services.main->post([done = std::move(done)] { done(Failure::nothingHeard()); });
}

}  // namespace taluvar
