#include "backends/x11/X11ScreenSource.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <thread>

#include "backends/x11/X11DisplaySource.h"
#include "backends/x11/X11WindowList.h"

namespace taluvar {

namespace {

uint64_t steadyNanos() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// One shared memory segment the server writes root images into. A sample
// lends it out; it is grabbed into again once the sample is let go.
class ShmImage {
  public:
    explicit ShmImage(std::shared_ptr<X11Connection> conn) : m_conn(std::move(conn)) {}
    ~ShmImage() {
        if (m_addr == nullptr) return;
        xcb_shm_detach(m_conn->get(), m_seg);
        xcb_flush(m_conn->get());
        shmdt(m_addr);
    }
    ShmImage(const ShmImage&) = delete;
    ShmImage& operator=(const ShmImage&) = delete;

    PlatformStatus attach(size_t bytes) {
        int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id < 0) return PlatformError{"cannot make shared memory for the screen image"};
        void* addr = shmat(id, nullptr, 0);
        if (addr == reinterpret_cast<void*>(-1)) {
            shmctl(id, IPC_RMID, nullptr);
            return PlatformError{"cannot map shared memory for the screen image"};
        }
        m_seg = xcb_generate_id(m_conn->get());
        auto err = m_conn->check(xcb_shm_attach_checked(m_conn->get(), m_seg, static_cast<uint32_t>(id), 0),
                                 "attaching the screen image memory");
        // Marked for removal now: it goes away once both sides have let go.
        shmctl(id, IPC_RMID, nullptr);
        if (err) {
            shmdt(addr);
            return *err;
        }
        m_addr = static_cast<uint8_t*>(addr);
        return {};
    }
    [[nodiscard]] uint8_t* data() const { return m_addr; }
    [[nodiscard]] xcb_shm_seg_t seg() const { return m_seg; }
    std::atomic<bool> lent{false};

  private:
    std::shared_ptr<X11Connection> m_conn;
    xcb_shm_seg_t m_seg = 0;
    uint8_t* m_addr = nullptr;
};

// Draws the XFixes cursor image (premultiplied ARGB) into BGRX rows whose
// top-left pixel is root pixel (originX, originY).
void drawCursor(const xcb_xfixes_get_cursor_image_reply_t& cursor, uint8_t* rows, int64_t width,
                int64_t height, int64_t originX, int64_t originY) {
    const uint32_t* argb =
        xcb_xfixes_get_cursor_image_cursor_image(const_cast<xcb_xfixes_get_cursor_image_reply_t*>(&cursor));
    int64_t left = cursor.x - cursor.xhot - originX;
    int64_t top = cursor.y - cursor.yhot - originY;
    for (int64_t cy = 0; cy < cursor.height; ++cy) {
        int64_t y = top + cy;
        if (y < 0 || y >= height) continue;
        for (int64_t cx = 0; cx < cursor.width; ++cx) {
            int64_t x = left + cx;
            if (x < 0 || x >= width) continue;
            uint32_t p = argb[cy * cursor.width + cx];
            uint32_t a = p >> 24;
            if (a == 0) continue;
            uint8_t* d = rows + (y * width + x) * 4;
            for (int k = 0; k < 3; ++k) {
                uint32_t s = (p >> (8 * k)) & 0xFF;
                d[k] = static_cast<uint8_t>(std::min<uint32_t>(255, s + d[k] * (255 - a) / 255));
            }
        }
    }
}

class X11ScreenStream final : public ScreenStream {
  public:
    X11ScreenStream(std::shared_ptr<X11Connection> conn, Rect display, StreamConfig config,
                    std::function<void(const ScreenSample&)> onSample,
                    std::function<void(const PlatformError&)> onStopped)
        : m_conn(std::move(conn)),
          m_display(display),
          m_config(std::move(config)),
          m_onSample(std::move(onSample)),
          m_onStopped(std::move(onStopped)) {}
    ~X11ScreenStream() override {
        stop();
        // Released from its own thread (the last owner let go in onStopped):
        // run() touches nothing more, so the thread may finish on its own.
        if (m_thread.joinable()) m_thread.detach();
    }

