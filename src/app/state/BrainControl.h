#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "client/brain/BrainProcess.h"

namespace taluvar {

// What the application state does with the brain it may start.
class BrainControl {
  public:
    using Outcome = BrainProcess::Outcome;

    virtual ~BrainControl() = default;
    // The brain this application started is running.
    [[nodiscard]] virtual bool running() const = 0;
    // Makes sure a brain listens at the address; done runs later on the main thread.
    virtual void ensure(const std::string& brainURL, const std::string& providerSpec,
                        const std::map<std::string, std::string>& keys,
                        std::function<void(Outcome)> done) = 0;
    // Stops the brain this application started; blocks until it has gone.
    virtual void stop() = 0;
};

// The real brain process behind the interface.
class BrainProcessControl final : public BrainControl {
  public:
    explicit BrainProcessControl(std::shared_ptr<BrainProcess> process) : m_process(std::move(process)) {}

    [[nodiscard]] bool running() const override { return m_process->running(); }
    void ensure(const std::string& brainURL, const std::string& providerSpec,
                const std::map<std::string, std::string>& keys, std::function<void(Outcome)> done) override {
        m_process->ensure(brainURL, providerSpec, keys, std::move(done));
    }
    void stop() override { m_process->stop(); }

  private:
    std::shared_ptr<BrainProcess> m_process;
};

}  // namespace taluvar
