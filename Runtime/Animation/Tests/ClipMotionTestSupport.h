#pragma once

#include "Runtime/Animation/Kinevra/Clip/ClipMuscleConstant.h"
#include "Runtime/Animation/Tests/ClipTestSupport.h"
#include "Runtime/Animation/Tests/KinevraCountingAllocator.h"

#include <vector>

// Muscle clips built by hand: curve indices bound to binding groups, start and stop values per curve.
namespace clip_motion_test
{
using namespace kinevra;

struct MuscleClipFixture
{
    kinevra_test::CountingAllocator allocator;
    ClipMuscleConstant* constant = CreateClipMuscleConstant(allocator);

    // Binds the seven channels of the group at base to curves first .. first + 6.
    void BindGroup(int32_t base, int32_t first)
    {
        for (int32_t i = 0; i < 7; ++i)
            constant->m_IndexArray[base + i] = first + i;
    }
    void SetDeltas(const std::vector<ValueDelta>& deltas)
    {
        clip_test::FillArray(constant->m_ValueArrayDelta, constant->m_ValueArrayCount, deltas, allocator);
    }
    void SetReferencePose(const std::vector<float>& values)
    {
        clip_test::FillArray(constant->m_ValueArrayReferencePose, constant->m_ValueArrayReferencePoseCount,
                             values, allocator);
    }
    // Curves of the given constant values only, so the clip can be evaluated at any time.
    void SetConstantCurves(const std::vector<float>& values)
    {
        constant->m_Clip.Set(clip_test::MakeClip(allocator, 0, {}, 0, 0, 0, 0, {}, values));
    }
};

// Seven start/stop pairs of a group: translation t and rotation q at the start and at the stop.
inline std::vector<ValueDelta> GroupDeltas(const float3& startT, const float4& startQ, const float3& stopT,
                                           const float4& stopQ)
{
    return {{startT.x, stopT.x}, {startT.y, stopT.y}, {startT.z, stopT.z}, {startQ.x, stopQ.x},
            {startQ.y, stopQ.y}, {startQ.z, stopQ.z}, {startQ.w, stopQ.w}};
}

// Seven sampled floats of a group.
inline std::vector<float> GroupSample(const float3& t, const float4& q)
{
    return {t.x, t.y, t.z, q.x, q.y, q.z, q.w};
}
} // namespace clip_motion_test
