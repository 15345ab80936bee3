#pragma once

#include <cstddef>
#include <cstdint>

// Bob Jenkins' SpookyHash, version 2: the 128-bit content hash of settings and data blocks.
// Results match the published reference bit for bit, so hashes may be stored and compared across runs.
class SpookyHash
{
public:
    // hash1 and hash2 are the seeds on entry and the 128-bit result on return. Passing the same two
    // words to successive calls chains them: the result depends on the pieces and their boundaries.
    static void Hash128(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2);
};
