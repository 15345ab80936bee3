#include "Runtime/Animation/Clips/AnimationClipTransfer.h"
#include "Runtime/Animation/Kinevra/Clip/ClipEvaluation.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"

#include <cstddef>
#include <cstdint>

// Clips come from the player's data files: any bytes must read, by the streamed readers of both byte
// orders or by the clip's own type tree at any version (the first byte picks which), without reading
// past the data; a muscle clip that survives the read must then sample at any time inside its arrays.

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    // Class IDs of float curves resolve through the type registry.
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    RegisterAnimationClipFieldRenames();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 1)
        return 0;
    // Made off the registry: only its stored fields are used.
    AnimationClip clip(kMemAnimation, kCreateObjectFromNonMainThread);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    bytes.assign(input + 1, input + size);
    MemoryCacheReader cacher(bytes);
    switch (input[0] % 4)
    {
    case 0:
    case 1:
    {
        const uint32_t flags = input[0] % 4 == 1 ? uint32_t(kSwapEndianess) : 0u;
        if (input[0] % 4 == 1)
        {
            BlockReadTransferSwapped transfer(flags, kMemAnimation);
            transfer.SetCacheReader(cacher, 0, bytes.size());
            clip.Transfer(transfer);
            transfer.EndReading();
        }
        else
        {
            BlockReadTransferNative transfer(flags, kMemAnimation);
            transfer.SetCacheReader(cacher, 0, bytes.size());
            clip.Transfer(transfer);
            transfer.EndReading();
        }
        break;
    }
    default:
    {
        TypeTree tree(kMemTypeTree);
        {
            AnimationClip layout(kMemAnimation, kCreateObjectFromNonMainThread);
            TypeTreeBuildTransfer build(tree, 0);
            build.BeginTransfer("Base", "AnimationClip", &layout, kNoTransferFlags);
            layout.Transfer(build);
            build.EndTransfer();
        }
        // Older versions run the conversions on what was read.
        tree.GetNode(tree.Root()).m_Version = static_cast<uint16_t>(input[0] >> 4);
        TypeTreeReadTransfer transfer;
        transfer.Init(tree.Root(), cacher, 0, bytes.size(),
                      (input[0] & 4) != 0 ? uint32_t(kSwapEndianess) : 0u, kMemAnimation);
        ConversionFunction conversion;
        if (transfer.BeginTransfer("Base", "AnimationClip", &conversion, true) != 0)
        {
            clip.Transfer(transfer);
            transfer.EndTransfer();
        }
        transfer.EndReading();
        break;
    }
    }
    clip.GetRange();
    if (const kinevra::ClipMuscleConstant* muscle = clip.GetMuscleClip())
    {
        if (muscle->m_Clip.IsNull())
            return 0;
        const kinevra::Clip& curves = *muscle->m_Clip;
        kinevra::memory::KinevraAllocator records(kMemAnimation);
        kinevra::ClipEvaluationCache* cache =
            kinevra::CreateClipEvaluationCache(curves, kinevra::GetClipCurveCount(curves), records);
        kinevra::ClipValueBuffer* buffer = kinevra::CreateClipValueBuffer(curves, records);
        if (cache != nullptr && buffer != nullptr)
            for (float time : {-1.0f, 0.0f, 0.3f, 1.0f, 0.1f, 1e30f})
                kinevra::EvaluateClip(curves, time, *cache, *buffer);
        kinevra::DestroyClipValueBuffer(buffer, records);
        kinevra::DestroyClipEvaluationCache(cache, records);
    }
    return 0;
}
