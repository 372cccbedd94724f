#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace taluvar {

// A few threads that run the bands of one job side by side, for image work
// that splits into independent rows. The calling thread takes bands too, so a
// job never waits on a helper that is slow to wake. One job at a time: a
// second caller waits for the first job to finish.
class BandWorkers {
  public:
    // As many bands as image work gains from on a machine with this many
    // hardware threads: half of them, at most eight, leaving the rest to the
    // desktop being captured.
    [[nodiscard]] static int bandsFor(unsigned hardwareThreads);
    [[nodiscard]] static std::shared_ptr<BandWorkers> forThisMachine();

    explicit BandWorkers(int bands);
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    [[nodiscard]] int bands() const { return static_cast<int>(m_helpers.size()) + 1; }

    // Calls job(band) once for each band in [0, count) and returns when every
    // call has returned. Threads take bands as they come free, so more bands
    // than threads let a helper that wakes late still share the work. The job
    // must not throw. The helpers then stay awake for `linger`, waiting for a
    // job the caller knows will follow: a sleeping thread can take longer to
    // wake than a band takes to run.
    void run(int count, const std::function<void(int band)>& job,
             std::chrono::microseconds linger = std::chrono::microseconds{0});

    // Wakes the helpers to wait up to `within` for a job the caller knows
    // will come, so that it does not wait for them to wake; any thread.
    void expect(std::chrono::microseconds within);

  private:
    // How long the caller, its own bands done, looks for the others' end
    // before it waits to be woken.
    static constexpr std::chrono::microseconds lastBandWait{2000};

    void help();
    // Takes the next band of the current job, if any is left; m_mutex held.
    bool takeBand(std::unique_lock<std::mutex>& lock);

    std::mutex m_callMutex;  // one job at a time
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void(int)>* m_job = nullptr;
    int m_count = 0;
    int m_next = 0;
    int m_running = 0;
    int m_sleeping = 0;
    std::chrono::microseconds m_linger{0};               // of the current job
    std::atomic<bool> m_open{false};                     // bands left to take
    std::atomic<int> m_finished{0};                      // bands of the current job done
    std::chrono::steady_clock::time_point m_expected{};  // a job is expected until then
    uint64_t m_wakes = 0;                                // calls of expect() that woke the helpers
    bool m_stopping = false;
    std::vector<std::thread> m_helpers;
};

}  // namespace taluvar
