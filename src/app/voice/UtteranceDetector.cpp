#include "app/voice/UtteranceDetector.h"

namespace taluvar {

bool UtteranceDetector::onset(Chunk chunk, double level) {
    if (m_preRoll.size() >= preRollChunks) m_preRoll.pop_front();
    m_preRoll.push_back(std::move(chunk));
    return level > onsetLevel;
}

std::vector<UtteranceDetector::Chunk> UtteranceDetector::begin(double now) {
    std::vector<Chunk> chunks(std::make_move_iterator(m_preRoll.begin()),
                              std::make_move_iterator(m_preRoll.end()));
    m_preRoll.clear();
    m_started = m_lastVoice = now;
    return chunks;
}

bool UtteranceDetector::ends(double level, double now) {
    if (level > voiceLevel) m_lastVoice = now;
    const double heard = now - m_started;
    return (heard >= shortestSeconds && now - m_lastVoice >= pauseSeconds) || heard >= longestSeconds;
}

void UtteranceDetector::reset() {
    m_preRoll.clear();
    m_started = m_lastVoice = -1e300;
}

}  // namespace taluvar
