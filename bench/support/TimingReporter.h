#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace taluvar::bench {

// The usual console table, keeping each benchmark's time so that the program
// can print ratios against a baseline measured in the same run.
class TimingReporter : public benchmark::ConsoleReporter {
  public:
    // Runs the benchmarks the command line selects through this reporter.
    void run(int& argc, char** argv) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks(this);
        benchmark::Shutdown();
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            std::string name = run.benchmark_name();
            // "BM_X/min_time:1.000" and the like are still BM_X.
            if (auto slash = name.find('/'); slash != std::string::npos) name.resize(slash);
            if (!m_times.count(name)) m_order.push_back(name);
            m_times[name] = run.GetAdjustedRealTime();
        }
    }

    // In the time unit the benchmark reported.
    [[nodiscard]] std::optional<double> time(const std::string& name) const {
        auto it = m_times.find(name);
        if (it == m_times.end()) return std::nullopt;
        return it->second;
    }
    [[nodiscard]] const std::vector<std::string>& names() const { return m_order; }

    void printRatio(const char* label, const std::string& measured, const std::string& baseline) const {
        auto m = time(measured), b = time(baseline);
        if (m && b && *b > 0) std::printf("%s: %.2fx\n", label, *m / *b);
    }

  private:
    std::map<std::string, double> m_times;
    std::vector<std::string> m_order;
};

}  // namespace taluvar::bench
