#pragma once

#include "Runtime/Core/Compression/Compression.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Shaders/Serialized/ShaderPlatform.h"
#include "Runtime/Transfer/Transfer/SerializeTraits.h"

#include <cstdint>

// The stored tables and runs of a shader's program blobs, one entry per platform in each table.
struct StoredPlatformBlobs
{
    dynamic_array<uint32_t> platforms{kMemTempAlloc};
    dynamic_array<uint32_t> offsets{kMemTempAlloc};
    dynamic_array<uint32_t> compressedLengths{kMemTempAlloc};
    dynamic_array<uint32_t> decompressedLengths{kMemTempAlloc};
    dynamic_array<uint8_t> compressedBlob{kMemTempAlloc};
};

// The compressed program blobs of every platform a shader was built for, as a shader stores them after
// its description: the platform numbers, the offset and both lengths of each run, and the runs. A read
// decompresses the run the renderer needs into programBlob and keeps nothing else. A write stores the
// given blobs, or none: the blobs are made only by the tools.
template <class TransferFunction>
void TransferPlatformBlobs(TransferFunction& transfer, dynamic_array<uint8_t>& programBlob, int rendererKind,
                           const char* shaderName, const StoredPlatformBlobs* written = nullptr)
{
    StoredPlatformBlobs stored;
    if (written != nullptr && !transfer.IsReading())
        stored = *written;
    dynamic_array<uint32_t>& platforms = stored.platforms;
    dynamic_array<uint32_t>& offsets = stored.offsets;
    dynamic_array<uint32_t>& compressedLengths = stored.compressedLengths;
    dynamic_array<uint32_t>& decompressedLengths = stored.decompressedLengths;
    dynamic_array<uint8_t>& compressedBlob = stored.compressedBlob;
    transfer.Transfer(platforms, "platforms");
    transfer.Align();
    transfer.Transfer(offsets, "offsets");
    transfer.Align();
    transfer.Transfer(compressedLengths, "compressedLengths");
    transfer.Align();
    transfer.Transfer(decompressedLengths, "decompressedLengths");
    transfer.Align();
    transfer.Transfer(compressedBlob, "compressedBlob");
    transfer.Align();
    if (!transfer.IsReading() || platforms.empty())
        return;
    const uint32_t index =
        ShaderPlatform::FindCompilerPlatformIndex(platforms.data(), platforms.size(), rendererKind);
    // The four tables may disagree in a damaged file: the index must be inside every one of them.
    if (index >= decompressedLengths.size() || index >= compressedLengths.size() || index >= offsets.size())
        return;
    IDecompressor* decompressor = CreateDecompressor(kCompressionLZ4HC, kMemTempAlloc);
    if (decompressor == nullptr)
        return;
    ShaderPlatform::DecompressPlatformBlob(*decompressor, compressedBlob.data(), compressedBlob.size(),
                                           programBlob, decompressedLengths[index], compressedLengths[index],
                                           offsets[index], shaderName);
    DestroyDecompressor(decompressor, kMemTempAlloc);
}
