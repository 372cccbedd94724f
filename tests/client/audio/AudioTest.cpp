#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "backends/sim/SimDesktop.h"
#include "client/audio/AudioLevel.h"
#include "client/audio/MicStreamer.h"
#include "client/audio/PCMChunker.h"
#include "client/audio/PCMConverter.h"
#include "client/audio/VoicePlayer.h"

namespace taluvar {
namespace {

std::vector<int16_t> ramp(size_t n, int start = 0) {
    std::vector<int16_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<int16_t>(start + static_cast<int>(i));
    return v;
}

TEST(PCMChunker, CutsFortyMillisecondChunksAndFlushesTheRest) {
    PCMChunker chunker;
    EXPECT_EQ(chunker.samplesPerChunk(), 960);
    auto chunks = chunker.push(ramp(2000));
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].size(), 1920u);
    EXPECT_EQ(chunks[1].size(), 1920u);
    // The second chunk starts at sample 960, low byte first.
    EXPECT_EQ(chunks[1][0], 960 & 0xFF);
    EXPECT_EQ(chunks[1][1], 960 >> 8);
    EXPECT_EQ(chunker.pending().size(), 80u);

    // Pushes that complete nothing keep adding to the remainder.
    EXPECT_TRUE(chunker.push(ramp(100)).empty());
    EXPECT_EQ(chunker.push(ramp(780)).size(), 1u);
    EXPECT_TRUE(chunker.pending().empty());

    EXPECT_TRUE(chunker.push(ramp(80)).empty());
    auto rest = chunker.flush();
    ASSERT_TRUE(rest.has_value());
    EXPECT_EQ(rest->size(), 160u);
    EXPECT_FALSE(chunker.flush().has_value());
}

TEST(PCMChunker, ChunkLengthsAndRefusals) {
    struct Case {
        int64_t ms, rate;
        std::optional<int64_t> samples;
    };
    for (const Case& c : std::vector<Case>{{40, 24000, 960},
                                           {20, 24000, 480},
                                           {30, 16000, 480},
                                           {19, 24000, std::nullopt},
                                           {41, 24000, std::nullopt},
                                           {40, 0, std::nullopt},
                                           {40, 20, std::nullopt},  // less than one sample a chunk
                                           {40, INT64_MAX, std::nullopt}}) {
        auto made = PCMChunker::make(c.ms, c.rate);
        ASSERT_EQ(made.has_value(), c.samples.has_value()) << c.ms << " ms at " << c.rate;
        if (made) {
            EXPECT_EQ(made->samplesPerChunk(), *c.samples);
        }
    }
}

TEST(PCMChunker, LittleEndianWritesLowByteFirst) {
    EXPECT_EQ(PCMChunker::littleEndian(std::vector<int16_t>{1, -2}),
              (std::vector<uint8_t>{0x01, 0x00, 0xFE, 0xFF}));
    EXPECT_TRUE(PCMChunker::littleEndian(std::vector<int16_t>{}).empty());
}

TEST(AudioLevel, RmsAndLevel) {
    EXPECT_EQ(AudioLevel::rms({}), 0);
    EXPECT_DOUBLE_EQ(AudioLevel::rms({16384, -16384, 16384, -16384}), 0.5);
    EXPECT_EQ(AudioLevel::level({}), 0);
    EXPECT_EQ(AudioLevel::level({0, 0, 0}), 0);
    EXPECT_NEAR(AudioLevel::level(std::vector<int16_t>(100, 328)), 0.2, 0.001);
    EXPECT_NEAR(AudioLevel::level(std::vector<int16_t>(100, 32767)), 1.0, 0.0001);
    EXPECT_EQ(AudioLevel::level(std::vector<int16_t>(100, -32768)), 1.0);
    // -25 dBFS is half way.
    auto amp = static_cast<int16_t>(std::lround(32768 * std::pow(10.0, -25.0 / 20)));
    EXPECT_NEAR(AudioLevel::level(std::vector<int16_t>(100, amp)), 0.5, 0.001);
    EXPECT_EQ(AudioLevel::level(std::vector<int16_t>(100, 1)), 0);  // far below -50 dBFS
}

