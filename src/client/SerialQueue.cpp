#include "client/SerialQueue.h"

#include <cstdio>
#include <exception>
#include <future>

namespace taluvar {

namespace {

void logDropped(const std::string& label, const char* what) {
    std::fprintf(stderr, "Noravel: work on %s failed: %s\n", label.c_str(), what);
}

}  // namespace

SerialQueue::SerialQueue(std::string label) : m_label(std::move(label)) {
    m_thread = std::thread([this] { run(); });
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void SerialQueue::async(std::function<void()> work) {
    if (!work) return;
    {
        std::lock_guard lock(m_mutex);
        m_work.push_back(std::move(work));
    }
    m_wake.notify_one();
}

void SerialQueue::sync(std::function<void()> work) {
    if (!work) return;
    if (isCurrent()) {
        work();
        return;
    }
    std::promise<void> done;
    auto finished = done.get_future();
    async([&work, &done] {
        try {
            work();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    finished.get();
}

bool SerialQueue::isCurrent() const {
    return std::this_thread::get_id() == m_thread.get_id();
}

void SerialQueue::run() {
    for (;;) {
        std::function<void()> next;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_work.empty(); });
            if (m_work.empty()) return;  // stopping and drained
            next = std::move(m_work.front());
            m_work.pop_front();
        }
        try {
            next();
        } catch (const std::exception& e) {
            logDropped(m_label, e.what());
        } catch (...) {
            logDropped(m_label, "unknown exception");
        }
    }
}

}  // namespace taluvar