    PlatformStatus begin() {
        const X11Extensions& ext = m_conn->extensions();
        if (!ext.shm)
            return PlatformError{"the X server on " + m_conn->displayName() + " has no shared memory images"};
        m_cursor = ext.xfixes.has_value();
        const xcb_setup_t* setup = xcb_get_setup(m_conn->get());
        bool thirtyTwo = false;
        for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem > 0; xcb_format_next(&it)) {
            if (it.data->depth == m_conn->screen()->root_depth) thirtyTwo = it.data->bits_per_pixel == 32;
        }
        if (!thirtyTwo) return PlatformError{"the X server's screen is not 32 bits a pixel"};
        // The first image now, so that a server without room for it fails the start.
        if (auto s = addImage(); !s.ok()) return s;
        m_thread = std::thread([this] { run(); });
        return {};
    }

    void update(const StreamConfig& config, std::function<void(PlatformStatus)> done) override {
        {
            std::lock_guard lock(m_mutex);
            m_config = config;
        }
        if (done) done({});
    }

    void stop() override {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
    }

  private:
    void run() {
        auto next = std::chrono::steady_clock::now();
        while (true) {
            StreamConfig config;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait_until(lock, next, [&] { return m_stopping; });
                if (m_stopping) return;
                config = m_config;
            }
            next = std::chrono::steady_clock::now() +
                   std::chrono::nanoseconds(
                       static_cast<int64_t>(std::max(config.minFrameIntervalSeconds, 0.001) * 1e9));
            if (auto error = grab(config)) {
                if (!m_conn->alive()) {
                    // A copy: the receiver may release this stream while it runs.
                    auto onStopped = m_onStopped;
                    if (onStopped) onStopped(*error);
                    return;
                }
            }
        }
    }

    std::optional<PlatformError> grab(const StreamConfig& config) {
        Rect src = m_display;
        if (config.sourceRect) {
            src = Rect(m_display.origin.x + config.sourceRect->origin.x,
                       m_display.origin.y + config.sourceRect->origin.y, config.sourceRect->size.width,
                       config.sourceRect->size.height);
        }
        const xcb_screen_t* screen = m_conn->screen();
        auto clip = src.intersection(Rect(0, 0, screen->width_in_pixels, screen->height_in_pixels));
        if (!clip) return PlatformError{"the captured region lies outside the screen"};
        auto x = static_cast<int64_t>(std::floor(clip->minX()));
        auto y = static_cast<int64_t>(std::floor(clip->minY()));
        int64_t w = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(clip->maxX())) - x);
        int64_t h = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(clip->maxY())) - y);

        // Like a stream's surface pool: a receiver holding every image skips grabs.
        std::shared_ptr<ShmImage> image;
        for (const auto& candidate : m_images) {
            if (!candidate->lent.load(std::memory_order_acquire)) {
                image = candidate;
                break;
            }
        }
        if (!image && static_cast<int>(m_images.size()) < std::max(config.queueDepth, 1)) {
            if (auto s = addImage(); !s.ok()) return s.error();
            image = m_images.back();
        }
        if (!image) return std::nullopt;

        uint64_t at = steadyNanos();
        auto cookie =
            xcb_shm_get_image(m_conn->get(), m_conn->root(), static_cast<int16_t>(x), static_cast<int16_t>(y),
                              static_cast<uint16_t>(w), static_cast<uint16_t>(h), ~0u,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, image->seg(), 0);
        // Asked for in the same round trip as the image.
        bool withCursor = m_cursor && config.showsCursor;
        xcb_xfixes_get_cursor_image_cookie_t cursorCookie{};
        if (withCursor) cursorCookie = xcb_xfixes_get_cursor_image(m_conn->get());
        xcb_generic_error_t* error = nullptr;
        XcbReply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(m_conn->get(), cookie, &error));
        XcbReply<xcb_xfixes_get_cursor_image_reply_t> cursor(
            withCursor ? xcb_xfixes_get_cursor_image_reply(m_conn->get(), cursorCookie, nullptr) : nullptr);
        if (!reply) {
            PlatformError e = error
                                  ? X11Connection::describe(*error, "grabbing the screen")
                                  : PlatformError{"the X server on " + m_conn->displayName() + " went away"};
            std::free(error);
            return e;
        }
        // The image is ours until the sample is let go, so the pointer is drawn into it in place.
        uint8_t* rows = image->data();
        if (cursor) drawCursor(*cursor, rows, w, h, x, y);

        ScreenSample sample;
        sample.status = ScreenSample::Status::complete;
        sample.displayTime = at;
        sample.width = std::max<int64_t>(config.width, 1);
        sample.height = std::max<int64_t>(config.height, 1);
        // The capturer scales to the stream's size after it has looked for changes,
        // so an unchanged screen is never scaled.
        sample.image = PixelSize{w, h};
        sample.bytesPerRow = w * 4;
        sample.pixelBytes = static_cast<size_t>(w * h * 4);
        image->lent.store(true, std::memory_order_relaxed);
        sample.pixels = std::shared_ptr<const uint8_t>(
            rows, [image](const uint8_t*) { image->lent.store(false, std::memory_order_release); });
        if (m_onSample) m_onSample(sample);
        return std::nullopt;
    }

    PlatformStatus addImage() {
        auto image = std::make_shared<ShmImage>(m_conn);
        size_t bytes =
            static_cast<size_t>(m_conn->screen()->width_in_pixels) * m_conn->screen()->height_in_pixels * 4;
        if (auto s = image->attach(bytes); !s.ok()) return s;
        m_images.push_back(std::move(image));
        return {};
    }

    std::shared_ptr<X11Connection> m_conn;
    Rect m_display;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    StreamConfig m_config;
    bool m_stopping = false;
    std::function<void(const ScreenSample&)> m_onSample;
    std::function<void(const PlatformError&)> m_onStopped;
    std::vector<std::shared_ptr<ShmImage>> m_images;  // the stream thread's, once it runs
    bool m_cursor = false;
    std::thread m_thread;
};

}  // namespace

