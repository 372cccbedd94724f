#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace taluvar {

// Finds spoken utterances in a stream of microphone chunks by their level:
// keeps the latest chunks from before an onset, so the first syllable is not
// lost, and ends an utterance after a pause or at its longest. Times are
// seconds of a steady clock, so a change of the wall clock cannot end or
// stretch an utterance.
class UtteranceDetector {
  public:
    using Chunk = std::vector<uint8_t>;

    // Levels are the microphone's 0 to 1.
    static constexpr double onsetLevel = 0.08;  // strictly above starts an utterance
    static constexpr double voiceLevel = 0.05;  // strictly above counts as voice during one
    static constexpr size_t preRollChunks = 12;
    static constexpr double shortestSeconds = 0.25;
    static constexpr double pauseSeconds = 0.55;
    static constexpr double longestSeconds = 20;

    // While waiting for speech: keeps the chunk and says whether speech begins with it.
    [[nodiscard]] bool onset(Chunk chunk, double level);
    // The utterance begins: the kept chunks, oldest first, the onset chunk last.
    [[nodiscard]] std::vector<Chunk> begin(double now);
    // During an utterance, once its chunk is handed on: whether it ends here.
    [[nodiscard]] bool ends(double level, double now);

    void dropPreRoll() { m_preRoll.clear(); }
    // Back to waiting with nothing kept and no utterance times.
    void reset();
    [[nodiscard]] size_t preRollSize() const { return m_preRoll.size(); }

  private:
    std::deque<Chunk> m_preRoll;
    double m_started = -1e300;
    double m_lastVoice = -1e300;
};

}  // namespace taluvar
