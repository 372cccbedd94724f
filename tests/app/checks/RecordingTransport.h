#pragma once

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/checks/ProviderTransport.h"

namespace taluvar::test {

// A clock the tests move by hand.
struct ManualClock {
    std::chrono::steady_clock::time_point now{std::chrono::seconds(1000)};
    [[nodiscard]] std::function<std::chrono::steady_clock::time_point()> function() {
        return [this] { return now; };
    }
};

// Records every request and answers it from a script when the test says so,
// never inside send(), as a real transport would. Each answer moves the
// clock by `answerTime`.
class RecordingTransport final : public ProviderDiagnostics::ProviderTransport {
  public:
    using Outcome = ProviderDiagnostics::HttpOutcome;
    using Request = ProviderDiagnostics::HttpRequest;

    struct Rule {
        Request::Method method;
        std::string url;
        std::string bodyContains;  // empty matches any body
        Outcome outcome;
    };

    explicit RecordingTransport(ManualClock& clock) : m_clock(clock) {}

    void send(Request request, std::function<void(Outcome)> done) override {
        requests.push_back(request);
        m_pending.push_back({std::move(request), std::move(done)});
        maxInFlight = std::max(maxInFlight, m_pending.size());
    }

    // Later rules for the same request take precedence over earlier ones.
    void on(Request::Method method, std::string url, Outcome outcome, std::string bodyContains = "") {
        m_rules.insert(m_rules.begin(),
                       Rule{method, std::move(url), std::move(bodyContains), std::move(outcome)});
    }
    void onPost(std::string url, Outcome outcome, std::string bodyContains = "") {
        on(Request::Method::post, std::move(url), std::move(outcome), std::move(bodyContains));
    }
    void onGet(std::string url, Outcome outcome) {
        on(Request::Method::get, std::move(url), std::move(outcome));
    }

    // Answers every request, those sent while answering included.
    void answerAll() {
        while (!m_pending.empty()) {
            Pending next = std::move(m_pending.front());
            m_pending.pop_front();
            m_clock.now += answerTime;
            next.done(outcomeFor(next.request));
        }
    }

    [[nodiscard]] size_t pending() const { return m_pending.size(); }

    // "POST url" or "GET url" of every request, for comparing sequences.
    [[nodiscard]] std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const Request& request : requests)
            out.push_back(std::string(Request::methodText(request.method)) + " " + request.url);
        return out;
    }

    std::vector<Request> requests;
    size_t maxInFlight = 0;
    std::chrono::microseconds answerTime{37'900};
    // What an unscripted request gets.
    Outcome fallback = ProviderDiagnostics::HttpAnswer{599, R"({"error":{"message":"unscripted"}})"};

  private:
    struct Pending {
        Request request;
        std::function<void(Outcome)> done;
    };

    Outcome outcomeFor(const Request& request) const {
        for (const Rule& rule : m_rules) {
            if (rule.method == request.method && rule.url == request.url &&
                request.body.find(rule.bodyContains) != std::string::npos)
                return rule.outcome;
        }
        return fallback;
    }

    ManualClock& m_clock;
    std::deque<Pending> m_pending;
    std::vector<Rule> m_rules;
};

}  // namespace taluvar::test
