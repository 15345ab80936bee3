#include "Runtime/Animation/Kinevra/Memory/ChainedAllocator.h"
#include "Runtime/Animation/Tests/KinevraTestRecords.h"
#include "Runtime/Core/Testing/FuzzConsole.h"

#include <cstddef>
#include <cstdint>

// Avatar constants come from the player's data files: any bytes must read, by the streamed readers of
// both byte orders or by the constant's own stored type tree (the first byte picks which), without
// reading past the data or allocating more than it backs; whatever reads must then validate or be
// rejected without touching memory outside the constant.

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    kinevra::RegisterAvatarConstantFieldRenames();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    using namespace kinevra_test;
    if (size < 1)
        return 0;
    kinevra::memory::ChainedAllocator allocator(kMemAnimation);
    kinevra::AvatarConstant* avatar = kinevra::CreateAvatarConstant(allocator);
    const uint8_t* data = input + 1;
    const size_t length = size - 1;
    switch (input[0] % 4)
    {
    case 0: ReadStreamed<false>(data, length, *avatar, &allocator); break;
    case 1: ReadStreamed<true>(data, length, *avatar, &allocator); break;
    default:
    {
        TypeTree tree;
        BuildDefaultTree<kinevra::AvatarConstant>(tree);
        // Older versions run the upgrades on what was read.
        tree.GetNode(tree.Root()).m_Version = static_cast<uint16_t>(input[0] >> 4);
        ReadByStoredTree(tree, data, length, *avatar, &allocator, (input[0] & 4) != 0);
        break;
    }
    }
    if (kinevra::ValidateAvatarConstant(*avatar) && !avatar->m_AvatarSkeleton.IsNull())
    {
        // A valid constant may be walked by its indices. The sum wraps: IDs are hashes.
        volatile uint32_t sink = 0;
        const kinevra::Skeleton& skeleton = *avatar->m_AvatarSkeleton;
        for (uint32_t i = 0; i < skeleton.m_Count; ++i)
            sink = sink + static_cast<uint32_t>(skeleton.m_Node[i].m_ParentId) + skeleton.m_ID[i];
        for (uint32_t i = 0; i < avatar->m_HumanSkeletonIndexCount; ++i)
            if (avatar->m_HumanSkeletonIndexArray[i] >= 0)
                sink = sink + static_cast<uint32_t>(skeleton.m_Node[avatar->m_HumanSkeletonIndexArray[i]].m_AxesId);
    }
    return 0;
}
