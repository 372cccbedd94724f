#include "backends/sim/SimScreenSource.h"

#include "backends/sim/SimDesktopState.h"

namespace taluvar::sim {

namespace {

class SimStreamHandle final : public ScreenStream {
  public:
    SimStreamHandle(StatePtr s, std::shared_ptr<SimStream> stream)
        : m_s(std::move(s)), m_stream(std::move(stream)) {}
    void update(const StreamConfig& config, std::function<void(PlatformStatus)> done) override {
        PlatformStatus status;
        {
            std::lock_guard lock(m_s->mutex);
            if (auto e = m_s->record("stream.update")) {
                status = *e;
            } else {
                m_stream->config = config;
                m_s->lastConfig = config;
            }
        }
        if (done) done(status);
    }
    void stop() override {
        std::lock_guard lock(m_s->mutex);
        m_s->record("stream.stop");
        m_stream->running = false;
    }

  private:
    StatePtr m_s;
    std::shared_ptr<SimStream> m_stream;
};

class SimScreenSource final : public ScreenSource {
  public:
    explicit SimScreenSource(StatePtr s) : m_s(std::move(s)) {}
    bool hasPermission() override {
        std::lock_guard lock(m_s->mutex);
        return m_s->screenPermission;
    }
    PlatformResult<ShareableContent> shareableContent() override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("screen.content")) return *e;
        if (m_s->content) return *m_s->content;
        ShareableContent c;
        for (const auto& d : m_s->displays) c.displays.push_back({d.id, d.bounds});
        for (const auto& w : m_s->windows) {
            c.windows.push_back({w.number.value_or(0), w.ownerPid, w.onScreen, w.layer.value_or(0),
                                 w.bounds.value_or(Rect())});
        }
        for (const auto& a : m_s->apps) c.apps.push_back({a.pid, a.localizedName.value_or("")});
        return c;
    }
    PlatformResult<std::shared_ptr<ScreenStream>> startStream(
        const CaptureFilter& filter, const StreamConfig& config,
        std::function<void(const ScreenSample&)> onSample,
        std::function<void(const PlatformError&)> onStopped) override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("stream.start")) return *e;
        auto stream = std::make_shared<SimStream>();
        stream->filter = filter;
        stream->config = config;
        stream->onSample = std::move(onSample);
        stream->onStopped = std::move(onStopped);
        m_s->streams.push_back(stream);
        m_s->lastConfig = config;
        return std::shared_ptr<ScreenStream>(std::make_shared<SimStreamHandle>(m_s, stream));
    }
    uint64_t hostTimeNow() override {
        std::lock_guard lock(m_s->mutex);
        return m_s->hostTime;
    }

  private:
    StatePtr m_s;
};

}  // namespace

std::shared_ptr<ScreenSource> makeSimScreenSource(std::shared_ptr<SimDesktop::State> state) {
    return std::make_shared<SimScreenSource>(std::move(state));
}

}  // namespace taluvar::sim
