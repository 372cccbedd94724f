#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "client/runtime/Scheduler.h"

namespace taluvar {

// Writes a file's newest text a moment after it changes, on a background
// queue: a burst of changes (a slider drag, a task's reports) costs one write
// and the thread that made them never waits for the disk. flush() writes what
// is still waiting on the calling thread, for quitting and for the signal
// thread before a signal ends the process.
class DeferredFileWriter {
  public:
    // Writes one whole text; it reports its own failures and never throws.
    using Write = std::function<void(const std::string& text)>;
    // Runs work on a thread that may block.
    using Background = std::function<void(std::function<void()>)>;
    // Makes the text when it is written, off the caller's thread; nothing
    // when it cannot (and says why itself). It must own what it reads.
    using Produce = std::function<std::optional<std::string>()>;

    static constexpr std::chrono::milliseconds defaultDelay{300};

    DeferredFileWriter(Write write, std::shared_ptr<Scheduler> scheduler, Background background,
                       std::chrono::milliseconds delay = defaultDelay);
    // Flushes.
    ~DeferredFileWriter();
    DeferredFileWriter(const DeferredFileWriter&) = delete;
    DeferredFileWriter& operator=(const DeferredFileWriter&) = delete;

    // The file's text from now on, replacing any not yet written; any thread.
    void write(std::string text);
    // The same, for a text that costs something to make: of a burst of
    // changes only the last one is ever made.
    void writeProduced(Produce produce);
    // Writes the waiting text now, after a write in progress; any thread.
    void flush();
    [[nodiscard]] bool waiting() const;

  private:
    // Shared with the timer and the background work, which may outlive the writer.
    struct State {
        Write write;
        std::mutex writing;  // held across one write, so texts land in order
        mutable std::mutex mutex;
        std::optional<Produce> text;
        TimerHandle timer;
        void writeWaiting();
    };

    std::shared_ptr<State> m_state;
    std::shared_ptr<Scheduler> m_scheduler;
    Background m_background;
    std::chrono::milliseconds m_delay;
};

}  // namespace taluvar
