#include "client/audio/MicStreamer.h"

#include "client/audio/AudioLevel.h"

namespace taluvar {

namespace {
constexpr int64_t framesPerBuffer = 1024;
}

MicStreamer::MicStreamer(std::shared_ptr<AudioInput> input)
    : m_input(std::move(input)), m_tap(std::make_shared<Tap>()) {}

MicStreamer::~MicStreamer() {
    if (m_running) m_input->stop();
}

void MicStreamer::Tap::handle(const AudioInputBuffer& buffer) {
    // A converter that cannot take this buffer's format is made afresh from it.
    if (!converter || !converter->accepts(buffer)) {
        converter = PCMConverter::make(buffer.sampleRate, buffer.channels);
        if (!converter) return;
    }
    std::vector<int16_t> samples = converter->convert(buffer);
    if (samples.empty()) return;
    if (onLevel) onLevel(AudioLevel::level(samples));
    for (const auto& chunk : chunker.push(samples)) {
        if (onChunk) onChunk(chunk);
    }
}

PlatformStatus MicStreamer::start() {
    if (m_running) return {};
    // The audio thread is idle while stopped, so the tap can be set up here.
    m_tap->converter.reset();
    m_tap->onChunk = onChunk;
    m_tap->onLevel = onLevel;
    std::weak_ptr<Tap> weak = m_tap;
    PlatformStatus status = m_input->start(framesPerBuffer, [weak](const AudioInputBuffer& buffer) {
        if (auto tap = weak.lock()) tap->handle(buffer);
    });
    if (!status.ok()) {
        m_input->stop();
        return status;
    }
    m_running = true;
    return {};
}

void MicStreamer::stop() {
    if (!m_running) return;
    // After stop() returns the input delivers no more buffers.
    m_input->stop();
    m_running = false;
    if (auto rest = m_tap->chunker.flush()) {
        if (m_tap->onChunk) m_tap->onChunk(*rest);
    }
}

}  // namespace taluvar
