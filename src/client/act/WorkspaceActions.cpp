#include "client/act/WorkspaceActions.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "client/apps/Apps.h"
#include "core/text/TextScan.h"
#include "core/text/Unicode.h"

namespace taluvar {

namespace {

constexpr std::string_view settingsPrefix = "x-apple.systempreferences:";
// The one regular application that is never quit; here also the desktop's file manager.
constexpr std::string_view finderId = "com.apple.finder";

std::string trimmed(std::string_view s) {
    return std::string(text::trimSpacesAndLines(s));
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return low(a) == low(b);
    });
}

std::string lastComponentWithoutExtension(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    size_t slash = p.rfind('/');
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHex(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isUnreserved(char c) {
    return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isSubDelim(char c) {
    return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos;
}

void appendEscape(std::string& out, unsigned char c) {
    static const char hex[] = "0123456789ABCDEF";
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 15];
}

// Every byte URL syntax has no place for, encoded; brackets only in the host.
std::string encodeOutsideSyntax(std::string_view text, bool bracketsAllowed) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool escape = c == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2]);
        bool plain = isUnreserved(c) || isSubDelim(c) || c == ':' || c == '/' || c == '?' || c == '#' ||
                     c == '@' || ((c == '[' || c == ']') && bracketsAllowed) || escape;
        if (plain) {
            out += c;
        } else {
            appendEscape(out, static_cast<unsigned char>(c));
        }
    }
    return out;
}

bool validHost(std::string_view host) {
    if (host.empty()) return false;
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') return false;
        return std::all_of(host.begin() + 1, host.end() - 1,
                           [](char c) { return isHex(c) || c == ':' || c == '.'; });
    }
    for (size_t i = 0; i < host.size(); ++i) {
        char c = host[i];
        if (isUnreserved(c) || isSubDelim(c)) continue;
        if (c == '%' && i + 2 < host.size() && isHex(host[i + 1]) && isHex(host[i + 2])) continue;
        return false;
    }
    return true;
}

// "[userinfo@]host[:port]"
bool validAuthority(std::string_view authority, bool needsHost) {
    size_t at = authority.rfind('@');
    std::string_view hostPort = at == std::string_view::npos ? authority : authority.substr(at + 1);
    if (at != std::string_view::npos && authority.substr(0, at).find_first_of("[]") != std::string_view::npos)
        return false;
    std::string_view host = hostPort;
    std::string_view port;
    if (!hostPort.empty() && hostPort.front() == '[') {
        size_t close = hostPort.find(']');
        if (close == std::string_view::npos) return false;
        host = hostPort.substr(0, close + 1);
        std::string_view after = hostPort.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return false;
            port = after.substr(1);
        }
    } else if (size_t colon = hostPort.find(':'); colon != std::string_view::npos) {
        host = hostPort.substr(0, colon);
        port = hostPort.substr(colon + 1);
    }
    if (!std::all_of(port.begin(), port.end(), isDigit)) return false;
    if (host.empty()) return !needsHost;
    return validHost(host);
}

bool isWhiteSpace(char32_t c) {
    return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0;
}

