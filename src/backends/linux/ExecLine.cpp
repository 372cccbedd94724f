#include "backends/linux/ExecLine.h"

namespace taluvar::linux_backend {

namespace {

PlatformError bad(const std::string& why, std::string_view exec) {
    return PlatformError{"the Exec line \"" + std::string(exec) + "\" " + why};
}

}  // namespace

PlatformResult<std::vector<std::string>> parseExecLine(std::string_view exec, const ExecContext& context) {
    std::vector<std::string> args;
    std::string cur;
    bool inArg = false;    // something (even empty quotes) belongs to cur
    bool hadCode = false;  // cur held a field code that expanded to nothing
    bool quoted = false;

    auto finish = [&] {
        if (inArg && !(cur.empty() && hadCode)) args.push_back(cur);
        cur.clear();
        inArg = hadCode = false;
    };

    for (size_t i = 0; i < exec.size(); ++i) {
        char c = exec[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\') {
                if (i + 1 == exec.size()) return bad("ends inside a quoted argument", exec);
                char n = exec[i + 1];
                if (n != '"' && n != '`' && n != '$' && n != '\\') {
                    return bad(std::string("has an invalid escape \\") + n + " inside quotes", exec);
                }
                cur += n;
                ++i;
            } else {
                cur += c;
            }
            continue;
        }
        switch (c) {
            case ' ':
            case '\t':
            case '\n':
                finish();
                break;
            case '"':
                quoted = true;
                inArg = true;
                break;
            case '\\':
                if (i + 1 == exec.size()) return bad("ends with a backslash", exec);
                cur += exec[++i];
                inArg = true;
                break;
            case '%': {
                if (i + 1 == exec.size()) return bad("ends with a lone %", exec);
                char code = exec[++i];
                inArg = true;
                switch (code) {
                    case '%':
                        cur += '%';
                        break;
                    case 'f':
                    case 'F':
                    case 'u':
                    case 'U':
                    case 'd':
                    case 'D':
                    case 'n':
                    case 'N':
                    case 'v':
                    case 'm':
                        hadCode = true;
                        break;
                    case 'c':
                        cur += context.name;
                        break;
                    case 'k':
                        cur += context.entryPath;
                        break;
                    case 'i': {
                        bool standalone = cur.empty() &&
                                          (i + 1 == exec.size() || exec[i + 1] == ' ' || exec[i + 1] == '\t');
                        if (standalone && !context.icon.empty()) {
                            args.emplace_back("--icon");
                            cur = context.icon;
                        } else {
                            hadCode = true;
                        }
                        break;
                    }
                    default:
                        return bad(std::string("has an unknown field code %") + code, exec);
                }
                break;
            }
            default:
                cur += c;
                inArg = true;
        }
    }
    if (quoted) return bad("has an unterminated quote", exec);
    finish();
    if (args.empty() || args.front().empty()) return bad("names no program", exec);
    return args;
}

}  // namespace taluvar::linux_backend
