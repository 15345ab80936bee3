#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/Meshes/Compression/CompressedAnimationCurve.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"

#include <cstddef>
#include <cstdint>

// Packed rotation curves come from animation clips in the player's data files: any bytes, natively or
// byte-swapped (bit 0 of the first byte), must read and unpack into a curve without reading past the
// streams or allocating more than they back.

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    return 0;
}

namespace
{
template <class Reader>
void Read(dynamic_array<uint8_t>& bytes, CompressedAnimationCurve& packed)
{
    MemoryCacheReader cacher(bytes);
    Reader transfer;
    transfer.SetCacheReader(cacher, 0, bytes.size());
    transfer.Transfer(packed, "Base");
    transfer.EndReading();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 1)
        return 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(input + 1, input + size);
    CompressedAnimationCurve packed(kMemTempAlloc);
    if ((input[0] & 1) != 0)
        Read<BlockReadTransferSwapped>(bytes, packed);
    else
        Read<BlockReadTransferNative>(bytes, packed);
    QuaternionCurve curve(kMemTempAlloc);
    if (packed.DecompressQuaternionCurve(curve))
    {
        volatile float sink = 0;
        for (int i = 0; i < curve.curve.GetKeyCount(); ++i)
            sink = sink + curve.curve.GetKey(i).time + curve.curve.GetKey(i).outSlope.w;
    }
    return 0;
}
