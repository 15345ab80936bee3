#pragma once

#include <benchmark/benchmark.h>

#include <sched.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Keeps the calling thread, and the threads it starts later, on the processor it runs on now. The two
// sides of a pair are timed one after the other, and the processors of a virtual machine can differ in
// speed by a third (a host core shared with another guest); a ratio is only fair when both sides ran on
// the same one. For single-threaded programs only.
inline void KeepOnCurrentProcessor()
{
    const int processor = sched_getcpu();
    if (processor < 0)
        return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(processor, &set);
    if (sched_setaffinity(0, sizeof(set), &set) != 0)
        std::perror("sched_setaffinity");
}

// Console reporter that also remembers each run's time per iteration (the median of repetitions), so a
// benchmark program can print how its engine paths compare with a baseline measured in the same run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            std::string name;
            if (StandsForItsBenchmark(run, name))
                m_Times[name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // With repetitions the median stands for the benchmark: it comes after the repetitions, under the
    // benchmark's own name. The mean, deviation and other aggregates stand for nothing.
    static bool StandsForItsBenchmark(const Run& run, std::string& name)
    {
        if (run.error_occurred)
            return false;
        if (run.run_type == Run::RT_Aggregate)
        {
            if (run.aggregate_name != "median")
                return false;
            name = run.run_name.str();
            return true;
        }
        name = run.benchmark_name();
        return true;
    }

    // The time per iteration, in the reporter's time unit, of a measured benchmark; 0 if it did not run.
    double TimeOf(const std::string& name) const
    {
        const auto it = m_Times.find(name);
        return it != m_Times.end() ? it->second : 0.0;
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
