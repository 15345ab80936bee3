/*
 * Connects a level-of-detail group to the renderers its levels list by instance ID. One side works
 * out a renderer's level mask and group index and writes such a pair into a culling record; the
 * other measures the group, as the scale of its transform or as a box gathered from its renderers'
 * own bounds. Nothing is kept between calls: results come from the description and the live
 * objects its IDs resolve to. Both walks over the levels stop at kMaxLODLevels, which keeps the
 * mask within its byte.
 */
#include "Runtime/Cameras/LOD/LODGroupRenderers.h"

#include "Runtime/Cameras/Renderers/BillboardAsset.h"
#include "Runtime/Cameras/Renderers/BillboardRenderer.h"
#include "Runtime/Cameras/Renderers/MeshFilter.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// One infinite component would stretch the whole group's box to infinity, so such bounds are
// refused before they reach the union.
bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The renderer's box in its own space; false when it has none worth adding.
bool RendererLocalBounds(const Renderer& renderer, MinMaxAABB& out)
{
    if (renderer.Is<BillboardRenderer>())
    {
        const BillboardAsset* asset = static_cast<const BillboardRenderer&>(renderer).GetBillboard();
        if (asset == nullptr)
            return false;
        const AABB bounds = BillboardAssetLocalBounds(*asset);
        // The box is filled in before the check, so out means something only when the result is
        // true.
        out = MinMaxAABB(bounds.GetMin(), bounds.GetMax());
        return IsFinite(bounds.m_Center) && IsFinite(bounds.m_Extent);
    }
    if (!renderer.Is<MeshRenderer>())
        return false;
    const MeshFilter* filter = renderer.GetGameObject().QueryComponent<MeshFilter>();
    // The mesh is held by ID: a missing filter, an ID that no longer resolves and an object of
    // another type all end as "no bounds".
    Object* object = filter != nullptr ? Object::IDToPointer(filter->GetSharedMesh()) : nullptr;
    if (object == nullptr || !object->Is<Mesh>())
        return false;
    const AABB& bounds = static_cast<Mesh*>(object)->GetBounds();
    // A negative extent would turn the box inside out: centre 0 with extent -1 gives min 1 and max
    // -1.
    if (!IsFinite(bounds.m_Center) || !IsFinite(bounds.m_Extent) || bounds.m_Extent.x < 0 ||
        bounds.m_Extent.y < 0 || bounds.m_Extent.z < 0)
        return false;
    out = MinMaxAABB(bounds.GetMin(), bounds.GetMax());
    return true;
}
} // namespace

void GetRendererLODMask(const LODGroupDescription& group, const Renderer& renderer, uint32_t& groupIndex,
                        uint8_t& mask)
{
    const int32_t id = renderer.GetInstanceID();
    uint32_t bits = 0;
    const uint32_t count = std::min(group.levelCount, LODGroupRegistry::kMaxLODLevels);
    for (uint32_t level = 0; level < count; ++level)
    {
        const LODGroupLevel& lod = group.levels[level];
        // A negative count is clamped to 0, which makes the searched range empty. A renderer
        // listed in levels 0 and 2 ends with bits 1 | 4 = 5.
        if (lod.renderers != nullptr &&
            std::find(lod.renderers, lod.renderers + std::max(lod.rendererCount, 0), id) !=
                lod.renderers + std::max(lod.rendererCount, 0))
            bits |= 1u << level;
    }
    mask = uint8_t(bits);
    // A renderer listed in no level is culled as any other, not as a member of the group.
    groupIndex = bits != 0 ? group.lodGroupIndex : 0;
}

void StoreRendererLODGroup(RendererCullNode& node, uint32_t groupIndex, uint8_t mask)
{
    // The old index bits are cleared before the new ones go in, and the new index is masked too,
    // so neither step touches the flags that share the word.
    node.flags = (node.flags & ~uint32_t(RendererCullNode::kLODGroupIndexMask)) |
                 (groupIndex & RendererCullNode::kLODGroupIndexMask);
    node.lodMask = mask;
    node.lodProvider = 0;
}

float GetLODGroupWorldScale(const LODGroupDescription& group)
{
    if (group.transform == nullptr)
        return 1.0f;
    const Vector3f scale = group.transform->GetWorldScaleLossy();
    // Absolute values keep a mirrored group's size positive: a scale of (-3, 1, 2) gives 3.
    return std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z)));
}

void CalculateLODGroupBounds(MinMaxAABB& out, const LODGroupDescription& group)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The inside-out start lets the first box replace it without a special case: min(+inf, 4) is 4
    // and max(-inf, 6) is 6.
    out = MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
    if (group.transform == nullptr)
        return;
    const Matrix4x4f worldToGroup = group.transform->GetWorldToLocalMatrix();
    const uint32_t count = std::min(group.levelCount, LODGroupRegistry::kMaxLODLevels);
    for (uint32_t level = 0; level < count; ++level)
    {
        const LODGroupLevel& lod = group.levels[level];
        for (int32_t i = 0; lod.renderers != nullptr && i < lod.rendererCount; ++i)
        {
            Object* object = Object::IDToPointer(lod.renderers[i]);
            if (object == nullptr || !object->Is<Renderer>())
                continue;
            const Renderer& renderer = *static_cast<Renderer*>(object);
            // Attachment is checked before the game object is asked for its transform.
            if (!renderer.IsAttached())
                continue;
            const Transform* transform = renderer.GetGameObject().QueryComponent<Transform>();
            MinMaxAABB local;
            if (transform == nullptr || !RendererLocalBounds(renderer, local))
                continue;
            Matrix4x4f rendererToGroup;
            // Applied right to left: renderer space to world, then world to group space. The
            // group's own position, rotation and scale thus drop out of the result.
            MultiplyAffineMatrices4x4(worldToGroup, transform->GetLocalToWorldMatrix(), rendererToGroup);
            const MinMaxAABB box = TransformMinMaxAABB(local, rendererToGroup);
            out.m_Min = Vector3f(std::min(out.m_Min.x, box.m_Min.x), std::min(out.m_Min.y, box.m_Min.y),
                                 std::min(out.m_Min.z, box.m_Min.z));
            out.m_Max = Vector3f(std::max(out.m_Max.x, box.m_Max.x), std::max(out.m_Max.y, box.m_Max.y),
                                 std::max(out.m_Max.z, box.m_Max.z));
        }
    }
}
