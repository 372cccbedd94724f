#include "client/runtime/DeferredFileWriter.h"

namespace taluvar {

DeferredFileWriter::DeferredFileWriter(Write write, std::shared_ptr<Scheduler> scheduler,
                                       Background background, std::chrono::milliseconds delay)
    : m_state(std::make_shared<State>()),
      m_scheduler(std::move(scheduler)),
      m_background(std::move(background)),
      m_delay(delay) {
    m_state->write = std::move(write);
}

DeferredFileWriter::~DeferredFileWriter() {
    flush();
}

void DeferredFileWriter::write(std::string text) {
    writeProduced([text = std::move(text)]() -> std::optional<std::string> { return text; });
}

void DeferredFileWriter::writeProduced(Produce produce) {
    std::lock_guard lock(m_state->mutex);
    const bool scheduled = m_state->text.has_value();
    m_state->text = std::move(produce);
    if (scheduled) return;
    std::weak_ptr<State> weak = m_state;
    m_state->timer = m_scheduler->after(m_delay, [weak, background = m_background] {
        if (auto state = weak.lock()) background([state] { state->writeWaiting(); });
    });
}

void DeferredFileWriter::flush() {
    m_state->writeWaiting();
}

bool DeferredFileWriter::waiting() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->text.has_value();
}

void DeferredFileWriter::State::writeWaiting() {
    std::lock_guard inOrder(writing);
    std::optional<Produce> next;
    {
        std::lock_guard lock(mutex);
        next.swap(text);
        timer.cancel();
        timer = {};
    }
    if (!next) return;
    if (std::optional<std::string> made = (*next)()) write(*made);
}

}  // namespace taluvar
