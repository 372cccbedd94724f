#include "client/session/AudioOutbox.h"

namespace taluvar {

void AudioOutbox::send(MediaFrame frame) {
    std::lock_guard lock(m_lock);
    if (m_closed) return;
    if (m_open) {
        m_send(frame);
        return;
    }
    if (m_held.size() < maxHeldFrames) m_held.push_back(std::move(frame));
}

void AudioOutbox::open() {
    std::vector<std::function<void()>> after;
    {
        std::lock_guard lock(m_lock);
        if (m_closed || m_open) return;
        m_open = true;
        for (const MediaFrame& frame : m_held) m_send(frame);
        m_held.clear();
        after.swap(m_after);
    }
    for (auto& run : after) run();
}

void AudioOutbox::close() {
    std::lock_guard lock(m_lock);
    m_closed = true;
    m_send = nullptr;
    m_held.clear();
    m_after.clear();
}

void AudioOutbox::afterHeld(std::function<void()> after) {
    {
        std::lock_guard lock(m_lock);
        if (m_closed) return;
        if (!m_open) {
            m_after.push_back(std::move(after));
            return;
        }
    }
    after();
}

size_t AudioOutbox::held() const {
    std::lock_guard lock(m_lock);
    return m_held.size();
}

}  // namespace taluvar
