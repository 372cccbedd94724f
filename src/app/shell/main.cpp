#include <QApplication>
#include <optional>

#include "app/shell/Application.h"
#include "app/shell/LaunchArguments.h"
#include "app/shell/Shots.h"

int main(int argc, char** argv) {
    using namespace taluvar;
    LaunchArguments args = LaunchArguments::from(argc, argv);
    std::optional<std::string> shot = args.shot();
    // Both before Qt reads a single setting or starts a thread.
    std::optional<Shots::IsolatedFolders> isolated;
    std::shared_ptr<CrashRelease> crashRelease;
    if (shot) {
        isolated.emplace();
    } else {
        crashRelease = Application::takeSignals();
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Noravel"));
    QApplication::setQuitOnLastWindowClosed(false);
    int status = 0;
    {
        Application application(args, crashRelease);
        status = shot ? application.runShot(*shot) : application.run();
    }
    return status;
}
