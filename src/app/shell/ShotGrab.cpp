#include "app/shell/ShotGrab.h"

#include <charconv>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace taluvar::ShotGrab {

namespace {

struct Waiting {
    std::mutex lock;
    std::condition_variable ready;
    std::optional<QImage> image;
    std::optional<PlatformError> stopped;
};

}  // namespace

PlatformResult<QImage> grab(ScreenSource& screen, DisplaySource& displays, const Rect& frame,
                            std::chrono::milliseconds wait) {
    PlatformResult<uint32_t> main = displays.mainDisplay();
    if (!main) return main.error();
    PlatformResult<Rect> bounds = displays.bounds(main.value());
    if (!bounds) return bounds.error();

    StreamConfig config;
    config.width = static_cast<int64_t>(frame.width());
    config.height = static_cast<int64_t>(frame.height());
    config.sourceRect = Rect(frame.minX() - bounds.value().minX(), frame.minY() - bounds.value().minY(),
                             frame.width(), frame.height());
    config.showsCursor = false;
    config.queueDepth = 1;

    auto waiting = std::make_shared<Waiting>();
    auto onSample = [waiting](const ScreenSample& sample) {
        if (sample.status != ScreenSample::Status::complete || !sample.pixels) return;
        PixelSize size = sample.imageSize();
        // The rows are the platform's, and only lent: copy them out at once.
        QImage image(sample.pixels.get(), static_cast<int>(size.width), static_cast<int>(size.height),
                     static_cast<qsizetype>(sample.bytesPerRow), QImage::Format_RGB32);
        std::lock_guard lock(waiting->lock);
        if (waiting->image) return;
        waiting->image = image.copy();
        waiting->ready.notify_all();
    };
    auto onStopped = [waiting](const PlatformError& error) {
        std::lock_guard lock(waiting->lock);
        waiting->stopped = error;
        waiting->ready.notify_all();
    };
    CaptureFilter filter;
    filter.displayId = main.value();
    auto stream = screen.startStream(filter, config, onSample, onStopped);
    if (!stream) return stream.error();

    std::unique_lock lock(waiting->lock);
    waiting->ready.wait_for(lock, wait, [&] { return waiting->image || waiting->stopped; });
    std::optional<QImage> image = waiting->image;
    std::optional<PlatformError> stopped = waiting->stopped;
    lock.unlock();
    stream.value()->stop();
    if (image) return *image;
    if (stopped) return *stopped;
    return PlatformError{"the screen sent no picture in time"};
}

std::optional<Rect> parseFrame(const std::string& text) {
    std::vector<int64_t> numbers;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    while (p < end && numbers.size() < 5) {
        int64_t n = 0;
        auto [next, error] = std::from_chars(p, end, n);
        if (error != std::errc()) return std::nullopt;
        numbers.push_back(n);
        p = next;
        if (p < end) {
            if (*p != ',') return std::nullopt;
            ++p;
            if (p == end) return std::nullopt;
        }
    }
    if (numbers.size() != 4 || numbers[2] <= 0 || numbers[3] <= 0) return std::nullopt;
    return Rect(static_cast<double>(numbers[0]), static_cast<double>(numbers[1]),
                static_cast<double>(numbers[2]), static_cast<double>(numbers[3]));
}

}  // namespace taluvar::ShotGrab
