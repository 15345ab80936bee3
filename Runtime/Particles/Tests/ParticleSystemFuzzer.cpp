#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/Particles/System/ParticleSystemTransfer.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <cstddef>
#include <cstdint>

// Particle systems come from the player's scene files: any bytes must read, by the streamed readers of
// both byte orders or by the system's own type tree at any version (the first byte picks which), without
// reading past the data or past the module's burst entries.

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    ParticleSystem::InitializeClass();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 1)
        return 0;
    // Made off the registry: only its stored fields are used.
    ParticleSystem system(kMemParticles, kCreateObjectFromNonMainThread);
    StoredParticleSystem stored(system);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    bytes.assign(input + 1, input + size);
    MemoryCacheReader cacher(bytes);
    switch (input[0] % 4)
    {
    case 0:
    {
        BlockReadTransferNative transfer(kReadWriteFromSerializedFile, kMemParticles);
        transfer.SetCacheReader(cacher, 0, bytes.size());
        stored.Transfer(transfer);
        transfer.EndReading();
        break;
    }
    case 1:
    {
        BlockReadTransferSwapped transfer(kReadWriteFromSerializedFile | kSwapEndianess, kMemParticles);
        transfer.SetCacheReader(cacher, 0, bytes.size());
        stored.Transfer(transfer);
        transfer.EndReading();
        break;
    }
    default:
    {
        TypeTree tree(kMemTypeTree);
        {
            ParticleSystem layoutSystem(kMemParticles, kCreateObjectFromNonMainThread);
            StoredParticleSystem layout(layoutSystem);
            TypeTreeBuildTransfer build(tree, kReadWriteFromSerializedFile);
            build.BeginTransfer("Base", "ParticleSystem", &layout, kNoTransferFlags);
            layout.Transfer(build);
            build.EndTransfer();
        }
        // Older versions run the conversions on what was read.
        tree.GetNode(tree.Root()).m_Version = static_cast<uint16_t>(input[0] >> 4);
        TypeTreeReadTransfer transfer;
        transfer.Init(tree.Root(), cacher, 0, bytes.size(),
                      kReadWriteFromSerializedFile | ((input[0] & 4) != 0 ? uint32_t(kSwapEndianess) : 0u),
                      kMemParticles);
        ConversionFunction conversion;
        if (transfer.BeginTransfer("Base", "ParticleSystem", &conversion, true) != 0)
        {
            stored.Transfer(transfer);
            transfer.EndTransfer();
        }
        transfer.EndReading();
        break;
    }
    }
    const EmissionModule& emission = system.GetModules().emission;
    if (emission.m_BurstCount < 0 || emission.m_BurstCount > EmissionModule::kMaxBursts)
        __builtin_trap();
    return 0;
}
