#include "backends/sim/SimHotKeys.h"

#include "core/commands/Keys.h"

namespace taluvar::sim {

namespace {

constexpr uint64_t modifierMask = Keys::shiftMask | Keys::controlMask | Keys::optionMask | Keys::commandMask;

}  // namespace

struct SimHotKeys::Shared {
    struct Grab {
        uint16_t keyCode = 0;
        uint64_t flags = 0;
        std::function<void(Phase)> onEvent;
        bool down = false;
    };

    mutable std::mutex mutex;
    uint64_t next = 0;
    std::map<uint64_t, Grab> grabs;
    std::map<uint64_t, std::function<void(const KeyWatchEvent&)>> watchers;
    std::set<std::pair<uint16_t, uint64_t>> occupied;
    std::set<uint16_t> hidden;
    std::optional<HotKeyError> watchFailure;
};

namespace {

class SimToken final : public HotKeyToken {
  public:
    SimToken(std::shared_ptr<SimHotKeys::Shared> shared, uint64_t id)
        : m_shared(std::move(shared)), m_id(id) {}
    ~SimToken() override {
        std::lock_guard lock(m_shared->mutex);
        m_shared->grabs.erase(m_id);
        m_shared->watchers.erase(m_id);
    }

  private:
    std::shared_ptr<SimHotKeys::Shared> m_shared;
    uint64_t m_id;
};

}  // namespace

SimHotKeys::SimHotKeys() : m_shared(std::make_shared<Shared>()) {}

SimHotKeys::~SimHotKeys() = default;

HotKeyResult SimHotKeys::registerHotKey(uint16_t keyCode, uint64_t modifierFlags,
                                        std::function<void(Phase)> onEvent) {
    std::lock_guard lock(m_shared->mutex);
    const uint64_t flags = modifierFlags & modifierMask;
    if (m_shared->hidden.count(keyCode)) {
        return HotKeyError{HotKeyFailure::unavailable,
                           "the key " + std::to_string(keyCode) + " cannot be seen"};
    }
    bool held = m_shared->occupied.count({keyCode, flags}) > 0;
    for (const auto& [id, grab] : m_shared->grabs) held |= grab.keyCode == keyCode && grab.flags == flags;
    if (held) return HotKeyError{HotKeyFailure::alreadyTaken, "the combination is held by another client"};
    const uint64_t id = ++m_shared->next;
    m_shared->grabs[id] = Shared::Grab{keyCode, flags, std::move(onEvent), false};
    return std::unique_ptr<HotKeyToken>(std::make_unique<SimToken>(m_shared, id));
}

HotKeyResult SimHotKeys::watchKeys(std::function<void(const KeyWatchEvent&)> onEvent) {
    std::lock_guard lock(m_shared->mutex);
    if (m_shared->watchFailure) return *m_shared->watchFailure;
    const uint64_t id = ++m_shared->next;
    m_shared->watchers[id] = std::move(onEvent);
    return std::unique_ptr<HotKeyToken>(std::make_unique<SimToken>(m_shared, id));
}

bool SimHotKeys::canSee(uint16_t keyCode) const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->hidden.count(keyCode) == 0;
}

std::optional<uint16_t> SimHotKeys::keyCodeForScanCode(uint32_t scanCode) const {
    // The simulated desktop's scan codes are the portable codes.
    if (scanCode > 0xFFFF) return std::nullopt;
    return static_cast<uint16_t>(scanCode);
}

void SimHotKeys::occupy(uint16_t keyCode, uint64_t modifierFlags) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->occupied.insert({keyCode, modifierFlags & modifierMask});
}

void SimHotKeys::hide(uint16_t keyCode) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->hidden.insert(keyCode);
}

void SimHotKeys::failWatch(std::optional<HotKeyError> error) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->watchFailure = std::move(error);
}

bool SimHotKeys::press(uint16_t keyCode, uint64_t modifierFlags) {
    std::function<void(Phase)> callback;
    {
        std::lock_guard lock(m_shared->mutex);
        for (auto& [id, grab] : m_shared->grabs) {
            if (grab.keyCode != keyCode || grab.flags != (modifierFlags & modifierMask)) continue;
            if (grab.down) return true;  // a repeat
            grab.down = true;
            callback = grab.onEvent;
            break;
        }
        if (!callback) return false;
    }
    callback(Phase::pressed);
    return true;
}

bool SimHotKeys::release(uint16_t keyCode) {
    std::function<void(Phase)> callback;
    {
        std::lock_guard lock(m_shared->mutex);
        for (auto& [id, grab] : m_shared->grabs) {
            if (grab.keyCode != keyCode || !grab.down) continue;
            grab.down = false;
            callback = grab.onEvent;
            break;
        }
        if (!callback) return false;
    }
    callback(Phase::released);
    return true;
}

void SimHotKeys::key(const KeyWatchEvent& event) {
    std::vector<uint64_t> ids;
    {
        std::lock_guard lock(m_shared->mutex);
        for (const auto& [id, watcher] : m_shared->watchers) ids.push_back(id);
    }
    // A watch dropped by an earlier callback hears nothing more.
    for (uint64_t id : ids) {
        std::function<void(const KeyWatchEvent&)> callback;
        {
            std::lock_guard lock(m_shared->mutex);
            auto it = m_shared->watchers.find(id);
            if (it == m_shared->watchers.end()) continue;
            callback = it->second;
        }
        if (callback) callback(event);
    }
}

std::vector<std::pair<uint16_t, uint64_t>> SimHotKeys::registered() const {
    std::lock_guard lock(m_shared->mutex);
    std::vector<std::pair<uint16_t, uint64_t>> out;
    for (const auto& [id, grab] : m_shared->grabs) out.emplace_back(grab.keyCode, grab.flags);
    return out;
}

size_t SimHotKeys::watches() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->watchers.size();
}

}  // namespace taluvar::sim
