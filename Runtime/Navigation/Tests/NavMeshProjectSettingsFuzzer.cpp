#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/Navigation/Settings/NavMeshProjectSettings.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"

#include <cstddef>
#include <cstdint>

// The project's navigation settings come from the global settings file: any bytes, natively or
// byte-swapped (bit 0 of the first byte), must read into settings that are repaired, answer lookups and
// write back.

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
    // Made off the registry: the read uses only the settings' own fields.
    NavMeshProjectSettings settings(kMemAI, kCreateObjectFromNonMainThread);
    settings.ResetDefaults();
    MemoryCacheReader cacher(bytes);
    if ((input[0] & 1) != 0)
    {
        BlockReadTransferSwapped transfer;
        transfer.SetCacheReader(cacher, 0, bytes.size());
        settings.VirtualRedirectTransfer(transfer);
        transfer.EndReading();
    }
    else
    {
        BlockReadTransferNative transfer;
        transfer.SetCacheReader(cacher, 0, bytes.size());
        settings.VirtualRedirectTransfer(transfer);
        transfer.EndReading();
    }
    // The repairs hold whatever was read.
    if (settings.GetSettingsCount() < 1 || settings.GetSettingsByIndex(0)->agentTypeID != 0 ||
        settings.GetSettingNames().empty() || settings.GetSettingNames()[0].empty())
        __builtin_trap();
    volatile float sink = settings.GetAreaCost(31) + settings.GetSettingsByIndex(0)->agentRadius;
    (void)sink;
    dynamic_array<uint8_t> written(kMemTempAlloc);
    MemoryCacheWriter writer(written);
    BlockWriteTransfer transfer(0);
    transfer.SetCacheWriter(writer);
    settings.VirtualRedirectTransfer(transfer);
    transfer.CompleteWriting();
    return 0;
}
