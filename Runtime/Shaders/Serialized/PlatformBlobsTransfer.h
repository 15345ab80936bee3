#pragma once

#include "Runtime/Core/Compression/Compression.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Shaders/Serialized/ShaderPlatform.h"
#include "Runtime/Transfer/Transfer/SerializeTraits.h"

#include <cstdint>

// The compressed program blobs of every platform a shader was built for, as a shader stores them after
// its description: the platform numbers, the offset and both lengths of each run, and the runs. A read
// decompresses the run the renderer needs into programBlob and keeps nothing else; a write stores no
// runs, as the blobs are made only by the tools.
template <class TransferFunction>
void TransferPlatformBlobs(TransferFunction& transfer, dynamic_array<uint8_t>& programBlob, int rendererKind,
                           const char* shaderName)
{
    dynamic_array<uint32_t> platforms(kMemTempAlloc);
    dynamic_array<uint32_t> offsets(kMemTempAlloc);
    dynamic_array<uint32_t> compressedLengths(kMemTempAlloc);
    dynamic_array<uint32_t> decompressedLengths(kMemTempAlloc);
    dynamic_array<uint8_t> compressedBlob(kMemTempAlloc);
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
