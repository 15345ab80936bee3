// The job system side by side with oneTBB in the same run: one empty job scheduled and waited for,
// 4,096 empty jobs under one fence, and a parallel-for over 4,096 items. Each pair prints the ratio
// (ours / oneTBB time) in the summary after the run.
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Jobs/ParallelFor.h"
#include "Runtime/Core/Jobs/WorkerJobQueue.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Core/Utilities/CommandLine.h"

#include <benchmark/benchmark.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_group.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace
{
constexpr unsigned kJobCount = 4096;
constexpr unsigned kItemCount = 4096;
// Shared by both parallel-for benchmarks and zero at start. Repeating x * 0.5 + 1 takes an item
// through 1, 1.5 and 1.75 towards 2, so values stay finite however many iterations run.
float g_Items[kItemCount];

// Both sides get the same number of threads: our workers plus the waiting thread.
int ThreadCount()
{
    // With 3 workers this gives 4, which suits oneTBB's limit because that limit counts the
    // calling thread too.
    return static_cast<int>(ComputeJobWorkerCount(GetProcessorCount())) + 1;
}

void EmptyJob(void*)
{
}
void EmptyForEachJob(void*, unsigned)
{
}

void BM_Plimo_SingleJob(benchmark::State& state)
{
    // One fence serves the whole run: each iteration waits on it before scheduling again, so two
    // iterations' jobs never overlap.
    JobDoneFence fence;
    for (auto _ : state)
    {
        EnqueueJob(&fence, &EmptyJob, nullptr, 1);
        WaitForJobFence(fence);
    }
}

void BM_TBB_SingleJob(benchmark::State& state)
{
    tbb::task_group group;
    for (auto _ : state)
    {
        group.run([] {});
        group.wait();
    }
}

void BM_Plimo_ManyJobs(benchmark::State& state)
{
    JobDoneFence fence;
    for (auto _ : state)
    {
        EnqueueJobForEach(&fence, &EmptyForEachJob, nullptr, kJobCount, nullptr, 1);
        WaitForJobFence(fence);
    }
    state.SetItemsProcessed(state.iterations() * kJobCount);
}

void BM_TBB_ManyJobs(benchmark::State& state)
{
    tbb::task_group group;
    for (auto _ : state)
    {
        // Tasks are handed over one at a time from this thread, where the job system takes the
        // whole batch in one call; both sides wait once per batch.
        for (unsigned i = 0; i < kJobCount; ++i)
            group.run([] {});
        group.wait();
    }
    state.SetItemsProcessed(state.iterations() * kJobCount);
}

struct ParallelForData
{
    // Jobs read this array through the user pointer, so it must stay alive and unchanged until the
    // fence has been waited for.
    JobRange ranges[kMaxParallelForRanges];
};

void ScaleRange(void* user, unsigned index)
{
    // The job index selects the range. A range with start 64 and count 64 covers items 64 to 127.
    // Items are updated without a lock, so ranges must not overlap.
    const JobRange& range = static_cast<ParallelForData*>(user)->ranges[index];
    for (uint64_t i = range.start; i < range.start + range.count; ++i)
        g_Items[i] = g_Items[i] * 0.5f + 1.0f;
}

void BM_Plimo_ParallelFor(benchmark::State& state)
{
    ParallelForData data;
    JobDoneFence fence;
    for (auto _ : state)
    {
        // Splitting is repeated in every iteration so that its cost is timed, as oneTBB's own
        // splitting is. The return value is the number of ranges, and so the number of jobs to
        // schedule.
        const unsigned ranges = PrepareParallelForRanges(data.ranges, kItemCount, 64);
        EnqueueJobForEach(&fence, &ScaleRange, &data, ranges, nullptr, 1);
        WaitForJobFence(fence);
    }
    benchmark::DoNotOptimize(g_Items);
    state.SetItemsProcessed(state.iterations() * kItemCount);
}

void BM_TBB_ParallelFor(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The grain size of 64 matches the figure given to PrepareParallelForRanges. The call
        // returns only when all items are done, so no separate wait is needed.
        tbb::parallel_for(tbb::blocked_range<unsigned>(0, kItemCount, 64),
                          [](const tbb::blocked_range<unsigned>& r)
                          {
                              for (unsigned i = r.begin(); i != r.end(); ++i)
                                  g_Items[i] = g_Items[i] * 0.5f + 1.0f;
                          });
    }
    benchmark::DoNotOptimize(g_Items);
    state.SetItemsProcessed(state.iterations() * kItemCount);
}

BENCHMARK(BM_Plimo_SingleJob);
BENCHMARK(BM_TBB_SingleJob);
BENCHMARK(BM_Plimo_ManyJobs);
BENCHMARK(BM_TBB_ManyJobs);
BENCHMARK(BM_Plimo_ParallelFor);
BENCHMARK(BM_TBB_ParallelFor);

} // namespace

int main(int argc, char** argv)
{
    // Comes before benchmark::Initialize, which removes the flags it recognises from argv.
    ParseCommandLine(argc, argv);
    InitializeMemoryManager();
    benchmark::Initialize(&argc, argv);
    CreateJobSystemQueue();
    int result = 0;
    {
        // The limit holds only while this object lives, so the block keeps it in force for the
        // whole run and drops it before the job queue is destroyed.
        tbb::global_control threads(tbb::global_control::max_allowed_parallelism, ThreadCount());
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.PrintRatios({{"BM_Plimo_SingleJob", "BM_TBB_SingleJob"},
                              {"BM_Plimo_ManyJobs", "BM_TBB_ManyJobs"},
                              {"BM_Plimo_ParallelFor", "BM_TBB_ParallelFor"}});
    }
    DestroyJobSystemQueue();
    benchmark::Shutdown();
    return result;
}
