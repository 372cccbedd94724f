#include "app/state/AppLog.h"

#include <cstdio>

namespace taluvar {

LogSink systemLog() {
    return [](const std::string& line) { std::fprintf(stderr, "Noravel: %s\n", line.c_str()); };
}

}  // namespace taluvar
