#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "client/platform/PlatformResult.h"

struct pa_threaded_mainloop;
struct pa_context;

namespace taluvar::linux_backend {

// One connection to the sound server, served by PulseAudio's own loop thread.
// Stream callbacks run on that thread with the loop lock held.
class PulseLoop {
  public:
    explicit PulseLoop(std::string clientName);
    ~PulseLoop();

    PulseLoop(const PulseLoop&) = delete;
    PulseLoop& operator=(const PulseLoop&) = delete;

    // Starts connecting and returns at once; onReady runs on the loop thread
    // (lock held) when the connection is up.
    [[nodiscard]] PlatformStatus begin(std::function<void()> onReady = nullptr);
    // Blocks until the connection is up or has failed, at most `timeout`.
    [[nodiscard]] PlatformStatus waitReady(std::chrono::milliseconds timeout);
    [[nodiscard]] bool failed();
    // Ends the loop thread; afterwards no callback runs.
    void end();

    [[nodiscard]] pa_threaded_mainloop* loop() const { return m_loop; }
    [[nodiscard]] pa_context* context() const { return m_context; }
    // The server's text for the last error of the connection.
    [[nodiscard]] std::string lastError() const;

    // Wakes waitFor() callers; for callbacks on the loop thread.
    void notify();
    // Blocks until `done` holds (checked under the loop lock), at most `timeout`.
    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    class Lock {
      public:
        explicit Lock(const PulseLoop& loop);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

      private:
        pa_threaded_mainloop* m_loop;
    };

  private:
    static void contextState(pa_context* context, void* self);

    std::string m_name;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    std::function<void()> m_onReady;
    std::mutex m_waitMutex;
    std::condition_variable m_wake;
    unsigned long m_wakeups = 0;
};

}  // namespace taluvar::linux_backend
