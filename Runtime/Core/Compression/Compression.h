#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"

#include <cstdint>

// Compression codes; the same numbers are stored in archives.
enum CompressionType : int
{
    kCompressionNone = 0,
    kCompressionLZMA = 1,
    kCompressionLZ4 = 2,
    kCompressionLZ4HC = 3,
    kCompressionCount = 5,
};

// Finish modes of IDecompressor::DecompressStream, handed to the LZMA decoder as they are.
enum DecompressFinishMode : int
{
    kDecompressFinishAny = 0,
    kDecompressFinishEnd = 1,
};

// Turns a buffer into compressed bytes of one codec.
class ICompressor
{
public:
    virtual ~ICompressor() {}
    virtual CompressionType GetCompressionType() const = 0;
    // The largest output the codec can produce for sourceSize bytes; 0 when the input is too large.
    virtual uint64_t GetMaxCompressedSize(int32_t sourceSize) const = 0;
    // destinationSize: capacity on entry, bytes written on success.
    virtual bool Compress(const void* source, uint64_t sourceSize, void* destination,
                          uint64_t* destinationSize) const = 0;
    virtual bool CreateStreamContext(void** context) const = 0;
    virtual void ReleaseStreamContext(void* context) const = 0;
    virtual bool CompressStream(void* context, const void* source, uint64_t* sourceSize, void* destination,
                                uint64_t* destinationSize) const = 0;
};

// Turns compressed bytes back into plain bytes, in one call or chunk by chunk. The object keeps no
// state: a streamed decode keeps its state in a context owned by the caller, so one object can serve
// several threads.
class IDecompressor
{
public:
    virtual ~IDecompressor() {}
    virtual CompressionType GetCompressionType() const = 0;
    // sourceSize: input length on entry, bytes consumed on return (where the codec tells).
    // destinationSize: capacity on entry, bytes written on success.
    virtual bool Decompress(const void* source, uint64_t* sourceSize, void* destination,
                            uint64_t* destinationSize) const = 0;
    // Creates *context, or resets the one it already holds for a new stream.
    virtual bool CreateStreamContext(void** context) const = 0;
    virtual void ReleaseStreamContext(void* context) const = 0;
    // Each call's source is the next part of the stream after what earlier calls consumed.
    virtual bool DecompressStream(void* context, const void* source, uint64_t* sourceSize, void* destination,
                                  uint64_t* destinationSize, int finishMode) const = 0;
    // The total output the stream of a fresh context will produce, when the caller knows it: lets the
    // codec size its history buffer to the data rather than to what the stream header claims.
    virtual void SetStreamOutputSize(void* context, uint64_t totalSize) const
    {
        (void)context;
        (void)totalSize;
    }
};

// A decompressor for the code, allocated under the label (the caller destroys it with
// DestroyDecompressor and the same label); null for kCompressionNone, and null with an error for codes
// without a decoder.
IDecompressor* CreateDecompressor(int compressionType, MemLabelIdentifier label);
void DestroyDecompressor(IDecompressor* decompressor, MemLabelIdentifier label);
