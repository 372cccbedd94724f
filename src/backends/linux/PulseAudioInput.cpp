#include "backends/linux/PulseAudioInput.h"

#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <cstring>

#include <pulse/context.h>

namespace taluvar::linux_backend {

namespace {
constexpr std::chrono::milliseconds connectTimeout{5000};
constexpr uint32_t chunkBytes = 960 * 2;
}  // namespace

PulseAudioInput::~PulseAudioInput() {
    stop();
}

PlatformStatus PulseAudioInput::start(int64_t /*framesPerBuffer*/,
                                      std::function<void(const AudioInputBuffer&)> onBuffer) {
    std::lock_guard guard(m_mutex);
    if (m_loop) return {};
    m_onBuffer = std::move(onBuffer);
    m_oddByte = false;
    auto loop = std::make_unique<PulseLoop>("Noravel microphone");
    if (auto s = loop->begin(); !s.ok()) return s;
    if (auto s = loop->waitReady(connectTimeout); !s.ok()) return s;

    pa_sample_spec spec{PA_SAMPLE_S16LE, 24000, 1};
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(-1);
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = chunkBytes;
    {
        PulseLoop::Lock lock(*loop);
        m_stream = pa_stream_new(loop->context(), "microphone", &spec, nullptr);
        if (m_stream == nullptr)
            return PlatformError{"cannot record from the sound server: " + loop->lastError()};
        pa_stream_set_read_callback(m_stream, &PulseAudioInput::readable, this);
        pa_stream_set_state_callback(m_stream, &PulseAudioInput::streamState, loop.get());
        if (pa_stream_connect_record(m_stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY) < 0) {
            std::string why = loop->lastError();
            pa_stream_unref(m_stream);
            m_stream = nullptr;
            return PlatformError{"cannot record from the sound server: " + why};
        }
    }
    pa_stream* stream = m_stream;
    bool settled = loop->waitFor(
        [stream] {
            pa_stream_state_t s = pa_stream_get_state(stream);
            return s == PA_STREAM_READY || !PA_STREAM_IS_GOOD(s);
        },
        connectTimeout);
    bool ready = false;
    std::string why;
    {
        PulseLoop::Lock lock(*loop);
        ready = settled && pa_stream_get_state(stream) == PA_STREAM_READY;
        if (!ready) {
            why = settled ? loop->lastError() : std::string("the sound server did not answer in time");
            pa_stream_set_read_callback(stream, nullptr, nullptr);
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
            m_stream = nullptr;
        }
    }
    if (!ready) return PlatformError{"cannot record from the sound server: " + why};
    m_loop = std::move(loop);
    return {};
}

void PulseAudioInput::streamState(pa_stream* /*stream*/, void* loop) {
    static_cast<PulseLoop*>(loop)->notify();
}

void PulseAudioInput::readable(pa_stream* stream, size_t /*bytes*/, void* self) {
    auto* me = static_cast<PulseAudioInput*>(self);
    while (pa_stream_readable_size(stream) > 0) {
        const void* data = nullptr;
        size_t n = 0;
        if (pa_stream_peek(stream, &data, &n) < 0) return;
        if (n == 0) return;
        AudioInputBuffer buffer;
        if (data != nullptr) {
            const auto* bytes = static_cast<const uint8_t*>(data);
            size_t i = 0;
            if (me->m_oddByte) {
                buffer.samples.push_back(static_cast<int16_t>(me->m_lowByte | (bytes[0] << 8)));
                i = 1;
                me->m_oddByte = false;
            }
            for (; i + 1 < n; i += 2) {
                buffer.samples.push_back(
                    static_cast<int16_t>(static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8))));
            }
            if (i < n) {
                me->m_oddByte = true;
                me->m_lowByte = bytes[i];
            }
        }
        // A hole (data absent) is audio the server lost; it is dropped.
        pa_stream_drop(stream);
        if (!buffer.samples.empty() && me->m_onBuffer) me->m_onBuffer(buffer);
    }
}

void PulseAudioInput::stop() {
    std::lock_guard guard(m_mutex);
    if (!m_loop) return;
    {
        PulseLoop::Lock lock(*m_loop);
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    // Joins the loop thread: no buffer is delivered after this.
    m_loop->end();
    m_loop.reset();
    m_onBuffer = nullptr;
}

}  // namespace taluvar::linux_backend
