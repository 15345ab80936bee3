#pragma once

#include "Runtime/Core/Compression/Compression.h"

// LZMA data as 5 property bytes followed by the raw stream (no size field). Every allocation of the
// decoder, and each stream context, comes from the "File" label.
class LzmaDecompressor : public IDecompressor
{
public:
    enum : uint32_t
    {
        kPropertiesSize = 5,
        // A streamed decode never keeps more history than this, whatever the stream header claims: a
        // damaged header must not buy a 4 GiB dictionary. References further back fail the decode.
        kMaxDictionarySize = 64u << 20,
    };

    CompressionType GetCompressionType() const override { return kCompressionLZMA; }
    bool Decompress(const void* source, uint64_t* sourceSize, void* destination,
                    uint64_t* destinationSize) const override;
    bool CreateStreamContext(void** context) const override;
    void ReleaseStreamContext(void* context) const override;
    bool DecompressStream(void* context, const void* source, uint64_t* sourceSize, void* destination,
                          uint64_t* destinationSize, int finishMode) const override;
    void SetStreamOutputSize(void* context, uint64_t totalSize) const override;
};