// "^(www\.)?[a-z0-9-]+(\.[a-z0-9-]+)*\.[a-z]{2,}(/\S*)?$", matched by hand so
// that no input length can exhaust a backtracking matcher.
bool looksLikeBareDomain(std::string_view s) {
    size_t slash = s.find('/');
    std::string_view host = s.substr(0, slash);
    if (slash != std::string_view::npos) {
        std::u32string path = unicode::toCodePoints(s.substr(slash));
        if (std::any_of(path.begin(), path.end(), isWhiteSpace)) return false;
    }
    std::vector<std::string_view> labels;
    size_t start = 0;
    while (true) {
        size_t dot = host.find('.', start);
        labels.push_back(
            host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (labels.size() < 2) return false;
    for (std::string_view label : labels) {
        if (label.empty()) return false;
        bool ok = std::all_of(label.begin(), label.end(),
                              [](char c) { return (c >= 'a' && c <= 'z') || isDigit(c) || c == '-'; });
        if (!ok) return false;
    }
    std::string_view top = labels.back();
    return top.size() >= 2 &&
           std::all_of(top.begin(), top.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace

WorkspaceActions::WorkspaceActions(Executor& executor, std::shared_ptr<Apps> apps,
                                   std::shared_ptr<Workspace> workspace)
    : m_executor(executor), m_apps(std::move(apps)), m_workspace(std::move(workspace)) {}

std::optional<std::string> WorkspaceActions::webURL(std::string_view text) {
    size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isAlpha(text[0])) return std::nullopt;
    std::string_view scheme = text.substr(0, colon);
    bool schemeOk = std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.';
    });
    if (!schemeOk) return std::nullopt;
    std::string lowerScheme = unicode::lowercased(scheme);
    bool web = lowerScheme == "http" || lowerScheme == "https";

    std::string_view rest = text.substr(colon + 1);
    std::string out(scheme);
    out += ':';
    if (rest.substr(0, 2) == "//") {
        size_t end = rest.find_first_of("/?#", 2);
        std::string authority =
            encodeOutsideSyntax(rest.substr(2, end == std::string_view::npos ? end : end - 2), true);
        if (!validAuthority(authority, web)) return std::nullopt;
        out += "//" + authority;
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    } else if (web) {
        return std::nullopt;
    }
    std::string tail = encodeOutsideSyntax(rest, false);
    // One fragment mark; any later one is text of the fragment.
    if (size_t hash = tail.find('#'); hash != std::string::npos) {
        std::string fixed = tail.substr(0, hash + 1);
        for (size_t i = hash + 1; i < tail.size(); ++i) {
            if (tail[i] == '#') {
                fixed += "%23";
            } else {
                fixed += tail[i];
            }
        }
        tail = std::move(fixed);
    }
    out += tail;
    return out;
}

ExecOutcome WorkspaceActions::fail(ExecErrorCode code, const std::string& detail,
                                   const std::vector<OSEvent>& planned) const {
    return ExecOutcome::failed(code, detail).withPlanned(planned);
}

std::optional<AppVocabulary::Place> WorkspaceActions::placeURL(std::string_view text) const {
    std::string t = trimmed(text);
    if (startsWithNoCase(t, settingsPrefix)) {
        if (auto url = webURL(t)) {
            AppVocabulary::Place pane = AppVocabulary::Place::settingsPane(t.substr(settingsPrefix.size()));
            pane.url = *url;
            return pane;
        }
    }
    if (t.starts_with("/") || t.starts_with("~/")) {
        std::string path = t;
        if (path.front() == '~') path = m_workspace->homeDirectory() + path.substr(1);
        if (m_workspace->isDirectory(path)) return AppVocabulary::Place::folder(path);
    }
    return std::nullopt;
}

std::optional<std::string> WorkspaceActions::bareDomainURL(std::string_view text) const {
    std::string s = unicode::lowercased(trimmed(text));
    if (!looksLikeBareDomain(s)) return std::nullopt;
    if (m_apps->resolveAppURL(s, true)) return std::nullopt;
    return webURL("https://" + s);
}

ExecOutcome WorkspaceActions::openTarget(const std::string& target, const std::vector<OSEvent>& planned) {
    if (const auto& bound = m_executor.targetApp())
        return fail(ExecErrorCode::offTargetWindow, "restricted to " + *bound, planned);
    double postedAt = m_executor.clock().now();
    // Whether or not it opened, the result says what was meant.
    auto opened = [&](bool ok, std::string key, std::string value, ExecOutcome failure) {
        ExecOutcome out = ok ? ExecOutcome::done(ExecVia::workspaceOpen, postedAt)
                             : std::move(failure).withPostedAt(postedAt);
        return std::move(out).withObserved({{std::move(key), std::move(value)}}).withPlanned(planned);
    };
    const auto openURLFailed = ExecOutcome::failed(ExecErrorCode::openUrlFailed, ExecVia::workspaceOpen);

    std::string lowerTarget = unicode::lowercased(target);
    if (lowerTarget.starts_with("https://") || lowerTarget.starts_with("http://")) {
        auto url = webURL(target);
        if (!url) return fail(ExecErrorCode::invalidUrl, target, planned);
        return opened(m_workspace->openURL(*url).ok(), "url", target, openURLFailed);
    }

    std::optional<AppVocabulary::Place> place;
    if (auto it = AppVocabulary::places().find(AppVocabulary::key(target));
        it != AppVocabulary::places().end()) {
        place = it->second;
    } else {
        place = placeURL(target);
    }
    if (place) {
        bool ok = place->kind == AppVocabulary::Place::Kind::folder
                      ? m_workspace->openFolder(place->target).ok()
                      : m_workspace->openSettingsPane(place->target).ok();
        return opened(ok, "place", place->url,
                      ExecOutcome::failed(ExecErrorCode::openFailed, target, ExecVia::workspaceOpen));
    }

    if (auto url = bareDomainURL(target))
        return opened(m_workspace->openURL(*url).ok(), "url", *url, openURLFailed);

    if (auto app = m_apps->find(target)) {
        // Whether the window manager obliged changes nothing about what comes next.
        (void)m_workspace->activate(app->pid);
        m_executor.setLastPID(app->pid);
        std::string name = app->localizedName && !app->localizedName->empty() ? *app->localizedName : target;
        return ExecOutcome::done(ExecVia::workspaceActivate, postedAt)
            .withObserved({{"app", name}})
            .withPlanned(planned);
    }

    auto appPath = m_apps->resolveAppURL(target, false);
    if (!appPath) return fail(ExecErrorCode::appNotFound, target, planned);
    return launch(*appPath, postedAt, planned);
}

ExecOutcome WorkspaceActions::launch(const std::string& appPath, double postedAt,
                                     const std::vector<OSEvent>& planned) {
    // Shared with the completion, which may arrive after this call has given up waiting.
    struct Report {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
        LaunchReport report;
    };
    auto shared = std::make_shared<Report>();
    m_workspace->launch(appPath, [shared](LaunchReport report) {
        std::lock_guard lock(shared->mutex);
        if (shared->done) return;
        shared->report = std::move(report);
        shared->done = true;
        shared->cv.notify_all();
    });
    LaunchReport report;
    {
        std::unique_lock lock(shared->mutex);
        if (shared->cv.wait_for(lock, m_launchWait, [&] { return shared->done; })) {
            report = shared->report;
        } else {
            // Too late from now on: a later report is dropped.
            shared->done = true;
        }
    }
    if (report.error) return fail(ExecErrorCode::openFailed, report.error->message, planned);
    std::string name = lastComponentWithoutExtension(appPath);
    if (report.app) {
        m_executor.setLastPID(report.app->pid);
        if (report.app->localizedName && !report.app->localizedName->empty())
            name = *report.app->localizedName;
    }
    return ExecOutcome::done(ExecVia::workspaceOpen, postedAt)
        .withObserved({{"app", name}})
        .withPlanned(planned);
}

ExecOutcome WorkspaceActions::quitTarget(const std::string& target, const std::vector<OSEvent>& planned) {
    if (const auto& bound = m_executor.targetApp())
        return fail(ExecErrorCode::offTargetWindow, "restricted to " + *bound, planned);
    double postedAt = m_executor.clock().now();
    auto app = m_apps->find(target);
    if (!app) {
        if (auto installed = m_apps->resolveAppURL(target, true)) {
            return ExecOutcome::done(ExecVia::alreadyClosed, postedAt)
                .withObserved({{"app", lastComponentWithoutExtension(*installed)}})
                .withPlanned(planned);
        }
        return fail(ExecErrorCode::appNotFound, target, planned);
    }
    std::string name = app->localizedName && !app->localizedName->empty() ? *app->localizedName : target;
    bool fileManager =
        app->bundleId && (*app->bundleId == finderId || app->bundleId == m_workspace->fileManagerBundleId());
    if (app->pid == m_executor.ownPID() || fileManager ||
        app->activationPolicy != ActivationPolicy::regular) {
        return fail(ExecErrorCode::quitFailed, "cannot quit " + name, planned);
    }
    ExecOutcome out = m_workspace->terminate(app->pid)
                          ? ExecOutcome::done(ExecVia::workspaceQuit, postedAt)
                          : ExecOutcome::failed(ExecErrorCode::quitFailed, target, ExecVia::workspaceQuit)
                                .withPostedAt(postedAt);
    return std::move(out).withObserved({{"app", name}}).withPlanned(planned);
}

}  // namespace taluvar
