#include "backends/linux/PulseAudioOutput.h"

#include <pulse/operation.h>
#include <pulse/stream.h>

#include <algorithm>
#include <string>

#include "core/system/Log.h"

#include <pulse/context.h>

namespace taluvar::linux_backend {

namespace {
constexpr uint32_t rate = 24000;
constexpr uint32_t bytesPerFrame = sizeof(float);
}  // namespace

PulseAudioOutput::~PulseAudioOutput() {
    teardown();
}

PlatformStatus PulseAudioOutput::start() {
    if (m_loop && !m_loop->failed()) return {};
    teardown();
    auto loop = std::make_unique<PulseLoop>("Noravel voice");
    PulseLoop* raw = loop.get();
    m_loop = std::move(loop);
    auto status = raw->begin([this] { connectStream(); });
    if (!status.ok()) m_loop.reset();
    return status;
}

void PulseAudioOutput::connectStream() {
    pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, rate, 1};
    m_stream = pa_stream_new(m_loop->context(), "voice", &spec, nullptr);
    if (m_stream == nullptr) return;
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = rate / 5 * bytesPerFrame;  // 200 ms in the server; the rest waits here
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(-1);
    pa_stream_set_write_callback(m_stream, &PulseAudioOutput::writable, this);
    if (pa_stream_connect_playback(m_stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) <
        0) {
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
}

void PulseAudioOutput::writable(pa_stream* /*stream*/, size_t /*bytes*/, void* self) {
    static_cast<PulseAudioOutput*>(self)->write();
}

void PulseAudioOutput::write() {
    if (m_stream == nullptr || pa_stream_get_state(m_stream) != PA_STREAM_READY || m_queue.empty()) return;
    size_t room = pa_stream_writable_size(m_stream);
    if (room == static_cast<size_t>(-1)) return;
    size_t frames = std::min(room / bytesPerFrame, m_queue.size());
    if (frames == 0) return;
    void* buffer = nullptr;
    size_t bytes = frames * bytesPerFrame;
    if (pa_stream_begin_write(m_stream, &buffer, &bytes) < 0 || buffer == nullptr) return;
    frames = std::min(frames, bytes / bytesPerFrame);
    auto* out = static_cast<float*>(buffer);
    std::copy_n(m_queue.begin(), frames, out);
    m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(frames));
    pa_stream_write(m_stream, buffer, frames * bytesPerFrame, nullptr, 0, PA_SEEK_RELATIVE);
    // Short replies must not wait for the prebuffer to fill.
    if (pa_operation* op = pa_stream_trigger(m_stream, nullptr, nullptr)) pa_operation_unref(op);
}

void PulseAudioOutput::schedule(std::vector<float> samples) {
    if (!m_loop) return;
    if (m_loop->failed()) {
        // The server went away: connect again and play this once it is back.
        teardown();
        if (!start().ok()) return;
    }
    PulseLoop::Lock lock(*m_loop);
    m_queue.insert(m_queue.end(), samples.begin(), samples.end());
    if (m_queue.size() > maxQueuedSamples) {
        const size_t over = m_queue.size() - maxQueuedSamples;
        m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(over));
        // One line for a flood, not one per frame of it.
        if (!m_dropping) {
            Log::write(LogCategory::audio, LogLevel::warning,
                       "voice playback dropped " + std::to_string(over * 1000 / rate) +
                           " ms of the oldest audio: more than a minute was waiting");
        }
        m_dropping = true;
    } else if (m_queue.size() < maxQueuedSamples / 2) {
        m_dropping = false;
    }
    write();
}

size_t PulseAudioOutput::queuedSamples() const {
    if (!m_loop) return 0;
    PulseLoop::Lock lock(*m_loop);
    return m_queue.size();
}

void PulseAudioOutput::flush() {
    if (!m_loop) return;
    PulseLoop::Lock lock(*m_loop);
    std::deque<float>().swap(m_queue);  // gives the memory back, not just the samples
    m_dropping = false;
    if (m_stream != nullptr && pa_stream_get_state(m_stream) == PA_STREAM_READY) {
        if (pa_operation* op = pa_stream_flush(m_stream, nullptr, nullptr)) pa_operation_unref(op);
    }
}

void PulseAudioOutput::stop() {
    teardown();
}

void PulseAudioOutput::teardown() {
    if (!m_loop) return;
    {
        PulseLoop::Lock lock(*m_loop);
        if (m_stream != nullptr) {
            pa_stream_set_write_callback(m_stream, nullptr, nullptr);
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
            m_stream = nullptr;
        }
        std::deque<float>().swap(m_queue);
    }
    m_loop->end();
    m_loop.reset();
}

}  // namespace taluvar::linux_backend
