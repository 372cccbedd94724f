// noravel-grab X,Y,W,H OUT.png: saves that area of the X screen, taken
// through the application's own capture. The screenshot script runs it on
// the frame the screenshot mode prints.
#include <QGuiApplication>
#include <cstdio>
#include <memory>

#include "app/shell/ShotGrab.h"
#include "backends/x11/X11Platform.h"
#include "client/platform/Platform.h"
#include "client/runtime/QtMainThreadDispatcher.h"

int main(int argc, char** argv) {
    using namespace taluvar;
    if (argc != 3) {
        std::fprintf(stderr, "usage: noravel-grab X,Y,W,H OUT.png\n");
        return 2;
    }
    std::optional<Rect> frame = ShotGrab::parseFrame(argv[1]);
    if (!frame) {
        std::fprintf(stderr, "noravel-grab: \"%s\" is not a frame of four whole numbers\n", argv[1]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    Platform platform = Platform::make(PlatformEnvironment::fromProcess(),
                                       {{"x11", x11Backend(std::make_shared<QtMainThreadDispatcher>())}});
    if (platform.unavailable) {
        std::fprintf(stderr, "noravel-grab: %s\n", platform.unavailable->message.c_str());
        return 1;
    }
    PlatformResult<QImage> image = ShotGrab::grab(*platform.screen, *platform.displays, *frame);
    if (!image) {
        std::fprintf(stderr, "noravel-grab: %s\n", image.error().message.c_str());
        return 1;
    }
    if (!image.value().save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "noravel-grab: could not write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
