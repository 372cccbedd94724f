// A client session on the real desktop with no overlay, as the application
// would open one: the end-to-end tests start it against their scripted brain.
//   taluvar_session_host --url URL [--mode dry-run|background|drive] [--consent] [--target APP]
// Session log lines go to stderr; the program ends when the link does.
#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <string>

#include "backends/x11/X11InputInjector.h"
#include "backends/x11/X11KeyboardLayoutSource.h"
#include "backends/x11/X11Platform.h"
#include "client/input/KeyboardLayout.h"
#include "client/platform/OwnWindows.h"
#include "client/runtime/QtMainThreadDispatcher.h"
#include "client/runtime/SteadyScheduler.h"
#include "client/session/ClientSession.h"

using namespace taluvar;

namespace {

int usage(const char* why) {
    std::fprintf(stderr, "taluvar_session_host: %s\n", why);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    SessionConfig config;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        if (arg == "--url") {
            auto v = value();
            if (!v) return usage("--url needs an address");
            config.brainURL = *v;
        } else if (arg == "--mode") {
            auto v = value();
            auto mode = v ? inputModeFromRaw(*v) : std::nullopt;
            if (!mode) return usage("--mode is dry-run, background or drive");
            config.mode = *mode;
        } else if (arg == "--consent") {
            config.driveConsent = true;
        } else if (arg == "--target") {
            auto v = value();
            if (!v) return usage("--target needs an application");
            config.targetApp = *v;
        } else {
            return usage(("unknown argument " + arg).c_str());
        }
    }

    // Before any other thread exists, so every thread leaves the signals to the releaser's.
    // Its events at exit need not be told from the user's: a record of its own.
    auto releaseInput = X11InputInjector::create(std::make_shared<PostedEvents>());
    auto layouts = X11KeyboardLayoutSource::create();
    if (!releaseInput || !layouts) return usage("no X display");
    auto layout = std::make_shared<KeyboardLayout>(layouts.value());
    auto crash = std::make_shared<CrashRelease>(releaseInput.value(), layout);
    if (!crash->install()) return usage("cannot take the termination signals");

    QCoreApplication app(argc, argv);
    auto mainThread = std::make_shared<QtMainThreadDispatcher>();
    Platform platform = Platform::make(PlatformEnvironment::fromProcess(), {{"x11", x11Backend(mainThread)}});
    if (platform.unavailable) return usage(platform.unavailable->message.c_str());

    SessionServices services;
    services.platform = platform;
    services.mainThread = mainThread;
    services.scheduler = std::make_shared<SteadyScheduler>();
    services.crashRelease = crash;
    services.ownWindows = std::make_shared<OwnWindows>();
    auto session = ClientSession::make(config, nullptr, services);
    session->events().log = [](const std::string& line) {
        std::fprintf(stderr, "Noravel: %s\n", line.c_str());
    };
    session->events().disconnected = [](const DisconnectReason& reason) {
        std::fprintf(stderr, "Noravel: disconnected: %s\n", reason.text.c_str());
        QCoreApplication::exit(0);
    };
    session->start();
    int status = QCoreApplication::exec();
    session->close();
    return status;
}
