/*
 * Turns a camera's culled nodes into the lists the draw loops consume, working out once per node
 * where it sorts and once per material slot what it draws with. BuildRenderObjectLists walks the
 * state's node queue, takes a distance from TransparencyDistance and files the entry by its render
 * queue. The camera matrix, position and sort mode must already be in the state, because the
 * distances are computed from them. Entries refer to nodes by index, so the queue has to keep its
 * order while the lists are in use.
 */
#include "Runtime/RenderLoops/Loops/RenderObjectLists.h"

#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Culling/SharedRenderData.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Loops/CameraLoopState.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"

#include <cmath>
#include <cstring>

namespace
{
// The shadow mode sits in bits 6 and 7 of the renderer flags: flags of 0xC0 give 3, which is
// kShadowsOnly.
const uint32_t kShadowCastingShift = 6;
const uint32_t kShadowsOnly = 3;
const uint32_t kNoSortingGroup = 0xFFFFF;
const int kLastOpaqueQueue = 2500;

float Sign(float x)
{
    return x >= 0.0f ? 1.0f : -1.0f;
}

// A shader that is null or has no runtime form counts as queue 2000, which lands in the opaque
// list.
int ShaderQueue(const Shader* shader)
{
    const ShaderLab::RuntimeShader* runtime = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    return runtime != nullptr ? runtime->GetQueue() : 2000;
}
} // namespace

void TransparencyDistance(const CameraLoopState& state, const Vector3f& p, float f, float& v, float& z)
{
    const Matrix4x4f& m = state.worldToCamera;
    z = m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3);
    switch (state.transparencySortMode)
    {
    case CameraLoopState::kSortPerspective:
    {
        const Vector3f d = p - state.cameraPosition;
        float e = d.x * d.x + d.y * d.y + d.z * d.z;
        if (f != 0.0f)
        {
            // The adjustment applies to the plain distance, so the root is taken first and the
            // square rebuilt with its sign. Distance 3 with f 2 gives e 25; distance 3 with f -5
            // gives t -2 and e -4, which keeps that point nearer than one at distance 0.
            const float t = std::sqrt(e) + f;
            e = Sign(t) * t * t;
        }
        v = -e;
        break;
    }
    case CameraLoopState::kSortCustomAxis:
    {
        const Vector3f& a = state.transparencySortAxis;
        // Projects the world position itself, not its offset from the camera, so moving the camera
        // does not change the order. With f 0, point (1, 2, 3) and axis (0, 1, 0) give e 2 and v
        // -2.
        float e = p.x * a.x + p.y * a.y + p.z * a.z;
        if (f != 0.0f)
        {
            const float t = Sign(e) * f + std::sqrt(std::fabs(e));
            e = Sign(t) * t * t;
        }
        v = -e;
        break;
    }
    default:
        v = z - f;
        break;
    }
}

void BuildRenderObjectLists(CameraLoopState& state, const CullResults& cullResults)
{
    const RenderNodeQueue& queue = *state.nodeQueue;
    const dynamic_array<SharedRenderData::SortingGroup>& groups = state.sharedRenderData->sortingGroups;
    Shader* replacement = cullResults.replacementShader;
    const ShaderLab::RuntimeShader* replacementRuntime =
        replacement != nullptr ? replacement->GetShaderLabShader() : nullptr;
    state.opaqueObjects.clear();
    state.transparentObjects.clear();
    state.opaqueObjects.reserve(queue.rendererNodeCount);
    state.transparentObjects.reserve(queue.rendererNodeCount);
    for (uint32_t n = 0; n < queue.rendererNodeCount; ++n)
    {
        const RenderNode& node = queue.nodes[n];
        if (((node.rendererFlags >> kShadowCastingShift) & 3) == kShadowsOnly)
            continue;
        AABB bounds = node.worldBounds;
        uint32_t sortingKey = node.sortingOrderKey;
        const uint32_t group = node.sortingGroupKey >> 12;
        // Members of a sorting group take the group's bounds and key, so they share one distance
        // and stay together against other objects. An index past the end of the groups leaves the
        // node with its own values.
        if (group != kNoSortingGroup && group < groups.size())
        {
            bounds = groups[group].bounds;
            sortingKey = groups[group].sortingKey;
        }
        float adjustment;
        // The field holds the bits of a float; copying the bytes reads them without a numeric
        // conversion or an aliasing violation.
        std::memcpy(&adjustment, &node.typeValue, sizeof(adjustment));
        float sortValue = 0.0f;
        float viewZ = 0.0f;
        TransparencyDistance(state, bounds.m_Center, adjustment, sortValue, viewZ);
        for (int slot = 0; slot < node.materialCount; ++slot)
        {
            const RenderNodeMaterial& material = node.materials[slot];
            if (material.sharedMaterial == nullptr)
                continue;
            const SharedMaterialData& shared = *material.sharedMaterial;
            int subShader = -1;
            if (replacementRuntime != nullptr)
            {
                subShader = GetReplacementSubShader(shared, replacement, cullResults.replacementTag);
                if (subShader < 0)
                    continue;
            }
            Shader* shader = replacementRuntime != nullptr ? replacement : shared.m_ResolvedShader;
            if (shader == nullptr)
                continue;
            int renderQueue = material.customRenderQueue;
            // A custom queue of 0 or more wins over the shader's; a negative one means the
            // material sets none.
            if (renderQueue < 0)
                renderQueue = replacementRuntime != nullptr ? replacementRuntime->GetSubShaderQueue(subShader)
                                                            : ShaderQueue(shader);
            int drawnSlot = slot;
            // Materials beyond the batch's sub-meshes draw the last one again: with a start of 5
            // and a count of 2, slots 0, 1 and 2 draw sub-meshes 5, 6 and 6. The entry's
            // materialSlot keeps the unclamped slot.
            if (node.staticBatchSubMeshCount != 0 && drawnSlot >= node.staticBatchSubMeshCount)
                drawnSlot = node.staticBatchSubMeshCount - 1;

            RenderListEntry entry;
            entry.shader = shader;
            // Instance IDs of objects made at run time are negative: shift the bits, not the value.
            entry.batchWord = uint32_t(shared.m_MaterialInstanceID) << 20;
            // The low 20 bits separate nodes whose custom properties differ. Instanced materials
            // leave them 0, so such nodes still get equal words. The upper 12 bits keep just the
            // low 12 of the instance ID, so equal words do not prove equal materials.
            if (!shared.HasFlag(SharedMaterialData::kEnableInstancing))
                entry.batchWord |= node.customPropertiesHash & 0xFFFFFu;
            entry.nodeIndex = n;
            entry.queue = int16_t(renderQueue);
            entry.subMesh = uint16_t(node.staticBatchSubMeshStart + drawnSlot);
            entry.subShader = int16_t(subShader);
            entry.materialSlot = uint16_t(slot);
            entry.sortValue = sortValue;
            entry.cameraDepth = -viewZ;
            // Sub-mesh in the low half, batch in the high half: sub-mesh 6 of batch 3 becomes
            // 0x00030006.
            entry.subMeshAndBatchId = uint32_t(entry.subMesh) | (uint32_t(node.staticBatchId) << 16);
            entry.sortingKey = sortingKey;
            entry.sortingGroup = node.sortingGroupKey;
            (renderQueue <= kLastOpaqueQueue ? state.opaqueObjects : state.transparentObjects)
                .push_back(entry);
        }
    }
}
