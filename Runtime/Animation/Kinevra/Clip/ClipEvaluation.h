#pragma once

#include "Runtime/Animation/Kinevra/Clip/ClipMuscleConstant.h"

namespace kinevra
{
// Per streamed curve: the start time of its current segment and its four coefficients.
struct ClipCurveSlot
{
    float start;
    float coefficients[4];
};

// One playing instance's place in a clip's key stream.
struct ClipEvaluationCache
{
    ClipCurveSlot* slots = nullptr;
    uint32_t slotCount = 0;
    float cachedTime = -__builtin_inff();
    int32_t readOffset = 0;
    uint32_t constantCount = 0;
};

struct ClipValueBuffer
{
    float* values = nullptr;
};

// requestedCount covers the streamed and dense curves and as many leading constant curves as are wanted.
ClipEvaluationCache* CreateClipEvaluationCache(const Clip& clip, uint32_t requestedCount,
                                               memory::Allocator& allocator);
// Same shape, fresh state.
ClipEvaluationCache* CloneClipEvaluationCache(const ClipEvaluationCache& cache, memory::Allocator& allocator);
void DestroyClipEvaluationCache(ClipEvaluationCache* cache, memory::Allocator& allocator);
ClipValueBuffer* CreateClipValueBuffer(const Clip& clip, memory::Allocator& allocator);
void DestroyClipValueBuffer(ClipValueBuffer* buffer, memory::Allocator& allocator);

// Writes the clip's values at time into the buffer: streamed, dense, then constant curves. Allocates
// nothing; the clip must have passed ValidateClipMuscleConstant.
void EvaluateClip(const Clip& clip, float time, ClipEvaluationCache& cache, ClipValueBuffer& buffer);
} // namespace kinevra
