#include "backends/linux/ProcProcessTable.h"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

namespace taluvar::linux_backend {

namespace {

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Read once: the kernel recomputes btime from the wall clock, so it can move by
// a second between reads, which would change every start time.
int64_t bootSeconds() {
    static const int64_t boot = [] {
        auto text = readFile("/proc/stat");
        if (!text) return int64_t{0};
        std::istringstream lines(*text);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind("btime ", 0) == 0) return static_cast<int64_t>(std::stoll(line.substr(6)));
        }
        return int64_t{0};
    }();
    return boot;
}

std::optional<ProcProcessTable::StatFields> readStat(int32_t pid) {
    if (pid <= 0) return std::nullopt;
    auto text = readFile("/proc/" + std::to_string(pid) + "/stat");
    if (!text) return std::nullopt;
    auto fields = ProcProcessTable::parseStat(*text);
    if (!fields || fields->pid != pid) return std::nullopt;
    if (fields->state == 'Z' || fields->state == 'X' || fields->state == 'x') return std::nullopt;
    return fields;
}

}  // namespace

int32_t ProcProcessTable::currentPid() const {
    return static_cast<int32_t>(::getpid());
}

std::optional<ProcProcessTable::StatFields> ProcProcessTable::parseStat(std::string_view line) {
    size_t open = line.find('(');
    size_t close = line.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return std::nullopt;
    StatFields f;
    std::string_view pidText = line.substr(0, open);
    while (!pidText.empty() && pidText.back() == ' ') pidText.remove_suffix(1);
    auto [end, ec] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), f.pid);
    if (ec != std::errc() || end != pidText.data() + pidText.size()) return std::nullopt;
    // After the name: field 3 (state) onwards; start time is field 22.
    std::istringstream rest{std::string(line.substr(close + 1))};
    std::string field;
    for (int index = 3; index <= 22; ++index) {
        if (!(rest >> field)) return std::nullopt;
        if (index == 3) f.state = field.empty() ? '?' : field[0];
    }
    auto [e2, ec2] = std::from_chars(field.data(), field.data() + field.size(), f.startTicks);
    if (ec2 != std::errc() || e2 != field.data() + field.size()) return std::nullopt;
    return f;
}

ProcessStartTime ProcProcessTable::startFromTicks(int64_t boot, uint64_t ticks, int64_t ticksPerSecond) {
    if (ticksPerSecond < 1) ticksPerSecond = 100;
    auto hz = static_cast<uint64_t>(ticksPerSecond);
    return {boot + static_cast<int64_t>(ticks / hz), static_cast<int64_t>((ticks % hz) * 1000000 / hz)};
}

std::optional<ProcessStartTime> ProcProcessTable::startTime(int32_t pid) {
    auto fields = readStat(pid);
    if (!fields) return std::nullopt;
    return startFromTicks(bootSeconds(), fields->startTicks, ::sysconf(_SC_CLK_TCK));
}

bool ProcProcessTable::isRunning(int32_t pid) {
    return readStat(pid).has_value();
}

}  // namespace taluvar::linux_backend
