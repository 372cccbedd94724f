#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace taluvar {

// One worker thread that runs submitted work strictly in submission order.
// Work that throws is logged and dropped by async(); sync() hands the
// exception back to its caller. The destructor lets everything still queued
// run, then joins; called from the queue's own work it lets the worker finish
// on its own instead of waiting for itself.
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
    // The worker's thread, for work that must be checked to run on this queue
    // only; it stays valid however long the queue lives.
    [[nodiscard]] std::thread::id threadId() const { return m_thread.get_id(); }

  private:
    // Shared with the worker, so it outlives a queue destroyed by its own work.
    struct State {
        std::string label;
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> work;
        bool stopping = false;
    };
    static void run(const std::shared_ptr<State>& state);

    std::string m_label;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

}  // namespace taluvar
