#include <QApplication>
#include <optional>

#include "app/shell/Application.h"
#include "app/shell/LaunchArguments.h"
#include "app/shell/Shots.h"

int main(int argc, char** argv) {
    using namespace taluvar;
    LaunchArguments args = LaunchArguments::from(argc, argv);
    std::optional<std::string> shot = args.shot();
    // Before Qt reads a single setting or font cache.
    std::optional<Shots::IsolatedFolders> isolated;
    if (shot) isolated.emplace();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Noravel"));
    QApplication::setQuitOnLastWindowClosed(false);
    int status = 0;
    {
        Application application(args);
        status = shot ? application.runShot(*shot) : application.run();
    }
    return status;
}
