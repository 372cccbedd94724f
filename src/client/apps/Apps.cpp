#include "client/apps/Apps.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "client/apps/AppVocabulary.h"
#include "core/text/TextScan.h"
#include "core/text/Unicode.h"

namespace taluvar {

namespace {

std::string trimmed(std::string_view s) {
    return std::string(text::trimSpacesAndLines(s));
}

std::string lower(std::string_view s) {
    return unicode::lowercased(s);
}

std::string lastComponent(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string withoutExtension(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

bool isCJK(char32_t c) {
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF);
}

std::vector<std::u32string> words(std::string_view s) {
    std::vector<std::u32string> out;
    std::u32string current;
    for (char32_t c : unicode::toCodePoints(s)) {
        // Letters and numbers; a combining mark stays with the letter it follows.
        int32_t category = U_GET_GC_MASK(static_cast<UChar32>(c));
        bool inWord = (category & (U_GC_L_MASK | U_GC_N_MASK)) != 0 ||
                      ((category & U_GC_M_MASK) != 0 && !current.empty());
        if (inWord) {
            current += c;
        } else if (!current.empty()) {
            out.push_back(std::move(current));
            current.clear();
        }
    }
    if (!current.empty()) out.push_back(std::move(current));
    return out;
}

bool infoTrue(const AppInfo& info, const std::string& key) {
    auto it = info.find(key);
    if (it == info.end()) return false;
    if (const bool* b = std::get_if<bool>(&it->second)) return *b;
    if (const std::string* s = std::get_if<std::string>(&it->second)) return *s == "1" || lower(*s) == "true";
    return false;
}

}  // namespace

void Apps::trackExternalApps() {
    {
        std::lock_guard guard(m_lock);
        if (m_tracking) return;
        m_tracking = true;
    }
    if (auto front = m_workspace.frontmostApp(); front && front->pid != m_ownPid) {
        std::lock_guard guard(m_lock);
        m_lastExternalPID = front->pid;
    }
    // For as long as this object lives, which is the application's life.
    (void)m_workspace.observeActivations([this](const RunningApp& app) {
        if (app.pid == m_ownPid) return;
        std::lock_guard guard(m_lock);
        m_lastExternalPID = app.pid;
    });
}

std::optional<int32_t> Apps::lastExternalPID() const {
    std::lock_guard guard(m_lock);
    return m_lastExternalPID;
}

std::optional<RunningApp> Apps::frontmost() {
    return m_workspace.frontmostApp();
}

std::optional<RunningApp> Apps::bestExternalApp() {
    if (auto front = m_workspace.frontmostApp(); front && front->pid != m_ownPid) return front;
    auto pid = lastExternalPID();
    if (!pid) return std::nullopt;
    auto app = m_workspace.runningApp(*pid);
    if (!app || app->terminated) return std::nullopt;
    return app;
}

bool Apps::isGenericBrowser(std::string_view name) {
    return AppVocabulary::genericKind(name) == AppVocabulary::Generic::browser;
}

std::optional<std::string> Apps::defaultBrowserURL() {
    return m_workspace.defaultHandler("https");
}
std::optional<std::string> Apps::defaultMailURL() {
    return m_workspace.defaultHandler("mailto");
}

std::optional<RunningApp> Apps::running(const std::optional<std::string>& appPath) {
    if (!appPath) return std::nullopt;
    for (const auto& app : m_workspace.runningApps()) {
        if (app.bundlePath && *app.bundlePath == *appPath) return app;
    }
    return std::nullopt;
}

bool Apps::isBrowser(const RunningApp& app) {
    if (!app.bundlePath) return false;
    auto all = m_workspace.handlers("https");
    return std::find(all.begin(), all.end(), *app.bundlePath) != all.end();
}

std::optional<RunningApp> Apps::runningBrowser() {
    if (auto best = bestExternalApp(); best && isBrowser(*best)) return best;
    if (auto def = running(defaultBrowserURL())) return def;
    for (const auto& app : m_workspace.runningApps()) {
        if (app.activationPolicy == ActivationPolicy::regular && isBrowser(app)) return app;
    }
    return std::nullopt;
}

std::vector<std::string> Apps::normalizedCandidates(std::string_view name) {
    std::vector<std::string> list;
    auto add = [&](std::string x) {
        if (x.size() >= 4 && x.compare(x.size() - 4, 4, ".app") == 0) x.resize(x.size() - 4);
        if (x.empty() || std::find(list.begin(), list.end(), x) != list.end()) return;
        list.push_back(std::move(x));
    };
    std::string s = lower(trimmed(name));
    if (s.empty()) return list;
    add(s);
    add(AppVocabulary::key(name));
    if (auto canonical = AppVocabulary::appName(name)) add(lower(*canonical));
    return list;
}

std::optional<RunningApp> Apps::find(std::string_view name) {
    switch (AppVocabulary::genericKind(name).value_or(AppVocabulary::Generic::browser)) {
        case AppVocabulary::Generic::browser:
            if (AppVocabulary::genericKind(name)) return runningBrowser();
            break;
        case AppVocabulary::Generic::mail:
            return running(defaultMailURL());
        case AppVocabulary::Generic::settings: {
            auto id = m_workspace.settingsBundleId();
            if (!id) return std::nullopt;
            for (const auto& app : m_workspace.runningApps()) {
                if (app.bundleId == *id) return app;
            }
            return std::nullopt;
        }
    }
    auto candidates = normalizedCandidates(name);
    if (candidates.empty()) return std::nullopt;
    auto apps = m_workspace.runningApps();
    for (const auto& c : candidates) {
        for (const auto& a : apps) {
            if (a.bundleId && lower(*a.bundleId) == c) return a;
        }
        for (const auto& a : apps) {
            if (a.localizedName && lower(*a.localizedName) == c) return a;
        }
        for (const auto& a : apps) {
            if (a.executablePath && lower(lastComponent(*a.executablePath)) == c) return a;
        }
        for (const auto& a : apps) {
            if (a.bundlePath && lower(withoutExtension(lastComponent(*a.bundlePath))) == c) return a;
        }
    }
    return std::nullopt;
}

bool Apps::looseMatch(std::string_view candidate, std::string_view name) {
    size_t n = unicode::graphemeCount(candidate);
    std::u32string cps = unicode::toCodePoints(candidate);
    bool cjk = std::any_of(cps.begin(), cps.end(), isCJK);
    if (n < 2 || (n == 2 && !cjk)) return false;
    if (cjk) return name.find(candidate) != std::string_view::npos;
    auto want = words(candidate);
    auto have = words(name);
    if (want.empty() || have.size() < want.size()) return false;
    for (size_t start = 0; start + want.size() <= have.size(); ++start) {
        if (std::equal(want.begin(), want.end(), have.begin() + static_cast<std::ptrdiff_t>(start)))
            return true;
    }
    return false;
}

std::optional<std::string> Apps::resolveAppURL(std::string_view name, bool exactOnly) {
    std::string t = trimmed(name);
    if (t.empty()) return std::nullopt;
    if (auto kind = AppVocabulary::genericKind(t)) {
        switch (*kind) {
            case AppVocabulary::Generic::browser: {
                if (auto b = runningBrowser(); b && b->bundlePath) return b->bundlePath;
                return m_workspace.defaultHandler("https");
            }
            case AppVocabulary::Generic::mail:
                return defaultMailURL();
            case AppVocabulary::Generic::settings: {
                auto id = m_workspace.settingsBundleId();
                return id ? m_workspace.appPathForBundleId(*id) : std::nullopt;
            }
        }
    }
    auto candidates = normalizedCandidates(t);
    if (auto app = find(t); app && app->bundlePath) return app->bundlePath;
    if (auto byId = m_workspace.appPathForBundleId(t)) return byId;

    std::optional<std::string> best;
    for (const AppFolder& folder : m_workspace.applicationFolders()) {
        auto entries = m_workspace.listFolder(folder.path);
        if (!entries.ok()) continue;
        for (const InstalledAppEntry& e : entries.value()) {
            if (lower(e.extension) != "app" && lower(e.extension) != "desktop") continue;
            std::string base = lower(e.baseName);
            std::string display = lower(e.displayName);
            if (display.size() >= 4 && display.compare(display.size() - 4, 4, ".app") == 0)
                display.resize(display.size() - 4);
            for (const auto& c : candidates) {
                if (c == base || c == display) return e.path;
                if (!folder.allowsLooseMatch || exactOnly || best) continue;
                if (!looseMatch(c, base) && !looseMatch(c, display)) continue;
                auto info = m_workspace.appInfo(e.path);
                if (info && (infoTrue(*info, "LSUIElement") || infoTrue(*info, "LSBackgroundOnly"))) continue;
                best = e.path;
            }
        }
    }
    return best;
}

std::optional<int32_t> Apps::pidAt(Point point, const std::set<int32_t>& excluding) {
    auto list = m_windows.onScreenWindows();
    if (!list.ok()) return std::nullopt;
    for (const WindowInfo& w : list.value()) {
        if (w.layer != 0 || !w.ownerPid || excluding.count(*w.ownerPid) > 0 || !w.bounds) continue;
        if (w.bounds->contains(point)) return w.ownerPid;
    }
    return std::nullopt;
}

}  // namespace taluvar
