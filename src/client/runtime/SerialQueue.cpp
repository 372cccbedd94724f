#include "client/runtime/SerialQueue.h"

#include <exception>
#include <future>

#include "core/system/Log.h"

namespace taluvar {

namespace {

void logDropped(const std::string& label, const char* what) {
    Log::write(LogCategory::runtime, LogLevel::warning, "work on " + label + " failed: " + what);
}

}  // namespace

SerialQueue::SerialQueue(std::string label) : m_label(std::move(label)), m_state(std::make_shared<State>()) {
    m_state->label = m_label;
    m_thread = std::thread([state = m_state] { run(state); });
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->wake.notify_all();
    if (!m_thread.joinable()) return;
    if (isCurrent()) {
        m_thread.detach();
    } else {
        m_thread.join();
    }
}

void SerialQueue::async(std::function<void()> work) {
    if (!work) return;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->work.push_back(std::move(work));
    }
    m_state->wake.notify_one();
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

void SerialQueue::run(const std::shared_ptr<State>& state) {
    for (;;) {
        std::function<void()> next;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stopping || !state->work.empty(); });
            if (state->work.empty()) return;  // stopping and drained
            next = std::move(state->work.front());
            state->work.pop_front();
        }
        try {
            next();
        } catch (const std::exception& e) {
            logDropped(state->label, e.what());
        } catch (...) {
            logDropped(state->label, "unknown exception");
        }
    }
}

}  // namespace taluvar
