#include "client/session/InkMarks.h"

#include <algorithm>
#include <cmath>

namespace taluvar {

std::optional<Rect> InkMarks::pixelRect(const InkDraw& draw) {
    for (const char* key : {"x", "y", "w", "h", "r"}) {
        const JSONValue* value = draw.params[key];
        if (!value) continue;
        // "inf" and "nan" read as numbers too; such a mark cannot be placed.
        if (std::optional<double> number = value->asDouble(); number && !std::isfinite(*number))
            return std::nullopt;
    }
    return draw.pixelRect();
}

std::optional<Rect> InkMarks::globalRect(const InkDraw& draw, const Mapping& mapping) {
    std::optional<Rect> pixels = pixelRect(draw);
    if (!pixels) return std::nullopt;
    const double x2 = pixels->origin.x + pixels->size.width;
    const double y2 = pixels->origin.y + pixels->size.height;
    if (!std::isfinite(x2) || !std::isfinite(y2)) return std::nullopt;
    Point a = mapping.toGlobal(pixels->origin.x, pixels->origin.y);
    Point b = mapping.toGlobal(x2, y2);
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

std::vector<SessionOverlay::Ink> InkMarks::appended(std::vector<SessionOverlay::Ink> marks,
                                                    SessionOverlay::Ink mark) {
    if (marks.size() >= maxMarks)
        marks.erase(marks.begin(), marks.begin() + static_cast<std::ptrdiff_t>(marks.size() - maxMarks + 1));
    marks.push_back(std::move(mark));
    return marks;
}

}  // namespace taluvar
