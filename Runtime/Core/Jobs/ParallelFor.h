#pragma once

#include <cstdint>

// Sizing and splitting of parallel-for work on the global job queue.

struct JobRange
{
    uint64_t start;
    uint64_t count;
    uint64_t jobCount;
};

constexpr int kMaxParallelForRanges = 16;

// At most 16 jobs and at most two per worker plus two, so that the last one is short; the minimum
// items per job keeps tiny inputs on one job. 1 without workers.
unsigned ComputeParallelForJobCount(uint64_t itemCount, uint64_t minItemsPerJob);
unsigned ComputeParallelForJobCountForWorkers(uint64_t itemCount, uint64_t minItemsPerJob, unsigned workers);
// Ranges must have room for 16.
unsigned PrepareParallelForRanges(JobRange* ranges, uint64_t itemCount, uint64_t minItemsPerJob);
unsigned FillParallelForRanges(JobRange* ranges, uint64_t itemCount, unsigned jobCount);

// One past the last used element of the last non-empty range; 0 when all are empty.
uint64_t JobRangesUsedCount(const JobRange* ranges, unsigned count);
// Takes the last element of the last non-empty range above the floor index; -1 when there is none.
int64_t JobRangesTakeLast(JobRange* ranges, unsigned count, unsigned floor);

struct JobBlockPiece
{
    uint64_t offset;
    uint64_t size;
};

struct JobBlock
{
    uint64_t firstPiece;
    uint64_t pieceCount;
};

// Spreads the items of several sources over blocks of at most blockCapacity items each. The caller's
// arrays must have room for every piece and block the packing produces.
struct JobBlockPackingState
{
    uint64_t currentBlock = ~uint64_t(0);
    uint64_t itemsUsed = ~uint64_t(0);
    uint64_t sourceCounter = 0;
    JobBlock* blocks = nullptr;
    uint64_t blockCapacity = 0;
};

struct JobPackResult
{
    uint64_t firstPiece;
    uint64_t pieceCount;
};

JobPackResult PackItemsIntoJobBlocks(JobBlockPackingState& state, uint64_t itemCount, JobBlockPiece* pieces,
                                     uint64_t& pieceCount, uint64_t* sources);
