#include "client/runtime/BandWorkers.h"

#include <pthread.h>

#include <algorithm>

namespace taluvar {

int BandWorkers::bandsFor(unsigned hardwareThreads) {
    return std::clamp(static_cast<int>(hardwareThreads / 2), 1, 8);
}

std::shared_ptr<BandWorkers> BandWorkers::forThisMachine() {
    return std::make_shared<BandWorkers>(bandsFor(std::thread::hardware_concurrency()));
}

BandWorkers::BandWorkers(int bands) {
    const int helpers = std::max(bands, 1) - 1;
    m_helpers.reserve(static_cast<size_t>(helpers));
    for (int i = 0; i < helpers; ++i) {
        m_helpers.emplace_back([this] {
            pthread_setname_np(pthread_self(), "taluvar.bands");
            help();
        });
    }
}

BandWorkers::~BandWorkers() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& t : m_helpers) t.join();
}

bool BandWorkers::takeBand(std::unique_lock<std::mutex>& lock) {
    if (m_job == nullptr || m_next >= m_count) return false;
    const int band = m_next++;
    if (m_next >= m_count) m_open.store(false, std::memory_order_relaxed);
    const auto* job = m_job;
    ++m_running;
    lock.unlock();
    (*job)(band);
    lock.lock();
    m_finished.fetch_add(1, std::memory_order_release);
    if (--m_running == 0 && m_next >= m_count) m_done.notify_all();
    return true;
}

void BandWorkers::help() {
    std::unique_lock lock(m_mutex);
    while (true) {
        while (takeBand(lock)) {
        }
        if (m_stopping) return;
        const auto until = std::max(std::chrono::steady_clock::now() + m_linger, m_expected);
        lock.unlock();
        while (!m_open.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        lock.lock();
        if (m_open.load(std::memory_order_relaxed)) continue;
        ++m_sleeping;
        const auto woken = m_wakes;
        m_wake.wait(lock,
                    [&] { return m_stopping || (m_job != nullptr && m_next < m_count) || m_wakes != woken; });
        --m_sleeping;
    }
}

void BandWorkers::expect(std::chrono::microseconds within) {
    if (m_helpers.empty()) return;
    std::unique_lock lock(m_mutex);
    m_expected = std::max(m_expected, std::chrono::steady_clock::now() + within);
    if (m_sleeping == 0) return;
    ++m_wakes;
    lock.unlock();
    m_wake.notify_all();
}

void BandWorkers::run(int count, const std::function<void(int band)>& job, std::chrono::microseconds linger) {
    if (count <= 1 || m_helpers.empty()) {
        for (int band = 0; band < count; ++band) job(band);
        return;
    }
    std::lock_guard call(m_callMutex);
    std::unique_lock lock(m_mutex);
    m_job = &job;
    m_count = count;
    m_next = 0;
    m_running = 0;
    m_linger = linger;
    m_finished.store(0, std::memory_order_relaxed);
    m_open.store(true, std::memory_order_release);
    // Helpers still awake from the last job see it without a wake-up call.
    const bool sleeping = m_sleeping > 0;
    lock.unlock();
    if (sleeping) m_wake.notify_all();
    lock.lock();
    while (takeBand(lock)) {
    }
    // The last bands end within a band's time: waking from a wait can take longer.
    lock.unlock();
    const auto until = std::chrono::steady_clock::now() + lastBandWait;
    while (m_finished.load(std::memory_order_acquire) < count && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    lock.lock();
    m_done.wait(lock, [&] { return m_running == 0; });
    m_job = nullptr;
}

}  // namespace taluvar
