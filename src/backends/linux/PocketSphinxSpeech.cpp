#include "backends/linux/PocketSphinxSpeech.h"

#include <malloc.h>
#include <pocketsphinx.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "backends/linux/Resampler.h"
#include "client/runtime/SteadyScheduler.h"

namespace taluvar::linux_backend {

#ifndef TALUVAR_SPHINX_MODELDIR
#define TALUVAR_SPHINX_MODELDIR "/usr/share/pocketsphinx/model"
#endif

namespace {

constexpr const char* englishId = "en-US";

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool isEnglish(const std::string& localeId) {
    std::string tag = lower(PocketSphinxSpeech::languageTag(localeId));
    return tag == "en-us" || tag == "en";
}

}  // namespace

// Building a decoder takes about half a second, so finished recognitions hand
// theirs back for the next one; decoders left idle for a while are freed.
struct PocketSphinxSpeech::Decoders : std::enable_shared_from_this<Decoders> {
    std::string modelDir;
    // Not owned: a timer must never hold the last reference to its own scheduler.
    std::weak_ptr<Scheduler> scheduler;
    mutable std::mutex mutex;
    std::vector<ps_decoder_t*> idle;
    uint64_t returns = 0;  // tells a timer whether a decoder came back since it was set

    Decoders(std::string dir, std::weak_ptr<Scheduler> s)
        : modelDir(std::move(dir)), scheduler(std::move(s)) {}
    ~Decoders() {
        for (ps_decoder_t* d : idle) ps_free(d);
    }
    ps_decoder_t* take() {
        {
            std::lock_guard lock(mutex);
            if (!idle.empty()) {
                ps_decoder_t* d = idle.back();
                idle.pop_back();
                return d;
            }
        }
        std::string hmm = modelDir + "/en-us/en-us";
        std::string lm = modelDir + "/en-us/en-us.lm.bin";
        std::string dict = modelDir + "/en-us/cmudict-en-us.dict";
        cmd_ln_t* config =
            cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-lm", lm.c_str(), "-dict",
                        dict.c_str(), "-samprate", "16000", "-logfn", "/dev/null", nullptr);
        if (config == nullptr) return nullptr;
        ps_decoder_t* d = ps_init(config);
        cmd_ln_free_r(config);  // the decoder keeps its own reference
        return d;
    }
    void give(ps_decoder_t* d) {
        uint64_t mark = 0;
        {
            std::lock_guard lock(mutex);
            idle.push_back(d);
            mark = ++returns;
        }
        std::shared_ptr<Scheduler> timers = scheduler.lock();
        if (!timers) return;
        std::weak_ptr<Decoders> weak = weak_from_this();
        (void)timers->after(idleDecoderLifetime, [weak, mark] {
            if (auto self = weak.lock()) self->freeIdleUnlessReturnedSince(mark);
        });
    }
    void freeIdleUnlessReturnedSince(uint64_t mark) {
        std::vector<ps_decoder_t*> unused;
        {
            std::lock_guard lock(mutex);
            if (returns != mark) return;
            unused.swap(idle);
        }
        for (ps_decoder_t* d : unused) ps_free(d);
        // Its many small blocks sit in the middle of the heap, where free() leaves them mapped.
        if (!unused.empty()) malloc_trim(0);
    }
    size_t idleCount() const {
        std::lock_guard lock(mutex);
        return idle.size();
    }
};

namespace {

using Handler = std::function<void(std::optional<RecognitionResult>, std::optional<PlatformError>)>;

// One recognition: audio goes in on the caller's thread, decoding happens on
// the task's own thread.
class SphinxTask final : public RecognitionTask {
  public:
    SphinxTask(std::shared_ptr<PocketSphinxSpeech::Decoders> decoders,
               std::shared_ptr<MainThreadDispatcher> main, Handler handler)
        : m_decoders(std::move(decoders)),
          m_main(std::move(main)),
          m_handler(std::make_shared<Handler>(std::move(handler))),
          m_cancelled(std::make_shared<std::atomic<bool>>(false)) {
        m_thread = std::thread([this] { run(); });
    }
    ~SphinxTask() override {
        cancel();
        m_thread.join();
    }

    void append(const std::vector<int16_t>& samples) override {
        {
            std::lock_guard lock(m_mutex);
            if (m_ended) return;
            m_pending.push_back(samples);
        }
        m_wake.notify_one();
    }
    void endAudio() override {
        {
            std::lock_guard lock(m_mutex);
            m_ended = true;
        }
        m_wake.notify_one();
    }
    void cancel() override {
        m_cancelled->store(true);
        m_wake.notify_one();
    }

  private:
    void post(std::optional<RecognitionResult> result, std::optional<PlatformError> error) {
        auto cancelled = m_cancelled;
        auto handler = m_handler;
        m_main->post([cancelled, handler, result = std::move(result), error = std::move(error)] {
            if (!cancelled->load() && *handler) (*handler)(result, error);
        });
    }

