/*
 * Puts the one-shot LZ4 block calls behind the compressor and decompressor interfaces. Sizes
 * arrive as 64-bit values while the library takes int, so both calls check the range before
 * narrowing. The library's single result, a length or a failure, is split into a bool and a size.
 */
#include "Runtime/Core/Compression/Lz4Compressor.h"

#include <lz4.h>

uint64_t Lz4Compressor::GetMaxCompressedSize(int32_t sourceSize) const
{
    if (sourceSize < 0 || static_cast<uint64_t>(sourceSize) > kMaxInputSize)
        return 0;
    const uint64_t n = static_cast<uint64_t>(sourceSize);
    // Worst case for data that does not shrink: 1000 bytes give 1000 + 3 + 16 = 1019.
    return n + n / 255 + 16;
}

bool Lz4Compressor::Compress(const void* source, uint64_t sourceSize, void* destination,
                             uint64_t* destinationSize) const
{
    if (sourceSize > kMaxBufferSize || *destinationSize > kMaxBufferSize)
        return false;
    const int written =
        LZ4_compress_default(static_cast<const char*>(source), static_cast<char*>(destination),
                             static_cast<int>(sourceSize), static_cast<int>(*destinationSize));
    *destinationSize = written > 0 ? static_cast<uint64_t>(written) : 0;
    return written > 0;
}

bool Lz4Decompressor::Decompress(const void* source, uint64_t* sourceSize, void* destination,
                                 uint64_t* destinationSize) const
{
    if (*sourceSize > Lz4Compressor::kMaxBufferSize || *destinationSize > Lz4Compressor::kMaxBufferSize)
        return false;
    const int produced =
        LZ4_decompress_safe(static_cast<const char*>(source), static_cast<char*>(destination),
                            static_cast<int>(*sourceSize), static_cast<int>(*destinationSize));
    // Zero counts as failure too; destinationSize then still holds the capacity.
    if (produced <= 0)
        return false;
    *destinationSize = static_cast<uint64_t>(produced);
    return true;
}
