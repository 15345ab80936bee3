/*
 * Works out how many ranges a parallel-for should use, cuts the items into them, and packs items
 * of several sources into blocks. The results go into arrays the caller owns, and apart from the
 * worker count the functions depend on their arguments alone.
 */
#include "Runtime/Core/Jobs/ParallelFor.h"

#include "Runtime/Core/Jobs/JobSystem.h"

unsigned ComputeParallelForJobCountForWorkers(uint64_t itemCount, uint64_t minItemsPerJob, unsigned workers)
{
    if (workers == 0)
        return 1;
    uint64_t jobs = 2 * static_cast<uint64_t>(workers) + 2;
    // Rounded up: 250 items with a minimum of 100 give 3 jobs, even where 3 workers would allow 8.
    // No items give 0 jobs when there are workers.
    const uint64_t perMinimum =
        minItemsPerJob == 0 ? itemCount : (itemCount + minItemsPerJob - 1) / minItemsPerJob;
    if (perMinimum < jobs)
        jobs = perMinimum;
    if (jobs > kMaxParallelForRanges)
        jobs = kMaxParallelForRanges;
    return static_cast<unsigned>(jobs);
}

unsigned ComputeParallelForJobCount(uint64_t itemCount, uint64_t minItemsPerJob)
{
    return ComputeParallelForJobCountForWorkers(itemCount, minItemsPerJob, GetJobWorkerCount());
}

unsigned PrepareParallelForRanges(JobRange* ranges, uint64_t itemCount, uint64_t minItemsPerJob)
{
    return FillParallelForRanges(ranges, itemCount, ComputeParallelForJobCount(itemCount, minItemsPerJob));
}

unsigned FillParallelForRanges(JobRange* ranges, uint64_t itemCount, unsigned jobCount)
{
    if (itemCount == 0 || jobCount == 0)
        return 0;
    // Rounding up can leave fewer ranges than jobs asked for: 9 items for 6 jobs make 2 per range,
    // hence 5 ranges, the last holding 1.
    const uint64_t per = (itemCount + jobCount - 1) / jobCount;
    const uint64_t count = (itemCount + per - 1) / per;
    for (uint64_t i = 0; i < count; ++i)
        ranges[i] = JobRange{i * per, per, count};
    ranges[count - 1].count = itemCount - (count - 1) * per;
    return static_cast<unsigned>(count);
}

uint64_t JobRangesUsedCount(const JobRange* ranges, unsigned count)
{
    for (unsigned i = count; i-- > 0;)
        if (ranges[i].count != 0)
            return ranges[i].start + ranges[i].count;
    return 0;
}

int64_t JobRangesTakeLast(JobRange* ranges, unsigned count, unsigned floor)
{
    // The range at the floor index and those below it are left alone: with count 3 and floor 0,
    // ranges 2 and 1 are tried.
    for (unsigned i = count; i-- > floor + 1;)
    {
        if (ranges[i].count != 0)
        {
            --ranges[i].count;
            // The count is already reduced, so a range starting at 6 with 3 items yields 8 and
            // keeps 2.
            return static_cast<int64_t>(ranges[i].start + ranges[i].count);
        }
    }
    return -1;
}

JobPackResult PackItemsIntoJobBlocks(JobBlockPackingState& state, uint64_t itemCount, JobBlockPiece* pieces,
                                     uint64_t& pieceCount, uint64_t* sources)
{
    const uint64_t firstPiece = pieceCount;
    uint64_t offset = 0;
    while (offset < itemCount)
    {
        // The initial all-ones itemsUsed forces a block open for the first item, and the all-ones
        // currentBlock wraps to 0. The capacity must be above 0, or the loop would not advance.
        // With capacity 4, two sources of 3 items give pieces {0,3} and {0,1} in block 0 and {1,2}
        // in block 1.
        if (state.itemsUsed >= state.blockCapacity)
        {
            ++state.currentBlock;
            state.blocks[state.currentBlock] = JobBlock{pieceCount, 0};
            state.itemsUsed = 0;
        }
        const uint64_t room = state.blockCapacity - state.itemsUsed;
        const uint64_t left = itemCount - offset;
        const uint64_t size = room < left ? room : left;
        pieces[pieceCount] = JobBlockPiece{offset, size};
        sources[pieceCount] = state.sourceCounter;
        ++pieceCount;
        ++state.blocks[state.currentBlock].pieceCount;
        state.itemsUsed += size;
        offset += size;
    }
    // Counts sources without items too, so source numbers match the sequence of calls.
    ++state.sourceCounter;
    return JobPackResult{firstPiece, pieceCount - firstPiece};
}
