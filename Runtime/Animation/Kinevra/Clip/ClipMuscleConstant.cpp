/*
 * Creates clip constants, counts their curves, checks loaded data and shifts an index array to a
 * later layout. Validation has to succeed before a clip is evaluated, because the sampling code
 * follows the counts and indices without checking them all again.
 */
#include "Runtime/Animation/Kinevra/Clip/ClipMuscleConstant.h"

#include "Runtime/Animation/Kinevra/Constants/NewRecords.h"

#include <cstring>

namespace kinevra
{
ClipMuscleConstant* CreateClipMuscleConstant(memory::Allocator& allocator)
{
    return NewRecords<ClipMuscleConstant>(allocator, 1);
}

uint32_t GetClipCurveCount(const Clip& clip)
{
    return clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount + clip.m_ConstantClip.curveCount;
}

uint32_t GetClipCurveCount(const ClipMuscleConstant& constant)
{
    return constant.m_Clip.IsNull() ? 0 : GetClipCurveCount(*constant.m_Clip);
}

namespace
{
bool ValidStream(const StreamedClip& streamed)
{
    // The stream is a run of frames: a time word, a key count, then five words per key, the first
    // being the curve index. The walk must end exactly at dataSize.
    if (streamed.dataSize != 0 && streamed.data.IsNull())
        return false;
    const uint32_t* words = streamed.data.Get();
    const uint64_t count = streamed.dataSize;
    uint64_t at = 0;
    uint64_t totalKeys = 0;
    float previousTime = -__builtin_inff();
    while (at < count)
    {
        if (count - at < 2)
            return false;
        float time;
        std::memcpy(&time, &words[at], sizeof(time));
        // Compares against what is left after the two header words: with 12 words left, at most
        // (12 - 2) / 5 = 2 keys fit. Requiring at least one key also rules out empty frames.
        const uint64_t keys = words[at + 1];
        // NaN times would stop the scan forever at one frame.
        if (!(time >= previousTime) || keys == 0 || keys > (count - at - 2) / 5)
            return false;
        for (uint64_t k = 0; k < keys; ++k)
            if (words[at + 2 + 5 * k] >= streamed.curveCount)
                return false;
        previousTime = time;
        totalKeys += keys;
        at += 2 + 5 * keys;
    }
    // A curve without any key would only size the sampler's arrays: the count is bounded by the data.
    return streamed.curveCount <= totalKeys;
}

bool ValidDense(const DenseClip& dense)
{
    if (dense.m_SampleArraySize != 0 && dense.m_SampleArray.IsNull())
        return false;
    if (dense.m_CurveCount == 0)
        return true;
    // The product is taken in 64 bits; 65536 frames of 65536 curves would wrap to 0 in 32 bits and
    // match an empty array.
    return dense.m_FrameCount >= 1 &&
           static_cast<uint64_t>(dense.m_FrameCount) * dense.m_CurveCount == dense.m_SampleArraySize;
}
} // namespace

bool ValidateClipMuscleConstant(const ClipMuscleConstant& constant)
{
    // Stays 0 without a clip, so every index must then be -1. The sum is 64 bits wide so that
    // large counts cannot wrap and let a bad index through.
    uint64_t valueCount = 0;
    if (!constant.m_Clip.IsNull())
    {
        const Clip& clip = *constant.m_Clip;
        if (!ValidStream(clip.m_StreamedClip) || !ValidDense(clip.m_DenseClip))
            return false;
        if (clip.m_ConstantClip.curveCount != 0 && clip.m_ConstantClip.data.IsNull())
            return false;
        valueCount = uint64_t(clip.m_StreamedClip.curveCount) + clip.m_DenseClip.m_CurveCount +
                     clip.m_ConstantClip.curveCount;
    }
    for (int32_t index : constant.m_IndexArray)
        if (index < -1 || (index >= 0 && static_cast<uint64_t>(index) >= valueCount))
            return false;
    // Only missing tables are refused here. The delta count may be smaller than the curve count,
    // which the delta readers handle with their fallback.
    if ((constant.m_ValueArrayCount != 0 && constant.m_ValueArrayDelta.IsNull()) ||
        (constant.m_ValueArrayReferencePoseCount != 0 && constant.m_ValueArrayReferencePose.IsNull()))
        return false;
    return true;
}

void UpgradeClipIndexArray(ClipMuscleConstant& constant)
{
    // Runs from the top down so that each source is read before it is overwritten: entry 54 takes
    // 51 before 51 takes 48. A second call would shift the array again.
    for (uint32_t k = kHumanBindingCount - 1; k >= 51; --k)
        constant.m_IndexArray[k] = constant.m_IndexArray[k - 3];
}
} // namespace kinevra