X11ScreenSource::X11ScreenSource(std::shared_ptr<X11Connection> conn) : m_conn(std::move(conn)) {}

uint64_t X11ScreenSource::hostTimeNow() {
    return steadyNanos();
}

PlatformResult<ShareableContent> X11ScreenSource::shareableContent() {
    ShareableContent content;
    X11DisplaySource displays(m_conn);
    auto ids = displays.activeDisplays();
    if (!ids.ok()) return ids.error();
    for (uint32_t id : ids.value()) {
        auto b = displays.bounds(id);
        if (b.ok()) content.displays.push_back({id, b.value()});
    }
    auto windows = x11::listWindows(*m_conn, false);
    if (!windows.ok()) return windows.error();
    std::map<int32_t, std::string> apps;
    for (const WindowInfo& w : windows.value()) {
        content.windows.push_back(
            {w.number.value_or(0), w.ownerPid, w.onScreen, w.layer.value_or(0), w.bounds.value_or(Rect())});
        if (w.ownerPid && !apps.count(*w.ownerPid)) apps[*w.ownerPid] = w.ownerName.value_or("");
    }
    for (auto& [pid, name] : apps) content.apps.push_back({pid, name});
    return content;
}

PlatformResult<std::shared_ptr<ScreenStream>> X11ScreenSource::startStream(
    const CaptureFilter& filter, const StreamConfig& config,
    std::function<void(const ScreenSample&)> onSample, std::function<void(const PlatformError&)> onStopped) {
    auto conn = X11Connection::open(m_conn->displayName());
    if (!conn) return conn.error();
    X11DisplaySource displays(conn.value());
    auto bounds = displays.bounds(filter.displayId);
    Rect display = bounds.ok() ? bounds.value()
                               : Rect(0, 0, conn.value()->screen()->width_in_pixels,
                                      conn.value()->screen()->height_in_pixels);
    auto stream = std::make_shared<X11ScreenStream>(conn.value(), display, config, std::move(onSample),
                                                    std::move(onStopped));
    if (auto s = stream->begin(); !s.ok()) return s.error();
    return std::shared_ptr<ScreenStream>(stream);
}

}  // namespace taluvar
