#include "app/state/PermissionCache.h"

namespace taluvar {

PermissionCache::PermissionCache(std::shared_ptr<PermissionProbe> probe,
                                 std::shared_ptr<MainThreadDispatcher> mainThread, Background background)
    : m_probe(std::move(probe)), m_main(std::move(mainThread)), m_background(std::move(background)) {
    for (Grant grant : {Grant::screen, Grant::accessibility, Grant::microphone, Grant::inputMonitoring})
        this->probe(grant);
}

PermissionCache::~PermissionCache() = default;

bool PermissionCache::read(Grant grant) {
    probe(grant);
    return known(grant).granted.value_or(true);
}

void PermissionCache::probe(Grant grant) {
    Known& k = known(grant);
    if (k.probing || !m_probe) return;
    k.probing = true;
    std::weak_ptr<bool> alive = m_alive;
    m_background([alive, grant, probe = m_probe, main = m_main, this] {
        bool granted = false;
        switch (grant) {
            case Grant::screen:
                granted = probe->screenRecording();
                break;
            case Grant::accessibility:
                granted = probe->accessibility();
                break;
            case Grant::microphone:
                granted = probe->microphone();
                break;
            case Grant::inputMonitoring:
                granted = probe->inputMonitoring();
                break;
        }
        main->post([this, alive, grant, granted] {
            if (alive.expired()) return;
            known(grant) = Known{granted, false};
        });
    });
}

}  // namespace taluvar
