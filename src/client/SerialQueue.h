#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace taluvar {

// One worker thread that runs submitted work strictly in submission order.
// Work that throws is logged and dropped by async(); sync() hands the
// exception back to its caller. The destructor runs everything still queued,
// then joins; it must not be called from the queue's own work.
class SerialQueue {
  public:
    explicit SerialQueue(std::string label);
    ~SerialQueue();

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    [[nodiscard]] const std::string& label() const { return m_label; }

    void async(std::function<void()> work);
    // Runs the work on the queue and waits for it. Called from the queue's own
    // thread it runs the work at once, so nested calls cannot deadlock.
    void sync(std::function<void()> work);
    [[nodiscard]] bool isCurrent() const;

  private:
    void run();

    std::string m_label;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_work;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace taluvar
