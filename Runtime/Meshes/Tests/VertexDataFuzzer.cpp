#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/Meshes/VertexData/VertexDataConversion.h"
#include "Runtime/Meshes/VertexData/VertexDataTransfer.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"

#include <cstddef>
#include <cstdint>

// A mesh's vertex data comes from the player's data files: any bytes, natively or byte-swapped, must read
// into a record that holds only what they describe, whose every channel the iterators, conversions and
// resizes then walk without leaving the block. The first byte picks the reader (bit 0).

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    return 0;
}

namespace
{
template <bool kSwap>
void Read(dynamic_array<uint8_t>& bytes, VertexData& data)
{
    MemoryCacheReader cacher(bytes);
    BlockReadTransfer<kSwap> transfer;
    transfer.SetCacheReader(cacher, 0, bytes.size());
    data.Transfer(transfer);
    transfer.EndReading();
    if (kSwap)
        data.SwapByteOrder();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 1)
        return 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(input + 1, input + size);
    VertexData data;
    if ((input[0] & 1) != 0)
        Read<true>(bytes, data);
    else
        Read<false>(bytes, data);

    // Whatever was read is a layout the rest of the mesh code can walk.
    if (data.GetData() == nullptr)
        return 0;
    volatile uint8_t sink = 0;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        StrideIterator it = data.MakeStrideIterator(c);
        const uint32_t bytesPerVertex = GetVertexFormatSize(data.GetChannel(c).format) * data.GetChannel(c).dimension;
        for (uint32_t v = 0; it.pointer != nullptr && v < data.GetVertexCount(); ++v, it.pointer += it.stride)
            for (uint32_t b = 0; b < bytesPerVertex; ++b)
                sink = sink ^ it.pointer[b];
    }
    VertexData copy;
    copy.CopyWithChannels(data, kVertexChannelMaskAll & ~(1u << kVertexChannelNormal));
    ChannelFormat formats[kVertexChannelCount];
    uint32_t streams[kMaxVertexStreams] = {kVertexChannelMaskAll, 0, 0, 0};
    data.GetChannelFormats(formats);
    formats[kVertexChannelPosition] = {kComponentFormatHalf, 4};
    data.Resize(data.GetVertexCount() / 2 + 1, 1u << kVertexChannelPosition, 0, streams, formats);
    return 0;
}
