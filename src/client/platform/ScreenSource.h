#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/platform/PlatformResult.h"
#include "core/wire/Geometry.h"
#include "core/wire/Mapping.h"

namespace taluvar {

// What can be captured right now.
struct ShareableDisplay {
    uint32_t id = 0;
    Rect frame;  // global points
    friend bool operator==(const ShareableDisplay&, const ShareableDisplay&) = default;
};
struct ShareableWindow {
    int64_t number = 0;
    std::optional<int32_t> ownerPid;  // absent for windows with no owning application
    bool onScreen = true;
    int64_t layer = 0;
    Rect frame;
    friend bool operator==(const ShareableWindow&, const ShareableWindow&) = default;
};
struct ShareableApp {
    int32_t pid = 0;
    std::string name;
    friend bool operator==(const ShareableApp&, const ShareableApp&) = default;
};
struct ShareableContent {
    std::vector<ShareableDisplay> displays;
    std::vector<ShareableWindow> windows;
    std::vector<ShareableApp> apps;
};

// Which windows a stream shows. The platform may be unable to leave windows
// out; the capturer then masks them itself from the rectangles given here.
struct CaptureFilter {
    uint32_t displayId = 0;
    std::optional<int32_t> onlyPid;     // show only this process's windows
    std::vector<int32_t> excludedPids;  // leave these processes' windows out
};

struct StreamConfig {
    int64_t width = 1;  // output pixels
    int64_t height = 1;
    std::optional<Rect> sourceRect;  // points from the display's top-left; absent: whole display
    double minFrameIntervalSeconds = 0.25;
    bool showsCursor = true;
    int queueDepth = 3;
};

// One captured sample, 32-bit BGRA rows.
struct ScreenSample {
    enum class Status { complete, idle, blank, suspended, started, stopped };
    std::optional<Status> status;         // absent when the platform gave none
    std::optional<uint64_t> displayTime;  // host monotonic time of capture
    int64_t width = 0;                    // the stream's size
    int64_t height = 0;
    int64_t bytesPerRow = 0;
    // Absent: no image. The memory may be the platform's own, reused once
    // every holder has let go, so keep a sample no longer than needed.
    std::shared_ptr<const uint8_t> pixels;
    size_t pixelBytes = 0;
    // The image's own size where the platform left scaling to the stream's
    // size to the capturer; absent: width x height.
    std::optional<PixelSize> image;

    void setPixels(std::vector<uint8_t> bytes) {
        auto held = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
        pixelBytes = held->size();
        pixels = std::shared_ptr<const uint8_t>(held, held->data());
    }
    [[nodiscard]] PixelSize imageSize() const { return image.value_or(PixelSize{width, height}); }
};

// A running capture stream.
class ScreenStream {
  public:
    virtual ~ScreenStream() = default;
    // The reply comes on another thread.
    virtual void update(const StreamConfig& config, std::function<void(PlatformStatus)> done) = 0;
    virtual void stop() = 0;
};

class ScreenSource {
  public:
    virtual ~ScreenSource() = default;
    [[nodiscard]] virtual bool hasPermission() = 0;
    virtual PlatformResult<ShareableContent> shareableContent() = 0;
    // Samples arrive on onSample's caller thread chosen by the backend; the
    // capturer hops to its own queue. onStopped reports a stream that ended by itself.
    virtual PlatformResult<std::shared_ptr<ScreenStream>> startStream(
        const CaptureFilter& filter, const StreamConfig& config,
        std::function<void(const ScreenSample&)> onSample,
        std::function<void(const PlatformError&)> onStopped) = 0;
    // Host monotonic time in the unit of ScreenSample::displayTime.
    [[nodiscard]] virtual uint64_t hostTimeNow() = 0;
};

}  // namespace taluvar
