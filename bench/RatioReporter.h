#pragma once

// Sets each benchmark against its floor from the same run and prints the
// ratios with their targets after the table. A ratio may first take away
// another benchmark's time from the measured one: the editor's rows are set
// against the toolkit's own cost for the same kind of event that way.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tervale::bench {

struct RatioTarget {
    const char* label;
    std::string measured;
    std::string floor;
    double target;
    // A benchmark whose time is taken from the measured one before dividing
    // (empty: none).
    std::string subtract = {};
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<RatioTarget> ratios) : m_ratios(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            // With repetitions, the median stands for the benchmark.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median) {
                // A benchmark run with arguments is named with them: BM_X/8.
                const std::string& args = run.run_name.args;
                const std::string name = run.run_name.function_name + (args.empty() ? "" : "/" + args);
                m_times[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
                // A floor a benchmark times itself, in seconds: BM_X:Counter.
                for (const auto& [counter, value] : run.counters) {
                    m_times[name + ":" + counter] = value;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const
    {
        std::printf("\n%-56s %10s %10s\n", "ratio", "measured", "target");
        for (const RatioTarget& ratio : m_ratios) {
            const auto a = m_times.find(ratio.measured);
            const auto b = m_times.find(ratio.floor);
            const auto less = ratio.subtract.empty() ? m_times.end() : m_times.find(ratio.subtract);
            if (a == m_times.end() || b == m_times.end() || b->second <= 0 ||
                (!ratio.subtract.empty() && less == m_times.end())) {
                continue;
            }
            const double own = a->second - (less == m_times.end() ? 0.0 : less->second);
            const double value = own / b->second;
            if (ratio.target <= 0) {
                // A ratio shown for what it tells about the others, with no target of its own.
                std::printf("%-56s %10.4f %10s\n", ratio.label, value, "-");
                continue;
            }
            std::printf("%-56s %10.4f %10.4f  %s\n", ratio.label, value, ratio.target,
                        value <= ratio.target ? "ok" : "MISSED");
        }
    }

private:
    std::vector<RatioTarget> m_ratios;
    std::map<std::string, double> m_times; // seconds per iteration
};

// Runs the benchmarks named on the command line and prints the ratios.
inline int RunBenchmarks(int argc, char** argv, std::vector<RatioTarget> ratios)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}

} // namespace tervale::bench
