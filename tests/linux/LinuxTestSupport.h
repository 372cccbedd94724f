#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "client/runtime/MainThreadDispatcher.h"

namespace taluvar::test {

// CI must run these tests for real; elsewhere a missing service skips them.
inline bool mustRun() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

// A main thread for the test body: posted work waits until the test runs it,
// and the test can wait for work to arrive from other threads.
class WaitingDispatcher final : public MainThreadDispatcher {
  public:
    void post(std::function<void()> work) override {
        {
            std::lock_guard lock(m_mutex);
            m_work.push_back(std::move(work));
        }
        m_wake.notify_all();
    }
    // Runs posted work until `done` holds or the deadline passes.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            std::function<void()> next;
            {
                std::unique_lock lock(m_mutex);
                if (!m_wake.wait_until(lock, deadline, [&] { return !m_work.empty(); })) return done();
                next = std::move(m_work.front());
                m_work.pop_front();
            }
            next();
        }
        return true;
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_work;
};

// A phrase spoken by flite, with 0.3 s of quiet either side, as 24000 Hz mono
// samples; empty when flite or sox is missing or fails.
inline std::vector<int16_t> spokenPhrase(const std::string& phrase, const std::filesystem::path& dir) {
    auto wav = dir / "phrase.wav";
    auto raw = dir / "phrase.raw";
    std::string speak = "flite -voice rms -t '" + phrase + "' -o '" + wav.string() + "'";
    std::string convert = "sox '" + wav.string() + "' -r 24000 -c 1 -b 16 -e signed-integer -t raw '" +
                          raw.string() + "' pad 0.3 0.3";
    if (std::system(speak.c_str()) != 0 || std::system(convert.c_str()) != 0) return {};
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                          (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    }
    return samples;
}

}  // namespace taluvar::test