    void run() {
        ps_decoder_t* decoder = m_decoders->take();
        if (decoder == nullptr) {
            post(std::nullopt, PlatformError{"the speech model could not be loaded"});
            return;
        }
        if (ps_start_utt(decoder) < 0) {
            m_decoders->give(decoder);
            post(std::nullopt, PlatformError{"speech recognition could not start"});
            return;
        }
        Resampler resampler;
        std::string heard;
        while (true) {
            std::vector<std::vector<int16_t>> batch;
            bool ended = false;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return m_cancelled->load() || m_ended || !m_pending.empty(); });
                batch.assign(m_pending.begin(), m_pending.end());
                m_pending.clear();
                ended = m_ended;
            }
            if (m_cancelled->load()) break;
            for (const auto& samples : batch) {
                std::vector<int16_t> at16k = resampler.push(samples);
                if (!at16k.empty()) ps_process_raw(decoder, at16k.data(), at16k.size(), FALSE, FALSE);
            }
            if (!batch.empty()) {
                int32 score = 0;
                const char* hyp = ps_get_hyp(decoder, &score);
                std::string text = hyp != nullptr ? hyp : "";
                if (!text.empty() && text != heard) {
                    heard = text;
                    post(RecognitionResult{text, false}, std::nullopt);
                }
            }
            if (ended) {
                ps_end_utt(decoder);
                int32 score = 0;
                const char* hyp = ps_get_hyp(decoder, &score);
                post(RecognitionResult{hyp != nullptr ? hyp : "", true}, std::nullopt);
                m_decoders->give(decoder);
                return;
            }
        }
        ps_end_utt(decoder);
        m_decoders->give(decoder);
    }

    std::shared_ptr<PocketSphinxSpeech::Decoders> m_decoders;
    std::shared_ptr<MainThreadDispatcher> m_main;
    std::shared_ptr<Handler> m_handler;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::vector<int16_t>> m_pending;
    bool m_ended = false;
    std::thread m_thread;
};

class SphinxRecognizer final : public SpeechRecognizer {
  public:
    SphinxRecognizer(std::shared_ptr<PocketSphinxSpeech::Decoders> decoders,
                     std::shared_ptr<MainThreadDispatcher> main)
        : m_decoders(std::move(decoders)), m_main(std::move(main)) {}
    [[nodiscard]] std::string localeId() const override { return englishId; }
    [[nodiscard]] bool supportsOnDevice() const override { return true; }
    [[nodiscard]] bool isAvailable() const override { return true; }
    std::shared_ptr<RecognitionTask> start(bool /*onDeviceOnly*/, Handler handler) override {
        return std::make_shared<SphinxTask>(m_decoders, m_main, std::move(handler));
    }

  private:
    std::shared_ptr<PocketSphinxSpeech::Decoders> m_decoders;
    std::shared_ptr<MainThreadDispatcher> m_main;
};

}  // namespace

PocketSphinxSpeech::PocketSphinxSpeech(std::shared_ptr<MainThreadDispatcher> main)
    : PocketSphinxSpeech(std::move(main), installedModelDir()) {}

PocketSphinxSpeech::PocketSphinxSpeech(std::shared_ptr<MainThreadDispatcher> main, std::string modelDir)
    : PocketSphinxSpeech(std::move(main), std::move(modelDir), std::make_shared<SteadyScheduler>()) {}

PocketSphinxSpeech::PocketSphinxSpeech(std::shared_ptr<MainThreadDispatcher> main, std::string modelDir,
                                       std::shared_ptr<Scheduler> scheduler)
    : m_main(std::move(main)),
      m_scheduler(std::move(scheduler)),
      m_modelDir(modelDir),
      m_decoders(std::make_shared<Decoders>(std::move(modelDir), m_scheduler)) {}

PocketSphinxSpeech::~PocketSphinxSpeech() = default;

size_t PocketSphinxSpeech::idleDecoderCount() const {
    return m_decoders->idleCount();
}

std::string PocketSphinxSpeech::installedModelDir() {
    return TALUVAR_SPHINX_MODELDIR;
}

bool PocketSphinxSpeech::modelInstalled() const {
    namespace fs = std::filesystem;
    std::error_code ec;
    return fs::is_directory(m_modelDir + "/en-us/en-us", ec) &&
           fs::is_regular_file(m_modelDir + "/en-us/en-us.lm.bin", ec) &&
           fs::is_regular_file(m_modelDir + "/en-us/cmudict-en-us.dict", ec);
}

std::vector<SpeechLocale> PocketSphinxSpeech::supportedLocales() {
    if (!modelInstalled()) return {};
    return {{englishId, "English (United States)"}};
}

std::shared_ptr<SpeechRecognizer> PocketSphinxSpeech::recognizer(const std::string& localeId) {
    if (!isEnglish(localeId) || !modelInstalled()) return nullptr;
    return std::make_shared<SphinxRecognizer>(m_decoders, m_main);
}

std::shared_ptr<SpeechRecognizer> PocketSphinxSpeech::defaultRecognizer() {
    auto preferred = preferredLanguages();
    if (preferred.empty()) return nullptr;
    return recognizer(preferred.front());
}

std::vector<std::string> PocketSphinxSpeech::preferredLanguages() {
    std::vector<std::string> out;
    auto add = [&](const std::string& posix) {
        std::string tag = languageTag(posix);
        if (!tag.empty() && std::find(out.begin(), out.end(), tag) == out.end()) out.push_back(tag);
    };
    // LANGUAGE is a colon-separated priority list; the locale variables follow it.
    if (const char* list = std::getenv("LANGUAGE"); list != nullptr && *list != '\0') {
        std::string s = list;
        size_t start = 0;
        while (start <= s.size()) {
            size_t colon = s.find(':', start);
            if (colon == std::string::npos) colon = s.size();
            add(s.substr(start, colon - start));
            start = colon + 1;
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* v = std::getenv(name); v != nullptr && *v != '\0') {
            add(v);
            break;
        }
    }
    return out;
}

void PocketSphinxSpeech::requestAuthorization(std::function<void(SpeechAuthorization)> done) {
    m_main->post([done = std::move(done)] {
        if (done) done(SpeechAuthorization::authorized);
    });
}

std::string PocketSphinxSpeech::languageTag(const std::string& posixLocale) {
    std::string s = posixLocale;
    s = s.substr(0, s.find_first_of(".@"));
    if (s.empty() || s == "C" || s == "POSIX") return {};
    std::replace(s.begin(), s.end(), '_', '-');
    return s;
}

}  // namespace taluvar::linux_backend
