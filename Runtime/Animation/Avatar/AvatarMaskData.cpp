/*
 * Turns an avatar mask into two forms used for animation: a skeleton mask, where each transform
 * path becomes a CRC-32 next to its weight, and a human pose mask, where each body part that is
 * switched on sets its ranges of bits.
 */
#include "Runtime/Animation/Avatar/AvatarMaskData.h"

#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"
#include "Runtime/Core/Utilities/CRC32.h"

#include <cstring>

using namespace kinevra;

SkeletonMask* CreateSkeletonMaskFromAvatarMask(const AvatarMaskData& mask, memory::Allocator& allocator)
{
    if (mask.elements.empty())
        return nullptr;
    dynamic_array<SkeletonMaskElement> pairs(kMemTempAlloc);
    pairs.resize_uninitialized(mask.elements.size());
    for (size_t i = 0; i < mask.elements.size(); ++i)
    {
        const AvatarMaskElement& element = mask.elements[i];
        pairs[i].m_PathHash = ComputeCRC32(element.path.c_str(), element.path.size());
        std::memcpy(&pairs[i].m_Weight, &element.weight, sizeof(float));
    }
    return CreateSkeletonMask(static_cast<uint32_t>(pairs.size()), pairs.data(), allocator);
}

namespace
{
struct BitRange
{
    int first;
    int last;
    AvatarMaskBodyPart part;
};

// Both ends of a range are included, and together the ranges cover bits 0 to 69 without a gap or
// overlap. A part may own several: kMaskBody has 1 to 9 and 62 to 64.
const BitRange kBodyPartBits[] = {
    {0, 0, kMaskRoot},
    {1, 9, kMaskBody},
    {10, 21, kMaskHead},
    {22, 29, kMaskLeftLeg},
    {30, 37, kMaskRightLeg},
    {38, 46, kMaskLeftArm},
    {47, 55, kMaskRightArm},
    {56, 56, kMaskLeftFootGoal},
    {57, 57, kMaskRightFootGoal},
    {58, 58, kMaskLeftHandGoal},
    {59, 59, kMaskRightHandGoal},
    {60, 60, kMaskLeftFingers},
    {61, 61, kMaskRightFingers},
    {62, 64, kMaskBody},
    {65, 65, kMaskHead},
    {66, 66, kMaskLeftLeg},
    {67, 67, kMaskRightLeg},
    {68, 68, kMaskLeftArm},
    {69, 69, kMaskRightArm},
};
} // namespace

HumanPoseMask HumanPoseMaskFromAvatarMask(const AvatarMaskData& mask)
{
    HumanPoseMask result;
    for (const BitRange& range : kBodyPartBits)
    {
        if (mask.bodyParts[range.part] == 0)
            continue;
        // Bit 38, the first of kMaskLeftArm, lands in words[1] as bit 6.
        for (int bit = range.first; bit <= range.last; ++bit)
            result.words[bit / 32] |= 1u << (bit % 32);
    }
    return result;
}
