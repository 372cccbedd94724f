#include "app/state/Relaunch.h"

#include <spawn.h>

#include <QCoreApplication>
#include <QStringList>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace taluvar {

std::optional<std::string> spawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty()) return std::string("no program to start");
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    int error = posix_spawn(&pid, args[0], nullptr, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) return argv.front() + ": " + std::strerror(error);
    return std::nullopt;
}

std::optional<std::string> relaunchThisApplication() {
    if (!QCoreApplication::instance()) return std::string("no application object");
    std::vector<std::string> argv{QCoreApplication::applicationFilePath().toStdString()};
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) argv.push_back(arguments[i].toStdString());
    return spawnDetached(argv);
}

}  // namespace taluvar
