#include "backends/linux/PulseLoop.h"

#include <pulse/error.h>
#include <pulse/thread-mainloop.h>

#include <pulse/context.h>

namespace taluvar::linux_backend {

PulseLoop::PulseLoop(std::string clientName) : m_name(std::move(clientName)) {}

PulseLoop::~PulseLoop() {
    end();
}

PlatformStatus PulseLoop::begin(std::function<void()> onReady) {
    m_onReady = std::move(onReady);
    m_loop = pa_threaded_mainloop_new();
    if (m_loop == nullptr) return PlatformError{"cannot create the sound server loop"};
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), m_name.c_str());
    if (m_context == nullptr) {
        end();
        return PlatformError{"cannot create a sound server connection"};
    }
    pa_context_set_state_callback(m_context, &PulseLoop::contextState, this);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        std::string why = lastError();
        end();
        return PlatformError{"cannot connect to the sound server: " + why};
    }
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        end();
        return PlatformError{"cannot start the sound server loop"};
    }
    return {};
}

void PulseLoop::contextState(pa_context* context, void* self) {
    auto* me = static_cast<PulseLoop*>(self);
    if (pa_context_get_state(context) == PA_CONTEXT_READY && me->m_onReady) me->m_onReady();
    me->notify();
}

void PulseLoop::notify() {
    {
        std::lock_guard lock(m_waitMutex);
        ++m_wakeups;
    }
    m_wake.notify_all();
}

bool PulseLoop::waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        unsigned long seen;
        {
            std::lock_guard wakeLock(m_waitMutex);
            seen = m_wakeups;
        }
        {
            Lock lock(*this);
            if (done()) return true;
        }
        std::unique_lock wakeLock(m_waitMutex);
        if (!m_wake.wait_until(wakeLock, deadline, [&] { return m_wakeups != seen; })) return false;
    }
}

PlatformStatus PulseLoop::waitReady(std::chrono::milliseconds timeout) {
    if (m_context == nullptr) return PlatformError{"not connected to the sound server"};
    bool settled = waitFor(
        [&] {
            pa_context_state_t s = pa_context_get_state(m_context);
            return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
        },
        timeout);
    if (!settled) return PlatformError{"the sound server did not answer in time"};
    Lock lock(*this);
    if (pa_context_get_state(m_context) != PA_CONTEXT_READY) {
        return PlatformError{"cannot connect to the sound server: " + lastError()};
    }
    return {};
}

bool PulseLoop::failed() {
    if (m_context == nullptr) return true;
    Lock lock(*this);
    return !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context));
}

void PulseLoop::end() {
    if (m_loop != nullptr) pa_threaded_mainloop_stop(m_loop);
    if (m_context != nullptr) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    if (m_loop != nullptr) {
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
    }
}

std::string PulseLoop::lastError() const {
    if (m_context == nullptr) return "no connection";
    return pa_strerror(pa_context_errno(m_context));
}

PulseLoop::Lock::Lock(const PulseLoop& loop) : m_loop(loop.m_loop) {
    pa_threaded_mainloop_lock(m_loop);
}

PulseLoop::Lock::~Lock() {
    pa_threaded_mainloop_unlock(m_loop);
}

}  // namespace taluvar::linux_backend
