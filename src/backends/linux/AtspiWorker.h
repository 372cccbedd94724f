#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "client/platform/PlatformResult.h"

namespace taluvar::linux_backend {

// The one thread that talks to the accessibility bus. libatspi is not
// thread-safe, so every call into it runs here, on a GLib main context of its
// own (never the one a Qt main loop iterates). Callers wait at most
// callTimeout; a late answer is dropped. libatspi's state is the process's:
// the platform makes one worker and hands it to everything that reads the
// bus. Every element holds it, so it outlives them all.
class AtspiWorker {
  public:
    struct Options {
        std::chrono::milliseconds busTimeout{2000};   // one D-Bus round trip
        std::chrono::milliseconds callTimeout{5000};  // one request from a caller
    };

    // The thread starts on first use.
    [[nodiscard]] static std::shared_ptr<AtspiWorker> make();
    [[nodiscard]] static std::shared_ptr<AtspiWorker> make(Options options);
    // Runs what was posted before, then ends the thread.
    ~AtspiWorker();

    AtspiWorker(const AtspiWorker&) = delete;
    AtspiWorker& operator=(const AtspiWorker&) = delete;

    // Why the bus cannot be used, when it cannot.
    [[nodiscard]] std::optional<PlatformError> unavailable();

    // Runs work on the worker and gives its result, or a timeout error.
    // Work that needs the worker itself holds it as a shared pointer, never
    // by reference: a late job may run after its caller has gone.
    template <class T>
    PlatformResult<T> call(std::function<PlatformResult<T>()> work) {
        if (isWorkerThread()) return work();
        if (auto e = unavailable()) return *e;
        struct Slot {
            std::mutex m;
            std::condition_variable cv;
            std::optional<PlatformResult<T>> result;
        };
        auto slot = std::make_shared<Slot>();
        post([slot, work = std::move(work)] {
            auto r = work();
            std::lock_guard lock(slot->m);
            slot->result.emplace(std::move(r));
            slot->cv.notify_all();
        });
        std::unique_lock lock(slot->m);
        if (!slot->cv.wait_for(lock, m_options.callTimeout, [&] { return slot->result.has_value(); })) {
            return timeoutError();
        }
        return std::move(*slot->result);
    }

    // Runs work on the worker without waiting (releasing references).
    void post(std::function<void()> work);
    [[nodiscard]] bool isWorkerThread() const { return std::this_thread::get_id() == m_threadId.load(); }

  private:
    explicit AtspiWorker(Options options);
    void start();
    void run();
    [[nodiscard]] PlatformError timeoutError() const;

    const Options m_options;
    std::thread m_thread;
    std::atomic<std::thread::id> m_threadId;
    std::mutex m_mutex;
    std::condition_variable m_started;
    bool m_ready = false;
    std::optional<PlatformError> m_unavailable;
    void* m_context = nullptr;  // GMainContext
    void* m_loop = nullptr;     // GMainLoop
};

}  // namespace taluvar::linux_backend
