/*
 * Declares the LZ4 pair: one class packs whole blocks, the other restores them. Neither streams,
 * so CreateStreamContext returns false and leaves the caller's pointer untouched; only the
 * one-shot calls do any work.
 */
#pragma once

#include "Runtime/Core/Compression/Compression.h"

// LZ4 block format, no frame. High-compression output decodes with the same decoder.
class Lz4Compressor : public ICompressor
{
public:
    enum : uint64_t
    {
        // The largest input LZ4 accepts, 2113929216 bytes; GetMaxCompressedSize gives 0 above it.
        kMaxInputSize = 0x7E000000,
        // One below the largest int, so a size that passes this limit survives the cast to int.
        kMaxBufferSize = 0x7FFFFFFE,
    };

    CompressionType GetCompressionType() const override { return kCompressionLZ4; }
    uint64_t GetMaxCompressedSize(int32_t sourceSize) const override;
    bool Compress(const void* source, uint64_t sourceSize, void* destination,
                  uint64_t* destinationSize) const override;
    bool CreateStreamContext(void**) const override { return false; }
    void ReleaseStreamContext(void*) const override {}
    bool CompressStream(void*, const void*, uint64_t*, void*, uint64_t*) const override { return false; }
};

class Lz4Decompressor : public IDecompressor
{
public:
    CompressionType GetCompressionType() const override { return kCompressionLZ4; }
    bool Decompress(const void* source, uint64_t* sourceSize, void* destination,
                    uint64_t* destinationSize) const override;
    // LZ4 blocks have no incremental decoder here.
    bool CreateStreamContext(void**) const override { return false; }
    void ReleaseStreamContext(void*) const override {}
    bool DecompressStream(void*, const void*, uint64_t*, void*, uint64_t*, int) const override
    {
        return false;
    }
};
