// The capture path on one frame of the running X server (run it under
// XVFB_SCREEN=1920x1080x24 scripts/with-session), against the bare minimum
// of the same work: XShmGetImage plus tjCompress2 at the same quality, and
// the change gate on an unchanged frame against a memcmp of the buffer.
#include <benchmark/benchmark.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <turbojpeg.h>
#include <xcb/shm.h>

#include "support/TimingReporter.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "backends/linux/TurboJpegEncoder.h"
#include "backends/x11/X11Connection.h"
#include "client/capture/FrameGate.h"
#include "client/capture/FrameScaler.h"
#include "core/safety/CaptureSource.h"
#include "core/wire/Mapping.h"

namespace {

using namespace taluvar;

constexpr double quality = 0.55;

struct Grabber {
    std::shared_ptr<X11Connection> conn;
    xcb_shm_seg_t seg = 0;
    uint8_t* data = nullptr;
    int width = 0, height = 0;

    Grabber() {
        auto c = X11Connection::open();
        if (!c.ok()) return;
        conn = c.value();
        width = conn->screen()->width_in_pixels;
        height = conn->screen()->height_in_pixels;
        int id = shmget(IPC_PRIVATE, static_cast<size_t>(width) * height * 4, IPC_CREAT | 0600);
        data = static_cast<uint8_t*>(shmat(id, nullptr, 0));
        seg = xcb_generate_id(conn->get());
        xcb_shm_attach(conn->get(), seg, static_cast<uint32_t>(id), 0);
        (void)conn->sync("attach");
        shmctl(id, IPC_RMID, nullptr);
    }
    void grab() const {
        auto cookie =
            xcb_shm_get_image(conn->get(), conn->root(), 0, 0, static_cast<uint16_t>(width),
                              static_cast<uint16_t>(height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, seg, 0);
        std::free(xcb_shm_get_image_reply(conn->get(), cookie, nullptr));
    }
};

Grabber& grabber() {
    static Grabber g;
    return g;
}

void BM_BareGrabEncode(benchmark::State& state) {
    Grabber& g = grabber();
    if (!g.conn) return state.SkipWithError("no X display");
    tjhandle tj = tjInitCompress();
    for (auto _ : state) {
        g.grab();
        unsigned char* out = nullptr;
        unsigned long size = 0;
        tjCompress2(tj, g.data, g.width, g.width * 4, g.height, TJPF_BGRX, &out, &size, TJSAMP_420, 55,
                    TJFLAG_FASTDCT);
        benchmark::DoNotOptimize(size);
        tjFree(out);
    }
    tjDestroy(tj);
}

// What the capturer does with a changed frame of a display capture with one
// own window to paint out: grab, size to the stream, gate, mask, encode.
void BM_CapturePath(benchmark::State& state) {
    Grabber& g = grabber();
    if (!g.conn) return state.SkipWithError("no X display");
    TurboJpegEncoder encoder;
    FrameScaler scaler;
    FrameGate gate(6);
    PixelSize size = Mapping::frameSize(g.width, g.height, 1, 1920);
    Mapping mapping(size.width, size.height, DisplayGeometry{1, 0, 0, double(g.width), double(g.height), 1});
    std::vector<Rect> own = {Rect(100, 100, 400, 300)};
    for (auto _ : state) {
        g.grab();
        std::vector<uint8_t> frame =
            scaler.scale(g.data, g.width * 4, {0, 0, g.width, g.height}, size.width, size.height);
        gate.reset();  // every frame counts as changed, so every frame is encoded
        auto changed = gate.feed(FrameGate::grid(frame.data(), size.width, size.height, size.width * 4),
                                 size.width, size.height);
        benchmark::DoNotOptimize(changed);
        std::vector<uint8_t> masked(frame);
        for (const auto& r : CaptureSource::maskRects(own, mapping)) {
            for (int64_t y = r[1]; y < r[1] + r[3]; ++y)
                std::memset(masked.data() + (y * size.width + r[0]) * 4, 0, size_t(r[2] * 4));
        }
        auto jpeg = encoder.encode(masked.data(), size.width, size.height, size.width * 4, quality);
        benchmark::DoNotOptimize(jpeg);
    }
}

void BM_MemcmpUnchanged(benchmark::State& state) {
    Grabber& g = grabber();
    if (!g.conn) return state.SkipWithError("no X display");
    g.grab();
    std::vector<uint8_t> previous(g.data, g.data + size_t(g.width) * g.height * 4);
    for (auto _ : state) benchmark::DoNotOptimize(std::memcmp(previous.data(), g.data, previous.size()));
}

void BM_GateUnchanged(benchmark::State& state) {
    Grabber& g = grabber();
    if (!g.conn) return state.SkipWithError("no X display");
    g.grab();
    FrameGate gate(6);
    (void)gate.feed(FrameGate::grid(g.data, g.width, g.height, g.width * 4), g.width, g.height);
    for (auto _ : state) {
        auto changed = gate.feed(FrameGate::grid(g.data, g.width, g.height, g.width * 4), g.width, g.height);
        benchmark::DoNotOptimize(changed);
    }
}

BENCHMARK(BM_BareGrabEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CapturePath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcmpUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GateUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    taluvar::bench::TimingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (grabber().conn) std::printf("frame %dx%d\n", grabber().width, grabber().height);
    reporter.printRatio("capture path / bare grab+encode", "BM_CapturePath", "BM_BareGrabEncode");
    reporter.printRatio("gate on an unchanged frame / memcmp", "BM_GateUnchanged", "BM_MemcmpUnchanged");
    return 0;
}
