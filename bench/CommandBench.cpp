// Times parsing and planning a mixed batch of command lines, against a plain
// split of the same lines into words measured in the same run.
#include <benchmark/benchmark.h>

#include "support/TimingReporter.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/commands/CommandParser.h"
#include "core/commands/EventPlanner.h"
#include "core/commands/LineParser.h"

using namespace taluvar;

namespace {

const std::vector<std::string>& batch() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> base = {
            "click 412 300",
            "1. click(412, 300);",
            "double 10 20",
            "rightclick 5 5",
            "move 700 400",
            "drag 10 10 600 400",
            "scroll 700 400 0 -240",
            "type 'Hello, world! This is a somewhat longer text to type.'",
            "type '\u00E9t\u00E9 \U0001F600 \u4F60\u597D'",
            "press cmd+shift+t",
            "key Enter",
            "hold shift",
            "release all",
            "wait 500",
            "say: Opening the settings now",
            "open https://example.com/path?q=1",
            "task add Write the report",
            "Let me look at the screen first.",
            "click 10",
            "inspect 0 0 100 100",
        };
        return base;
    }();
    return lines;
}

const Mapping kMapping(1440, 900, DisplayGeometry{1, 0, 0, 1440, 900, 2});

// The baseline: split each line at spaces, as the least any reader must do.
void BM_TokeniseBaseline(benchmark::State& state) {
    const auto& lines = batch();
    for (auto _ : state) {
        size_t words = 0;
        for (const std::string& line : lines) {
            std::vector<std::string_view> parts;
            size_t start = 0;
            for (size_t i = 0; i <= line.size(); ++i) {
                if (i == line.size() || line[i] == ' ') {
                    if (i > start) parts.emplace_back(line.data() + start, i - start);
                    start = i + 1;
                }
            }
            words += parts.size();
        }
        benchmark::DoNotOptimize(words);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}

void BM_ParseAndPlan(benchmark::State& state) {
    const auto& lines = batch();
    for (auto _ : state) {
        HeldState held;
        size_t events = 0;
        for (const std::string& line : lines) {
            auto parsed = CommandParser::parse(line, 1440, 900, 0);
            if (!parsed) continue;
            if (auto command = parsed->command())
                events += EventPlanner::plan(*command, kMapping, held).size();
        }
        events += EventPlanner::releaseAll(held).size();
        benchmark::DoNotOptimize(events);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}

void BM_StreamParse(benchmark::State& state) {
    std::string stream;
    for (const std::string& line : batch()) stream += line + "\n";
    for (auto _ : state) {
        LineParser reader(1440, 900);
        size_t parsed = 0;
        for (size_t i = 0; i < stream.size(); i += 37)
            parsed += reader.feed(std::string_view(stream).substr(i, 37)).size();
        parsed += reader.flush().size();
        benchmark::DoNotOptimize(parsed);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(batch().size()));
}

BENCHMARK(BM_TokeniseBaseline);
BENCHMARK(BM_ParseAndPlan);
BENCHMARK(BM_StreamParse);

}  // namespace

int main(int argc, char** argv) {
    taluvar::bench::TimingReporter reporter;
    reporter.run(argc, argv);
    auto lines = static_cast<double>(batch().size());
    auto baseline = reporter.time("BM_TokeniseBaseline");
    for (const std::string& name : reporter.names()) {
        double perLine = *reporter.time(name) / lines;
        std::printf("%-22s %10.1f ns per line", name.c_str(), perLine);
        if (baseline && *baseline > 0) std::printf("   %8.1fx baseline", perLine / (*baseline / lines));
        std::printf("\n");
    }
    return 0;
}