TEST(PCMConverter, PassesTwentyFourKilohertzMonoThroughAndResamplesOtherFormats) {
    auto same = PCMConverter::make(24000, 1);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->convert({24000, 1, {1, -2, 3}}), (std::vector<int16_t>{1, -2, 3}));
    EXPECT_TRUE(same->convert({48000, 1, {1, 2}}).empty());  // not its format

    // 48 kHz stereo: channels are averaged and every second frame is kept,
    // also across buffer boundaries.
    auto conv = PCMConverter::make(48000, 2);
    ASSERT_TRUE(conv);
    std::vector<int16_t> all;
    for (int b = 0; b < 3; ++b) {
        std::vector<int16_t> stereo;
        for (int i = 0; i < 1023; ++i) {
            int v = b * 1023 + i;
            stereo.push_back(static_cast<int16_t>(v - 10));
            stereo.push_back(static_cast<int16_t>(v + 10));
        }
        auto out = conv->convert({48000, 2, stereo});
        all.insert(all.end(), out.begin(), out.end());
    }
    ASSERT_EQ(all.size(), 3u * 1023 / 2 + 1);
    for (size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i], static_cast<int16_t>(2 * i)) << i;

    EXPECT_FALSE(PCMConverter::make(0, 1));
    EXPECT_FALSE(PCMConverter::make(24000, 0));
}

struct MicFixture : ::testing::Test {
    std::shared_ptr<sim::SimDesktop> desktop = sim::SimDesktop::create();
    Platform platform = desktop->platform();
    MicStreamer mic{platform.audioIn};
    std::vector<std::vector<uint8_t>> chunks;
    std::vector<double> levels;

    void SetUp() override {
        mic.onChunk = [this](const std::vector<uint8_t>& c) { chunks.push_back(c); };
        mic.onLevel = [this](double l) { levels.push_back(l); };
    }
};

TEST_F(MicFixture, DeliversChunksAndLevelsAndAShorterLastChunkAtStop) {
    ASSERT_TRUE(mic.start().ok());
    EXPECT_TRUE(mic.running());
    desktop->feedMicrophone({24000, 1, std::vector<int16_t>(1024, 328)});
    desktop->feedMicrophone({24000, 1, std::vector<int16_t>(1024, 0)});
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_NEAR(levels[0], 0.2, 0.001);
    EXPECT_EQ(levels[1], 0);
    ASSERT_EQ(chunks.size(), 2u);  // 2048 samples: two whole chunks, 128 pending
    EXPECT_EQ(chunks[0].size(), 1920u);

    mic.stop();
    EXPECT_FALSE(mic.running());
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[2].size(), 256u);
    // Every sample arrived once, in order.
    size_t total = 0;
    for (const auto& c : chunks) total += c.size() / 2;
    EXPECT_EQ(total, 2048u);

    mic.stop();  // a second stop hands out nothing
    EXPECT_EQ(chunks.size(), 3u);
    desktop->feedMicrophone({24000, 1, std::vector<int16_t>(1024, 0)});
    EXPECT_EQ(chunks.size(), 3u);
}

TEST_F(MicFixture, StartTwiceAsksOnceAndAFailedStartLeavesItStopped) {
    desktop->failCall("audioIn.start", PlatformError{"no microphone"});
    auto failed = mic.start();
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message, "no microphone");
    EXPECT_FALSE(mic.running());

    desktop->failCall("audioIn.start", std::nullopt);
    desktop->clearLogs();
    ASSERT_TRUE(mic.start().ok());
    ASSERT_TRUE(mic.start().ok());
    int starts = 0;
    for (const auto& c : desktop->calls()) starts += c.rfind("audioIn.start", 0) == 0;
    EXPECT_EQ(starts, 1);
    // Buffers in another format are converted before chunking.
    desktop->feedMicrophone({48000, 1, std::vector<int16_t>(1920, 100)});
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].size(), 1920u);
}

