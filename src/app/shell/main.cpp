#include <QApplication>
#include <cstdlib>
#include <optional>

#include "app/shell/Application.h"
#include "app/shell/LaunchArguments.h"
#include "app/shell/Shots.h"
#include "app/shell/StartupMark.h"
#include "core/system/Log.h"

int main(int argc, char** argv) {
    using namespace taluvar;
    // Read once, before any thread can write a line.
    const char* logRule = std::getenv("NORAVEL_LOG");
    const LogRule::Parsed rule = LogRule::parse(logRule ? logRule : "");
    Log::useRule(rule.rule);
    if (auto warning = rule.warning()) Log::write(LogCategory::app, LogLevel::warning, *warning);
    markStartup("main entered");
    LaunchArguments args = LaunchArguments::from(argc, argv);
    std::optional<std::string> shot = args.shot();
    // Both before Qt reads a single setting or starts a thread.
    std::optional<Shots::IsolatedFolders> isolated;
    std::shared_ptr<CrashRelease> crashRelease;
    if (shot) {
        isolated.emplace();
    } else {
        crashRelease = Application::takeSignals();
        markStartup("signals taken");
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Noravel"));
    QApplication::setQuitOnLastWindowClosed(false);
    markStartup("Qt application made");
    int status = 0;
    {
        Application application(args, crashRelease);
        status = shot ? application.runShot(*shot) : application.run();
    }
    return status;
}
