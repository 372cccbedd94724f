#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "backends/linux/PulseAudioInput.h"
#include "backends/linux/PulseAudioOutput.h"
#include "client/audio/AudioLevel.h"
#include "client/audio/MicStreamer.h"
#include "client/audio/VoicePlayer.h"
#include "support/MustRun.h"

namespace taluvar::linux_backend {
namespace {

using namespace std::chrono_literals;

// 440 Hz at peak 16384 as the brain's voice payload.
std::vector<uint8_t> tone(double seconds) {
    auto n = static_cast<size_t>(seconds * 24000);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < n; ++i) {
        auto v = static_cast<int16_t>(std::lround(16384 * std::sin(2 * std::acos(-1.0) * 440 * i / 24000.0)));
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) & 0xFF));
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    }
    return out;
}

std::vector<int16_t> samplesOf(const std::vector<uint8_t>& chunk) {
    std::vector<int16_t> s(chunk.size() / 2);
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<int16_t>(static_cast<uint16_t>(chunk[2 * i] | (chunk[2 * i + 1] << 8)));
    }
    return s;
}

class PulseAudio : public ::testing::Test {
  protected:
    void SetUp() override {
        PulseLoop probe("Noravel test");
        PlatformStatus s = probe.begin();
        if (s.ok()) s = probe.waitReady(3s);
        if (!s.ok()) {
            if (test::mustRun()) FAIL() << "no sound server: " << s.error().message;
            GTEST_SKIP() << "no sound server: " << s.error().message;
        }
    }
};

// Silence, so the other test's tone through the same sink is heard as it is.
TEST_F(PulseAudio, AFloodOfVoiceKeepsAtMostAMinuteQueuedAndAFlushGivesItBack) {
    PulseAudioOutput out;
    ASSERT_TRUE(out.start().ok());
    for (int i = 0; i < 5; ++i) out.schedule(std::vector<float>(24000 * 40, 0.0f));
    EXPECT_LE(out.queuedSamples(), AudioOutput::maxQueuedSamples);
    EXPECT_GT(out.queuedSamples(), AudioOutput::maxQueuedSamples - 24000 * 5);
    out.flush();
    EXPECT_EQ(out.queuedSamples(), 0u);
    out.stop();
}

void flushDropsQueuedVoice();

// The test session's default source is the monitor of the default (null) sink,
// so what the player sends comes back through the microphone. One test, so
// that nothing else plays into the sink meanwhile.
TEST_F(PulseAudio, PlayedVoiceComesBackAsFullChunksAtItsLevelAndFlushSilencesIt) {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::vector<uint8_t>> chunks;
    std::vector<double> levels;
    int toneChunks = 0;

    MicStreamer mic(std::make_shared<PulseAudioInput>());
    mic.onChunk = [&](const std::vector<uint8_t>& c) {
        std::lock_guard lock(mutex);
        chunks.push_back(c);
        if (c.size() == 1920 && AudioLevel::rms(samplesOf(c)) > 0.3) ++toneChunks;
        wake.notify_all();
    };
    mic.onLevel = [&](double l) {
        std::lock_guard lock(mutex);
        levels.push_back(l);
    };
    ASSERT_TRUE(mic.start().ok());

    VoicePlayer player(std::make_shared<PulseAudioOutput>());
    auto voice = tone(1.0);
    // Three payloads back to back, as the brain streams them.
    for (size_t part = 0; part < 3; ++part) {
        player.play(
            std::vector<uint8_t>(voice.begin() + static_cast<std::ptrdiff_t>(part * voice.size() / 3),
                                 voice.begin() + static_cast<std::ptrdiff_t>((part + 1) * voice.size() / 3)));
    }
    ASSERT_TRUE(player.started());
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(wake.wait_for(lock, 5s, [&] { return toneChunks >= 10; }))
            << chunks.size() << " chunks, " << toneChunks << " with the tone";
    }
    mic.stop();
    player.stop();

    ASSERT_GE(chunks.size(), 2u);
    for (size_t i = 0; i + 1 < chunks.size(); ++i) ASSERT_EQ(chunks[i].size(), 1920u) << i;
    EXPECT_LE(chunks.back().size(), 1920u);
    // A whole chunk inside the tone has its RMS: 16384 / sqrt 2, at about -9 dBFS.
    double best = 0;
    for (const auto& c : chunks) {
        if (c.size() == 1920) best = std::max(best, AudioLevel::rms(samplesOf(c)) * 32768);
    }
    EXPECT_NEAR(best, 11585, 150);
    double loudest = *std::max_element(levels.begin(), levels.end());
    EXPECT_NEAR(loudest, (20 * std::log10(16384 / 32768.0 / std::sqrt(2.0)) + 50) / 50, 0.02);

    flushDropsQueuedVoice();
}

void flushDropsQueuedVoice() {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<double> rmsSeen;
    MicStreamer mic(std::make_shared<PulseAudioInput>());
    mic.onChunk = [&](const std::vector<uint8_t>& c) {
        std::lock_guard lock(mutex);
        rmsSeen.push_back(AudioLevel::rms(samplesOf(c)));
        wake.notify_all();
    };
    ASSERT_TRUE(mic.start().ok());
    auto loud = [](double r) { return r > 0.3; };

    VoicePlayer player(std::make_shared<PulseAudioOutput>());
    player.play(tone(10.0));  // far more than the server holds at once
    size_t before = 0;
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(wake.wait_for(lock, 5s,
                                  [&] { return std::count_if(rmsSeen.begin(), rmsSeen.end(), loud) >= 3; }));
    }
    player.flush();
    {
        std::unique_lock lock(mutex);
        before = rmsSeen.size();
        // Two seconds of recording after the flush.
        ASSERT_TRUE(wake.wait_for(lock, 5s, [&] { return rmsSeen.size() >= before + 50; }));
    }
    mic.stop();
    player.stop();
    std::lock_guard lock(mutex);
    EXPECT_LT(rmsSeen.back(), 0.01);
    auto loudAfter =
        std::count_if(rmsSeen.begin() + static_cast<std::ptrdiff_t>(before), rmsSeen.end(), loud);
    EXPECT_LE(loudAfter, 10);  // at most what the server already held
}

}  // namespace
}  // namespace taluvar::linux_backend
