#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "backends/linux/PocketSphinxSpeech.h"
#include "backends/linux/Resampler.h"
#include "backends/sim/ManualScheduler.h"
#include "client/audio/LocalTranscriber.h"
#include "support/MustRun.h"
#include "support/PumpedDispatcher.h"
#include "support/SpokenPhrase.h"
#include "support/TemporaryFolder.h"

namespace taluvar::linux_backend {
namespace {

using namespace std::chrono_literals;

std::vector<int16_t> sine(double hz, size_t n, double amplitude = 10000) {
    std::vector<int16_t> v(n);
    for (size_t i = 0; i < n; ++i) {
        v[i] =
            static_cast<int16_t>(std::lround(amplitude * std::sin(2 * std::acos(-1.0) * hz * i / 24000.0)));
    }
    return v;
}

double rms(const std::vector<int16_t>& v, size_t skip) {
    double sum = 0;
    for (size_t i = skip; i < v.size(); ++i) sum += double(v[i]) * v[i];
    return std::sqrt(sum / double(v.size() - skip));
}

TEST(Resampler, KeepsSpeechFrequenciesDropsWhatWouldAliasAndIgnoresChunking) {
    auto low = sine(1000, 24000);
    Resampler whole;
    auto out = whole.push(low);
    EXPECT_NEAR(double(out.size()), 16000, 1);
    EXPECT_NEAR(rms(out, 100), 10000 / std::sqrt(2.0), 300);

    // The same signal in uneven chunks gives the same samples.
    Resampler chunked;
    std::vector<int16_t> pieces;
    for (size_t at = 0, step = 1; at < low.size(); at += step, step = step % 997 + 7) {
        std::vector<int16_t> part(low.begin() + at, low.begin() + std::min(low.size(), at + step));
        auto o = chunked.push(part);
        pieces.insert(pieces.end(), o.begin(), o.end());
    }
    EXPECT_EQ(pieces, out);

    Resampler high;
    EXPECT_LT(rms(high.push(sine(10000, 24000)), 100), 1000);  // above 8 kHz: mostly filtered out
}

TEST(PocketSphinxSpeech, OffersEnglishOnlyAndNamesLocales) {
    PocketSphinxSpeech speech(std::make_shared<test::PumpedDispatcher>());
    auto locales = speech.supportedLocales();
    ASSERT_EQ(locales.size(), 1u) << "is the en-us model installed?";
    EXPECT_EQ(locales[0].id, "en-US");
    for (const char* id : {"en-US", "en_US.UTF-8", "en", "EN-us"}) EXPECT_TRUE(speech.recognizer(id)) << id;
    for (const char* id : {"de-DE", "fr", "", "C"}) EXPECT_FALSE(speech.recognizer(id)) << id;
    EXPECT_EQ(speech.recognizer("en-US")->localeId(), "en-US");

    PocketSphinxSpeech missing(std::make_shared<test::PumpedDispatcher>(), "/nonexistent");
    EXPECT_TRUE(missing.supportedLocales().empty());
    EXPECT_FALSE(missing.recognizer("en-US"));

    struct Case {
        const char* posix;
        const char* tag;
    };
    for (const Case& c : {Case{"de_DE.UTF-8@euro", "de-DE"}, Case{"en_US", "en-US"}, Case{"C.UTF-8", ""},
                          Case{"POSIX", ""}, Case{"fr", "fr"}}) {
        EXPECT_EQ(PocketSphinxSpeech::languageTag(c.posix), c.tag) << c.posix;
    }
}

// A decoder holds about 90 MB: kept after a recognition so the next one
// starts at once, and freed once no recognition has used it for a while.
TEST(PocketSphinxSpeech, AFinishedDecoderIsKeptForTheNextRecognitionAndFreedWhenLeftIdle) {
    auto main = std::make_shared<test::PumpedDispatcher>();
    auto clock = std::make_shared<sim::ManualScheduler>();
    PocketSphinxSpeech speech(main, PocketSphinxSpeech::installedModelDir(), clock);
    ASSERT_FALSE(speech.supportedLocales().empty()) << "is the en-us model installed?";
    auto recognise = [&] {
        bool finished = false;
        auto task = speech.recognizer("en-US")->start(
            true, [&](std::optional<RecognitionResult> result, std::optional<PlatformError> error) {
                EXPECT_FALSE(error) << error->message;
                finished = finished || (result && result->isFinal) || error;
            });
        task->append(std::vector<int16_t>(4800, 0));
        task->endAudio();
        ASSERT_TRUE(main->runUntil([&] { return finished; }, 30s));
        task.reset();  // its thread has handed the decoder back
    };
    recognise();
    EXPECT_EQ(speech.idleDecoderCount(), 1u);
    const auto lifetime =
        std::chrono::duration_cast<std::chrono::milliseconds>(PocketSphinxSpeech::idleDecoderLifetime);
    clock->advance(lifetime - 1s);
    EXPECT_EQ(speech.idleDecoderCount(), 1u) << "freed too soon";
    recognise();  // takes the idle decoder and hands it back: its time starts again
    EXPECT_EQ(speech.idleDecoderCount(), 1u);
    clock->advance(2s);
    EXPECT_EQ(speech.idleDecoderCount(), 1u) << "freed by the first recognition's timer";
    clock->advance(lifetime);
    EXPECT_EQ(speech.idleDecoderCount(), 0u) << "an idle decoder is held for good";
}

TEST(PocketSphinxSpeech, RecognisesASpokenPhraseThroughTheTranscriber) {
    if (std::system("command -v flite >/dev/null && command -v sox >/dev/null") != 0) {
        if (test::mustRun()) FAIL() << "flite and sox are needed";
        GTEST_SKIP() << "flite and sox are needed";
    }
    std::vector<int16_t> samples;
    {
        test::TemporaryFolder dir("noravel-speech-");
        samples = test::spokenPhrase("open the settings window", dir.path());
    }
    ASSERT_GT(samples.size(), 24000u);

    auto main = std::make_shared<test::PumpedDispatcher>();
    auto speech = std::make_shared<PocketSphinxSpeech>(main);
    // The timeout never fires: only the recogniser can end this turn.
    auto transcriber =
        LocalTranscriber::make({speech, main, std::make_shared<sim::ManualScheduler>()}, "en-US", true);
    std::vector<std::string> partials;
    transcriber->onPartial = [&](const std::string& p) { partials.push_back(p); };
    ASSERT_FALSE(transcriber->start());
    EXPECT_TRUE(transcriber->onDevice());
    for (size_t at = 0; at < samples.size(); at += 960) {
        size_t n = std::min<size_t>(960, samples.size() - at);
        std::vector<uint8_t> chunk;
        for (size_t i = 0; i < n; ++i) {
            auto v = static_cast<uint16_t>(samples[at + i]);
            chunk.push_back(static_cast<uint8_t>(v & 0xFF));
            chunk.push_back(static_cast<uint8_t>(v >> 8));
        }
        transcriber->append(chunk);
    }
    std::optional<LocalTranscriber::Result> outcome;
    transcriber->end([&](LocalTranscriber::Result r) { outcome = std::move(r); });
    ASSERT_TRUE(main->runUntil([&] { return outcome.has_value(); }, 30s));

    const auto* text = std::get_if<std::string>(&*outcome);
    ASSERT_TRUE(text) << "nothing heard";
    bool anyWord = false;
    for (const char* word : {"open", "settings", "window"}) anyWord |= text->find(word) != std::string::npos;
    EXPECT_TRUE(anyWord) << *text;
    EXPECT_FALSE(partials.empty());
}

}  // namespace
}  // namespace taluvar::linux_backend
