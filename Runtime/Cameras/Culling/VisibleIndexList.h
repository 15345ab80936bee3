#pragma once

#include <cstddef>
#include <cstdint>

struct AABB;
struct RendererCullNode;

// The renderers one culling walks, in a fixed order: the scene's two groups (static, then dynamic), the
// intermediate renderers every camera draws, the camera's own, and terrain patches.
enum RendererSourceIndex
{
    kStaticSceneSource = 0,
    kDynamicSceneSource = 1,
    kGlobalIntermediateSource = 2,
    kCameraIntermediateSource = 3,
    kTerrainSource = 4,
    kRendererSourceCount = 5
};

// One renderer source: culling records and world boxes owned elsewhere, one box per record.
struct CullingRendererSource
{
    const AABB* bounds = nullptr;
    const RendererCullNode* nodes = nullptr;
    size_t count = 0;
};

// The records of one source that a culling found visible, as indices into it.
struct VisibleIndexList
{
    int32_t* indices = nullptr;
    int32_t size = 0;
    int32_t capacity = 0;
};

// Keeps the indices that pass, in their order.
template <class Predicate>
void CompactVisibleIndices(VisibleIndexList& list, Predicate passes)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < list.size; ++i)
        if (passes(list.indices[i]))
            list.indices[kept++] = list.indices[i];
    list.size = kept;
}
