#include "backends/linux/DesktopEntry.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace taluvar::linux_backend {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The escapes of string values: \s \n \t \r \\ (and \; inside lists, kept
// for the list splitter).
std::string unescape(std::string_view v, bool keepSemicolonEscape) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        char c = v[++i];
        switch (c) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            case ';':
                if (keepSemicolonEscape) out += '\\';
                out += ';';
                break;
            default:
                out += '\\';
                out += c;
        }
    }
    return out;
}

std::vector<std::string> splitList(std::string_view v) {
    std::string s = unescape(v, true);
    std::vector<std::string> out;
    std::string cur;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == ';') {
            cur += ';';
            ++i;
        } else if (s[i] == ';') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += s[i];
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

bool isTrue(std::string_view v) {
    return trim(v) == "true";
}

}  // namespace

std::optional<DesktopEntry> DesktopEntry::parse(std::string_view text, std::string path,
                                                const std::vector<std::string>& languages) {
    DesktopEntry e;
    e.path = std::move(path);
    auto slash = e.path.find_last_of('/');
    e.id = slash == std::string::npos ? e.path : e.path.substr(slash + 1);
    if (e.id.size() > 8 && e.id.compare(e.id.size() - 8, 8, ".desktop") == 0) e.id.resize(e.id.size() - 8);

    bool inGroup = false, sawGroup = false;
    size_t bestName = languages.size() + 1;  // rank of the name kept; lower is better
    std::istringstream in{std::string(text)};
    std::string rawLine;
    while (std::getline(in, rawLine)) {
        std::string_view line = trim(rawLine);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            inGroup = line == "[Desktop Entry]";
            sawGroup = sawGroup || inGroup;
            continue;
        }
        if (!inGroup) continue;
        auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view key = trim(line.substr(0, eq));
        std::string_view value = trim(line.substr(eq + 1));
        std::string_view locale;
        if (auto br = key.find('['); br != std::string_view::npos && key.back() == ']') {
            locale = key.substr(br + 1, key.size() - br - 2);
            key = key.substr(0, br);
        }
        if (key == "Name") {
            // Keep the name in the most wanted of the user's languages.
            size_t rank = languages.size();
            if (!locale.empty()) {
                rank = languages.size() + 1;
                for (size_t i = 0; i < languages.size() && rank > languages.size(); ++i) {
                    if (languages[i] == locale) rank = i;
                }
            }
            if (rank < bestName) {
                e.name = unescape(value, false);
                bestName = rank;
            }
            continue;
        }
        if (!locale.empty()) continue;
        if (key == "Type")
            e.type = unescape(value, false);
        else if (key == "Exec")
            e.exec = unescape(value, false);
        else if (key == "TryExec")
            e.tryExec = unescape(value, false);
        else if (key == "Icon")
            e.icon = unescape(value, false);
        else if (key == "StartupWMClass")
            e.startupWMClass = unescape(value, false);
        else if (key == "MimeType")
            e.mimeTypes = splitList(value);
        else if (key == "NoDisplay")
            e.noDisplay = isTrue(value);
        else if (key == "Hidden")
            e.hidden = isTrue(value);
        else if (key == "Terminal")
            e.terminal = isTrue(value);
    }
    if (!sawGroup) return std::nullopt;
    return e;
}

std::optional<DesktopEntry> DesktopEntry::load(const std::string& path,
                                               const std::vector<std::string>& languages) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return std::nullopt;
    std::ostringstream text;
    text << f.rdbuf();
    return parse(text.str(), path, languages);
}

std::vector<std::string> userLanguages() {
    const char* raw = nullptr;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        raw = std::getenv(var);
        if (raw && *raw) break;
    }
    std::vector<std::string> out;
    if (!raw || !*raw) return out;
    // lang_COUNTRY.ENCODING@MODIFIER: try lang_COUNTRY@MODIFIER, lang_COUNTRY,
    // lang@MODIFIER, lang.
    std::string s(raw);
    std::string modifier;
    if (auto at = s.find('@'); at != std::string::npos) {
        modifier = s.substr(at);
        s.resize(at);
    }
    if (auto dot = s.find('.'); dot != std::string::npos) s.resize(dot);
    if (s == "C" || s == "POSIX" || s.empty()) return out;
    std::string lang = s.substr(0, s.find('_'));
    if (s != lang) {
        if (!modifier.empty()) out.push_back(s + modifier);
        out.push_back(s);
    }
    if (!modifier.empty()) out.push_back(lang + modifier);
    out.push_back(lang);
    return out;
}

}  // namespace taluvar::linux_backend
