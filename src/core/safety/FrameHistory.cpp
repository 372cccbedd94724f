#include "core/safety/FrameHistory.h"

#include <algorithm>

namespace taluvar {

FrameHistory::FrameHistory(double staleMs, int64_t capacity) : m_staleMs(staleMs), m_capacity(0) {
    setCapacity(capacity);
}

void FrameHistory::setCapacity(int64_t capacity) {
    m_capacity = std::max<int64_t>(capacity, 0);
}

void FrameHistory::record(uint32_t seq, double ts, std::optional<std::vector<int64_t>> changedRect) {
    m_entries.push_back(Entry{seq, ts, std::move(changedRect)});
    const auto keep = static_cast<size_t>(m_capacity);
    if (m_entries.size() > keep) m_entries.erase(m_entries.begin(), m_entries.end() - keep);
}

std::optional<FrameHistory::Entry> FrameHistory::latest() const {
    if (m_entries.empty()) return std::nullopt;
    return m_entries.back();
}

bool FrameHistory::isStale(std::optional<uint32_t> seq, double now, std::optional<PixelPoint> point,
                           int64_t radius) const {
    if (!seq) return false;
    auto frame =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.seq == *seq; });
    // A frame that has left the history is treated as fresh.
    if (frame == m_entries.end()) return false;
    const double ageMs = (now - frame->ts) * 1000;
    if (!(ageMs > m_staleMs)) return false;

    std::vector<const Entry*> later;
    for (const auto& e : m_entries)
        if (e.seq > *seq) later.push_back(&e);
    if (later.empty()) return false;
    if (!point) return true;

    const int64_t px = point->first;
    const int64_t py = point->second;
    for (const Entry* e : later) {
        if (!e->changedRect) return true;
        const auto& r = *e->changedRect;
        if (r.empty()) continue;
        if (r.size() != 4) return true;
        const int64_t x = r[0], y = r[1], w = r[2], h = r[3];
        if (px + radius >= x && x + w >= px - radius && py + radius >= y && y + h >= py - radius) return true;
    }
    return false;
}

}  // namespace taluvar
