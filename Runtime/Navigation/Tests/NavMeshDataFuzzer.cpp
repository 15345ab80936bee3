#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/Navigation/Data/NavMeshData.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"

#include <cstddef>
#include <cstdint>

// Navigation data comes from the player's data files: any bytes, natively or byte-swapped (bit 0 of
// the first byte), must read into data whose tiles are checked before a polygon is turned into a
// rectangle, and which writes back.

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 1)
        return 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(input + 1, input + size);
    // Made off the registry: the read uses only the data's own fields.
    NavMeshData data(kMemAI, kCreateObjectFromNonMainThread);
    MemoryCacheReader cacher(bytes);
    if ((input[0] & 1) != 0)
    {
        BlockReadTransferSwapped transfer;
        transfer.SetCacheReader(cacher, 0, bytes.size());
        data.VirtualRedirectTransfer(transfer);
        transfer.EndReading();
    }
    else
    {
        BlockReadTransferNative transfer;
        transfer.SetCacheReader(cacher, 0, bytes.size());
        data.VirtualRedirectTransfer(transfer);
        transfer.EndReading();
    }
    volatile float sink = 0;
    for (const NavMeshWalkableRect& rect : data.GetWalkableRects())
        sink = sink + rect.center.x + rect.halfWidth + rect.halfDepth;
    dynamic_array<uint8_t> written(kMemTempAlloc);
    MemoryCacheWriter writer(written);
    BlockWriteTransfer transfer(0);
    transfer.SetCacheWriter(writer);
    data.VirtualRedirectTransfer(transfer);
    transfer.CompleteWriting();
    return 0;
}
