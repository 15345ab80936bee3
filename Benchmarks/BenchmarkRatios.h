#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Console reporter that also remembers each run's time per iteration, so a benchmark program can
// print how its engine paths compare with a baseline measured in the same run. With repetitions the
// median of each benchmark's runs stands for it.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.run_type != Run::RT_Aggregate)
                m_Times[run.benchmark_name()] = run.GetAdjustedRealTime();
            else if (run.aggregate_name == "median")
                m_Times[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints "engine / baseline" for each pair whose two runs were both measured.
    void PrintRatios(const std::vector<std::pair<std::string, std::string>>& pairs) const
    {
        std::printf("\n%-48s %-36s %8s\n", "engine path", "baseline", "ratio");
        for (const auto& [engine, baseline] : pairs)
        {
            const auto e = m_Times.find(engine);
            const auto b = m_Times.find(baseline);
            if (e == m_Times.end() || b == m_Times.end() || b->second <= 0)
                continue;
            std::printf("%-48s %-36s %8.2f\n", engine.c_str(), baseline.c_str(), e->second / b->second);
        }
    }

private:
    std::map<std::string, double> m_Times;
};
