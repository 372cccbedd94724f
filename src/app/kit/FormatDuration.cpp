#include "app/kit/FormatDuration.h"

#include "app/kit/CFormat.h"

namespace taluvar {

std::string formatDuration(double seconds) {
    if (seconds < 10) return kit::fixed(seconds, 1) + " s";
    if (seconds < 60) return kit::fixed(seconds, 0) + " s";
    if (seconds < 3600) return kit::fixed(seconds / 60, 0) + " min";
    return kit::fixed(seconds / 3600, 0) + " h";
}

}  // namespace taluvar
