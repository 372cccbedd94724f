#include "client/brain/BrainProcess.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netdb.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/system/Log.h"
#include "core/system/PrivateFiles.h"
#include "core/system/UserFolders.h"
#include "core/text/Unicode.h"

extern char** environ;

namespace taluvar {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto pollInterval = std::chrono::milliseconds(200);
constexpr auto stopCheckInterval = std::chrono::milliseconds(50);
constexpr size_t logTailBytes = 4000;

std::string parentFolder(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

bool pathExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

std::vector<std::string> brainEnvironment(const std::map<std::string, std::string>& keys) {
    std::map<std::string, std::string> overrides;
    for (const auto& [name, value] : keys) {
        if (!value.empty() && !name.empty() && name.find('=') == std::string::npos) overrides[name] = value;
    }
    overrides["PYTHONUNBUFFERED"] = "1";
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text = *entry;
        std::string name(text.substr(0, text.find('=')));
        if (!overrides.count(name)) entries.emplace_back(text);
    }
    for (const auto& [name, value] : overrides) entries.push_back(name + "=" + value);
    return entries;
}

}  // namespace

BrainProcess::BrainProcess(MainThreadDispatcher& mainThread)
    : BrainProcess(mainThread, Settings{readInstall(),
                                        [] {
                                            char path[4096];
                                            ssize_t size = readlink("/proc/self/exe", path, sizeof(path) - 1);
                                            return size > 0 ? std::string(path, static_cast<size_t>(size))
                                                            : std::string();
                                        }(),
                                        defaultLogPath(), defaultUvCandidates()}) {}

BrainProcess::BrainProcess(MainThreadDispatcher& mainThread, Settings settings)
    : m_main(mainThread), m_settings(std::move(settings)) {}

BrainProcess::~BrainProcess() = default;

std::string BrainProcess::installPath() {
    std::string folder = UserFolders::dataFolder();
    return folder.empty() ? std::string() : folder + "/brain.json";
}

std::optional<BrainLaunch::Install> BrainProcess::readInstall() {
    std::string path = installPath();
    if (path.empty()) return std::nullopt;
    std::optional<std::string> text = PrivateFiles::read(path);
    if (!text) return std::nullopt;
    return BrainLaunch::decodeInstall(*text);
}

std::string BrainProcess::defaultLogPath() {
    std::string folder = UserFolders::stateFolder();
    if (folder.empty()) return {};
    (void)PrivateFiles::makePrivateFolder(folder);
    return folder + "/brain.log";
}

std::vector<std::string> BrainProcess::defaultUvCandidates() {
    std::string home = UserFolders::home();
    return {home + "/.local/bin/uv", "/usr/local/bin/uv", "/usr/bin/uv", home + "/.cargo/bin/uv"};
}

bool BrainProcess::listening(const std::string& host, int port) {
    if (port < 0 || port > 65535) return false;
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) return false;
    bool answered = false;
    int fd = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
        int result;
        do {
            result = ::connect(fd, found->ai_addr, found->ai_addrlen);
        } while (result != 0 && errno == EINTR);
        answered = result == 0;
        ::close(fd);
    }
    freeaddrinfo(found);
    return answered;
}

std::optional<pid_t> BrainProcess::process() const {
    std::lock_guard lock(m_mutex);
    if (!m_child) return std::nullopt;
    return m_child->pid();
}

std::optional<std::string> BrainProcess::spec() const {
    std::lock_guard lock(m_mutex);
    return m_spec;
}

bool BrainProcess::running() const {
    return childRunning();
}

bool BrainProcess::childRunning() const {
    std::optional<SpawnedProcess> child;
    {
        std::lock_guard lock(m_mutex);
        child = m_child;
    }
    return child && child->running();
}

// Whether anything of the brain's process group is left, such as a runner's
// child. Exited members that nobody has reaped yet do not count: they hold no
// port, and where the init process does not reap they would never go.
bool BrainProcess::groupAlive() const {
    std::optional<pid_t> leader = process();
    if (!leader) return false;
    if (kill(-*leader, 0) != 0 && errno != EPERM) return false;
    DIR* proc = opendir("/proc");
    if (!proc) return true;
    bool alive = false;
    while (const dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // After the command in parentheses: state, parent, process group.
        size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(line.substr(close + 1));
        char state = 0;
        long parent = 0;
        long group = 0;
        if (!(fields >> state >> parent >> group)) continue;
        if (group == *leader && state != 'Z' && state != 'X') {
            alive = true;
            break;
        }
    }
    closedir(proc);
    return alive;
}

