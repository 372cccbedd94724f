#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/runtime/Spawn.h"

namespace taluvar::test {

// Runs a program to its end; its exit status, or -1.
inline int runToEnd(const std::vector<std::string>& argv) {
    auto child = spawnProgram(argv);
    if (!child.ok()) return -1;
    return child.value().waitForExit(std::chrono::minutes(2)).value_or(-1);
}

// The stand-in brain installed below root as `make app` installs it: a
// virtual environment of Debian's interpreter over brain/, named by
// root/data/Noravel/brain.json. The exit status of making the environment.
inline int installStandInBrain(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    const fs::path venv = root / "venv";
    const int made = runToEnd(
        {"/usr/bin/python3", "-m", "venv", "--system-site-packages", "--without-pip", venv.string()});
    if (made != 0) return made;
    fs::path sitePackages;
    for (const auto& entry : fs::directory_iterator(venv / "lib"))
        sitePackages = entry.path() / "site-packages";
    std::ofstream(sitePackages / "taluvar-brain.pth") << TALUVAR_SOURCE_DIR "/brain\n";
    fs::create_directories(root / "data" / "Noravel");
    std::ofstream(root / "data" / "Noravel" / "brain.json")
        << R"({"python":")" << (venv / "bin" / "python").string() << R"(","root":")" TALUVAR_SOURCE_DIR
        << R"(/brain"})";
    return 0;
}

}  // namespace taluvar::test
