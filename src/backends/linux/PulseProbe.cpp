#include "backends/linux/PulseProbe.h"

#include <pulse/context.h>
#include <pulse/introspect.h>

#include <string>

#include "backends/linux/PulseLoop.h"

namespace taluvar::linux_backend {

namespace {

struct Answer {
    PulseLoop* loop = nullptr;
    bool serverAnswered = false;
    std::string defaultSource;
    bool sourceAnswered = false;
    bool sourceFound = false;
};

void serverInfo(pa_context*, const pa_server_info* info, void* data) {
    auto* answer = static_cast<Answer*>(data);
    if (info && info->default_source_name) answer->defaultSource = info->default_source_name;
    answer->serverAnswered = true;
    answer->loop->notify();
}

void sourceInfo(pa_context*, const pa_source_info* info, int eol, void* data) {
    auto* answer = static_cast<Answer*>(data);
    if (info) answer->sourceFound = true;
    if (eol != 0) {
        answer->sourceAnswered = true;
        answer->loop->notify();
    }
}

}  // namespace

bool soundServerHasDefaultSource(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto left = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                     std::chrono::steady_clock::now());
    };
    Answer answer;
    // Declared after the answer, so the loop ends (and no callback runs) before the answer goes.
    PulseLoop loop("Noravel permission check");
    answer.loop = &loop;
    if (!loop.begin().ok() || !loop.waitReady(left()).ok()) return false;
    {
        PulseLoop::Lock lock(loop);
        pa_operation* op = pa_context_get_server_info(loop.context(), serverInfo, &answer);
        if (!op) return false;
        pa_operation_unref(op);
    }
    if (!loop.waitFor([&] { return answer.serverAnswered; }, left()) || answer.defaultSource.empty())
        return false;
    {
        PulseLoop::Lock lock(loop);
        pa_operation* op = pa_context_get_source_info_by_name(loop.context(), answer.defaultSource.c_str(),
                                                              sourceInfo, &answer);
        if (!op) return false;
        pa_operation_unref(op);
    }
    return loop.waitFor([&] { return answer.sourceAnswered; }, left()) && answer.sourceFound;
}

}  // namespace taluvar::linux_backend