void BrainProcess::ensure(const std::string& brainURL, const std::string& providerSpec,
                          const std::map<std::string, std::string>& keys, std::function<void(Outcome)> done) {
    std::optional<BrainLaunch::Endpoint> endpoint = BrainLaunch::localEndpoint(brainURL);
    if (!endpoint) {
        m_main.post([done = std::move(done)] { done(Outcome::alreadyRunning()); });
        return;
    }
    m_queue.async(
        [this, host = endpoint->host, port = endpoint->port, providerSpec, keys, done = std::move(done)] {
            bool held = process().has_value();
            bool alive = childRunning();
            bool answers = listening(host, port);
            // A brain of ours with another spec goes first; so does what is left of
            // one that died, lest a leftover of its group answer with the old spec;
            // so does one that no longer answers, lest it outlive us on the port.
            if (held && (!alive || spec() != providerSpec || !answers)) {
                stopNow();
                answers = listening(host, port);
            }
            Outcome outcome;
            if (answers)
                outcome = childRunning() ? Outcome::started() : Outcome::alreadyRunning();
            else
                outcome = start(host, port, providerSpec, keys);
            m_main.post([done, outcome] { done(outcome); });
        });
}

void BrainProcess::stop() {
    m_queue.sync([this] { stopNow(); });
}

BrainProcess::Outcome BrainProcess::start(const std::string& host, int port, const std::string& providerSpec,
                                          const std::map<std::string, std::string>& keys) {
    std::optional<BrainLaunch::Install> install = m_settings.install ? m_settings.install : readInstall();
    BrainLaunch::Command command;
    try {
        command = BrainLaunch::command(install, m_settings.bundlePath, m_settings.uvCandidates, host, port,
                                       providerSpec, pathExists);
    } catch (const BrainLaunch::LaunchError&) {
        return Outcome::failed(std::string(BrainLaunch::notInstalledMessage));
    }

    // Each start begins a new log, readable only by this user.
    const std::string& logPath = m_settings.logPath;
    SpawnOptions options;
    options.detach = SpawnOptions::Detach::ownProcessGroup;
    options.environment = brainEnvironment(keys);
    options.searchPath = false;
    if (!logPath.empty() && PrivateFiles::makePrivateFolder(parentFolder(logPath))) options.logFile = logPath;
    std::vector<std::string> argv = {command.executable};
    argv.insert(argv.end(), command.arguments.begin(), command.arguments.end());
    PlatformResult<SpawnedProcess> child = spawnProgram(argv, options);
    if (!child.ok())
        return Outcome::failed("Could not start the brain (" + command.executable +
                               "): " + child.error().message);

    {
        std::lock_guard lock(m_mutex);
        m_child = child.value();
        m_spec = providerSpec;
    }
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(m_settings.startTimeout);
    while (Clock::now() < deadline) {
        if (listening(host, port)) return Outcome::started();
        if (!childRunning()) break;
        std::this_thread::sleep_for(pollInterval);
    }
    std::string tail = logTail(logTailBytes);
    stopNow();
    return Outcome::failed(BrainLaunch::explain(tail, port, UserFolders::forUser(logPath)));
}

void BrainProcess::stopNow() {
    std::optional<pid_t> leader = process();
    if (!leader) return;
    auto anyLeft = [this] { return childRunning() || groupAlive(); };
    auto waitWhileAnyLeft = [&](std::chrono::duration<double> limit) {
        const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(limit);
        while (Clock::now() < deadline && anyLeft()) std::this_thread::sleep_for(stopCheckInterval);
    };
    if (anyLeft()) {
        signalGroup(*leader, SIGTERM);
        waitWhileAnyLeft(m_settings.stopGrace);
        if (anyLeft()) {
            signalGroup(*leader, SIGKILL);
            // A killed process lets go of its port only once it is gone (the
            // leader is reaped as it exits), so a next start on the same port
            // must not race it; one that is never gone is given up on.
            waitWhileAnyLeft(m_settings.killTimeout);
            if (anyLeft())
                Log::write(LogCategory::brain, LogLevel::warning,
                           "the brain (process group " + std::to_string(*leader) +
                               ") is still there after SIGKILL; giving up on it");
        }
    }
    std::lock_guard lock(m_mutex);
    m_child.reset();
    m_spec.reset();
}

void BrainProcess::signalGroup(pid_t group, int signal) const {
    if (m_settings.signalGroup)
        m_settings.signalGroup(group, signal);
    else
        (void)kill(-group, signal);
}

std::string BrainProcess::logTail(size_t bytes) const {
    if (m_settings.logPath.empty()) return {};
    std::string all = PrivateFiles::read(m_settings.logPath).value_or(std::string());
    if (all.size() > bytes) all.erase(0, all.size() - bytes);
    return unicode::sanitizeUtf8(all);
}

}  // namespace taluvar