struct PlayerFixture : ::testing::Test {
    std::shared_ptr<sim::SimDesktop> desktop = sim::SimDesktop::create();
    Platform platform = desktop->platform();
    VoicePlayer player{platform.audioOut};

    [[nodiscard]] int count(const std::string& call) const {
        int n = 0;
        for (const auto& c : desktop->calls()) n += c.rfind(call, 0) == 0;
        return n;
    }
};

TEST_F(PlayerFixture, ConvertsSamplesAndIgnoresPartialSamples) {
    player.play({});
    player.play({0x01});
    EXPECT_FALSE(player.started());
    EXPECT_EQ(count("audioOut.start"), 0);

    player.play({0x00, 0x00, 0x00, 0x40, 0x00, 0xC0, 0xFF, 0x7F, 0x55});  // odd last byte dropped
    EXPECT_TRUE(player.started());
    auto played = desktop->scheduledAudio();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0], (std::vector<float>{0.0f, 0.5f, -0.5f, static_cast<float>(32767 / 32768.0)}));
}

TEST_F(PlayerFixture, QueuesPayloadsInOrderAndFlushDropsWhatIsScheduled) {
    player.flush();  // before anything played: nothing to do
    EXPECT_EQ(count("audioOut.flush"), 0);

    player.play({0x00, 0x40});
    player.play({0x00, 0xC0, 0x00, 0x40});
    auto played = desktop->scheduledAudio();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[1].size(), 2u);
    EXPECT_EQ(count("audioOut.start"), 1);

    player.flush();
    EXPECT_EQ(count("audioOut.flush"), 1);
    EXPECT_TRUE(desktop->scheduledAudio().empty());
    EXPECT_TRUE(player.started());
    // The next payload plays at once, without a new set-up.
    player.play({0x00, 0x40});
    EXPECT_EQ(desktop->scheduledAudio().size(), 1u);
    EXPECT_EQ(count("audioOut.start"), 1);

    player.stop();
    EXPECT_FALSE(player.started());
    player.play({0x00, 0x40});
    EXPECT_EQ(count("audioOut.start"), 2);
}

TEST_F(PlayerFixture, AReplyLongerThanTheQueueKeepsOnlyItsNewestMinute) {
    // 70 s of samples counting up, so the kept part shows which end it is.
    const size_t frames = 24000 * 70;
    std::vector<uint8_t> payload(frames * 2);
    for (size_t i = 0; i < frames; ++i) payload[2 * i + 1] = static_cast<uint8_t>(i >= frames - 1 ? 0x40 : 0);
    player.play(payload);
    auto played = desktop->scheduledAudio();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].size(), AudioOutput::maxQueuedSamples);
    EXPECT_EQ(played[0].back(), 0.5f);
}

TEST_F(PlayerFixture, AFailedStartDropsThePayloadAndTheNextOneTriesAgain) {
    std::vector<double> levels;
    player.onLevel = [&](double l) { levels.push_back(l); };
    desktop->failCall("audioOut.start", PlatformError{"no sound server"});
    player.play({0x00, 0x80, 0x00, 0x80});  // full scale
    EXPECT_FALSE(player.started());
    EXPECT_TRUE(desktop->scheduledAudio().empty());
    desktop->failCall("audioOut.start", std::nullopt);
    player.play({0x01, 0x00});  // about -90 dBFS
    EXPECT_TRUE(player.started());
    EXPECT_EQ(desktop->scheduledAudio().size(), 1u);
    EXPECT_EQ(levels, (std::vector<double>{1.0, 0.0}));
}

}  // namespace
}  // namespace taluvar
