#include "companion/model/LinearGradient.h"

namespace taluvar {

LinearGradient LinearGradient::evenlySpaced(const std::vector<Color>& colors, Point start, Point end) {
    LinearGradient gradient{{}, start, end};
    gradient.stops.reserve(colors.size());
    for (size_t i = 0; i < colors.size(); ++i) {
        double location =
            colors.size() > 1 ? static_cast<double>(i) / static_cast<double>(colors.size() - 1) : 0;
        gradient.stops.push_back({colors[i], location});
    }
    return gradient;
}

}  // namespace taluvar
