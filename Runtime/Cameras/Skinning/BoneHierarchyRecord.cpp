/*
 * Flattens the part of a transform hierarchy that a skinned renderer depends on into one compact
 * record, then computes bone matrices, skinning palettes and bounds from it without touching the
 * Transform objects. Building lists each needed node once, parents before children, so a single
 * forward pass composes all world matrices. Local transforms are read from the hierarchy at each
 * calculation, while node indices, parent links, renderer settings and bounds are copied at build
 * time. A record is therefore usable only while its hierarchy exists and those copied values still
 * hold.
 */
#include "Runtime/Cameras/Skinning/BoneHierarchyRecord.h"

#include "Runtime/Cameras/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Core/Math/Kernels/MatrixKernels.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Transform/TransformHierarchy.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
// Scratch arrays on the stack up to this many bytes, from the temporary allocator past it.
constexpr size_t kStackScratchBytes = 2000;

// Elements are raw memory: no constructor or destructor runs, so callers must write an entry
// before reading it. With 4-byte integers, 500 entries stay on the stack and 501 go to the
// allocator.
template <class T>
class Scratch
{
public:
    explicit Scratch(size_t count)
        : m_Heap(count * sizeof(T) > kStackScratchBytes
                     ? static_cast<T*>(AllocateWithLabel(count * sizeof(T), alignof(T) < 16 ? 16 : alignof(T),
                                                         kMemTempAlloc))
                     : nullptr)
    {
    }
    ~Scratch() { FreeWithLabel(m_Heap, kMemTempAlloc); }
    // A copy would free the same heap block twice.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    T* Get() { return m_Heap != nullptr ? m_Heap : reinterpret_cast<T*>(m_Stack); }

private:
    alignas(16) unsigned char m_Stack[kStackScratchBytes];
    T* m_Heap;
};

// A box counts as empty when its minimum is still +infinity or its maximum still -infinity on all
// three axes, as for a bone that encloses no vertices.
bool IsEmptyBounds(const MinMaxAABB& box)
{
    const float inf = std::numeric_limits<float>::infinity();
    return (box.m_Min.x == inf && box.m_Min.y == inf && box.m_Min.z == inf) ||
           (box.m_Max.x == -inf && box.m_Max.y == -inf && box.m_Max.z == -inf);
}

// Climbs the parent links from node until it meets ancestor or passes the top, where the parent is
// -1. A node counts as its own ancestor.
bool IsAncestorOrSelf(const TransformHierarchy& hierarchy, int32_t ancestor, int32_t node)
{
    for (; node != -1; node = hierarchy.parentIndices[node])
        if (node == ancestor)
            return true;
    return false;
}

// The node's full local-to-world matrix, composed as the Transform composes it.
Matrix4x4f LocalToWorld(const TransformHierarchy& hierarchy, int32_t node)
{
    Matrix4x4f out;
    const TransformTRS& own = hierarchy.localTRS[node];
    out.SetTRS(own.GetPosition(), own.q, own.GetScale());
    for (int32_t a = hierarchy.parentIndices[node]; a != -1; a = hierarchy.parentIndices[a])
    {
        Matrix4x4f parent;
        parent.SetTRS(hierarchy.localTRS[a].GetPosition(), hierarchy.localTRS[a].q, hierarchy.localTRS[a].GetScale());
        // The parent goes on the left, so out grows from the node's local matrix to the full
        // product, topmost ancestor first.
        MultiplyAffineMatrices4x4(parent, out, out);
    }
    return out;
}

size_t AlignUp(size_t value)
{
    // Rounds up to a multiple of 16: 20 becomes 32, and 32 stays 32.
    return (value + 15) & ~size_t(15);
}
} // namespace

// Mixes the bits of the key and keeps the low ten, giving a bucket from 0 to 1023. Unsigned
// arithmetic makes overflow wrap predictably. Different keys can share a bucket, so a match still
// needs the keys themselves compared.
uint32_t SkeletonKeyBucket(int32_t key)
{
    uint32_t a = uint32_t(key);
    a = (a + 0x7ED55D16u) + (a << 12);
    a = (a ^ 0xC761C23Cu) ^ (a >> 19);
    a = (a + 0x165667B1u) + (a << 5);
    a = (a + 0xD3A2646Cu) ^ (a << 9);
    a = (a + 0xFD7046C5u) + (a << 3);
    a = (a ^ 0xB55A4F09u) ^ (a >> 16);
    return a & 1023u;
}

// Returns null when the renderer cannot be described by one hierarchy or its bounds are not ready,
// so callers need another path for that case. A returned record belongs to the caller, who
// releases it with FreeBoneHierarchyRecord.
BoneHierarchyRecord* BuildBoneHierarchyRecord(SkinnedMeshRenderer& renderer)
{
    Transform* own = renderer.GetGameObject().QueryComponent<Transform>();
    Transform* root = renderer.GetActualRootBone();
    if (own == nullptr || root == nullptr)
        return nullptr;
    TransformHierarchy* hierarchy = own->GetTransformAccess().hierarchy;
    // Node indices mean something only within one hierarchy, and the record stores a single
    // hierarchy pointer.
    if (root->GetTransformAccess().hierarchy != hierarchy)
        return nullptr;
    const int32_t rootIndex = int32_t(root->GetNodeIndex());
    Mesh* mesh = renderer.GetCachedMesh();
    const dynamic_array<int32_t>& boneIDs = renderer.GetBones();
    const bool skinned = renderer.IsSkinned();
    // The mesh has bind poses but the renderer lists no bones. The record then holds no bone
    // nodes, only this flag.
    const bool animatorBones = boneIDs.empty() && mesh != nullptr && !mesh->GetGeometry().bindPoses.empty();
    const bool offscreen = renderer.GetUpdateWhenOffscreen() && skinned && !boneIDs.empty();
    const int32_t boneCount = animatorBones ? 0 : int32_t(boneIDs.size());

    // Each bone's hierarchy index, -1 when it is not in memory; a bone elsewhere leaves no record.
    Scratch<int32_t> boneNodes(size_t(boneCount) + 1);
    int32_t ancestor = rootIndex;
    for (int32_t b = 0; b < boneCount; ++b)
    {
        Transform* bone = PPtr<Transform>(boneIDs[size_t(b)]);
        if (bone == nullptr)
        {
            boneNodes.Get()[b] = -1;
            continue;
        }
        if (bone->GetTransformAccess().hierarchy != hierarchy)
            return nullptr;
        boneNodes.Get()[b] = int32_t(bone->GetNodeIndex());
        // Climbs just far enough for ancestor to cover this bone as well. If the root bone is a
        // hip and a bone hangs from the hip's sibling, ancestor moves up to their shared parent.
        // After the loop it is the lowest node above the root bone and every bone found.
        while (!IsAncestorOrSelf(*hierarchy, ancestor, boneNodes.Get()[b]))
            ancestor = hierarchy->parentIndices[ancestor];
    }
    Transform* keyTransform = hierarchy->transforms[ancestor];
    const int32_t key = keyTransform != nullptr ? keyTransform->GetGameObject().GetInstanceID() : 0;

    // The compact node list: each bone's chain of not yet listed ancestors, ancestors first.
    const uint32_t capacity = hierarchy->capacity;
    // Maps a hierarchy index to its place in the compact list, with -1 for nodes not listed yet.
    Scratch<int32_t> positions(capacity);
    std::fill(positions.Get(), positions.Get() + capacity, -1);
    // One slot more than the hierarchy can fill, because place 0 is reserved for an identity node
    // and real nodes start at 1.
    Scratch<int32_t> order(capacity + 1);
    Scratch<int32_t> chain(capacity);
    int32_t nodeCount = 1;
    bool anyBone = false;
    for (int32_t b = 0; b < boneCount; ++b)
    {
        int32_t node = boneNodes.Get()[b];
        if (node == -1)
            continue;
        anyBone = true;
        int32_t length = 0;
        // Stops at the first ancestor already listed, so shared parents are stored once. For a
        // bone at node 5 with parents 2 and then 0, the chain is 5, 2, 0.
        for (; node != -1 && positions.Get()[node] == -1; node = hierarchy->parentIndices[node])
        {
            positions.Get()[node] = 0;
            chain.Get()[length++] = node;
        }
        while (length > 0)
        {
            // Reading the chain backwards places parents first: nodes 0, 2, 5 get places 1, 2, 3.
            // A later bone at node 6 under node 2 adds only itself, at place 4.
            const int32_t listed = chain.Get()[--length];
            positions.Get()[listed] = nodeCount;
            order.Get()[nodeCount++] = listed;
        }
    }

    // Per-bone bounds, only where the offscreen update reads them.
    int32_t boundsCount = 0;
    const dynamic_array<MinMaxAABB>* boneBounds = nullptr;
    if (offscreen)
    {
        const size_t bindPoses = mesh->GetGeometry().bindPoses.size();
        // There must be a bone for each bind pose. With the size check below, this keeps the
        // boneMap lookups for bone bounds in range.
        if (!mesh->CheckBoneIndices(boneCount) || bindPoses == 0 || size_t(boneCount) < bindPoses)
            return nullptr;
        boneBounds = &mesh->GetBoneBounds();
        if (boneBounds->size() != bindPoses)
            return nullptr;
        // Counted ahead of the copy because the block size depends on it.
        for (const MinMaxAABB& box : *boneBounds)
            boundsCount += IsEmptyBounds(box) ? 0 : 1;
    }

    // The stored bounds are read unless the bones give them; the main thread computes them first.
    if (renderer.IsAABBDirty() && !(offscreen && anyBone && boundsCount > 0))
        return nullptr;

    const size_t header = AlignUp(sizeof(BoneHierarchyRecord));
    const size_t parentsBytes = AlignUp(sizeof(int32_t) * size_t(nodeCount));
    const size_t boneMapBytes = AlignUp(sizeof(int32_t) * size_t(boneCount));
    const size_t boundsBonesBytes = AlignUp(sizeof(int32_t) * size_t(boundsCount));
    // Everything shares one block: header, parents, node indices, bone map, bounds' bones, then
    // boxes. Each section is rounded up to 16 bytes so the next begins aligned, and parentsBytes
    // counts twice for the two arrays of nodeCount entries.
    const size_t total = header + 2 * parentsBytes + boneMapBytes + boundsBonesBytes + sizeof(AABB) * size_t(boundsCount);
    uint8_t* block = static_cast<uint8_t*>(AllocateWithLabel(total, 16, kMemDefault));
    BoneHierarchyRecord* record = reinterpret_cast<BoneHierarchyRecord*>(block);
    uint8_t* cursor = block + header;
    record->nodeParents = reinterpret_cast<int32_t*>(cursor);
    cursor += parentsBytes;
    record->nodeTransforms = reinterpret_cast<int32_t*>(cursor);
    cursor += parentsBytes;
    record->boneMap = reinterpret_cast<int32_t*>(cursor);
    cursor += boneMapBytes;
    record->boundsBones = reinterpret_cast<int32_t*>(cursor);
    cursor += boundsBonesBytes;
    record->bounds = reinterpret_cast<AABB*>(cursor);

    record->animatorBones = animatorBones;
    record->skinned = skinned;
    record->severalBonesPerVertex = renderer.GetBonesPerVertex() != 1;
    record->anyBone = anyBone;
    record->offscreenBounds = offscreen;
    record->key = key;
    record->hierarchy = hierarchy;
    record->rendererIndex = int32_t(own->GetNodeIndex());
    record->rootIndex = rootIndex;
    record->nodeCount = nodeCount;
    record->boneCount = boneCount;
    record->boundsCount = boundsCount;
    // Place 0 stands for no transform at all. Its entries are fillers, since composing starts at
    // place 1.
    record->nodeParents[0] = 0;
    record->nodeTransforms[0] = 0;
    for (int32_t p = 1; p < nodeCount; ++p)
    {
        const int32_t node = order.Get()[p];
        const int32_t parent = hierarchy->parentIndices[node];
        record->nodeTransforms[p] = node;
        // A listed node's ancestors are all listed before it, so this value is always less than p.
        // A top node gets the identity as its parent.
        record->nodeParents[p] = parent == -1 ? 0 : positions.Get()[parent];
    }
    for (int32_t b = 0; b < boneCount; ++b)
        record->boneMap[b] = boneNodes.Get()[b] == -1 ? 0 : positions.Get()[boneNodes.Get()[b]];
    int32_t entry = 0;
    if (boneBounds != nullptr)
        for (size_t b = 0; b < boneBounds->size(); ++b)
        {
            const MinMaxAABB& box = (*boneBounds)[b];
            if (IsEmptyBounds(box))
                continue;
            // Boxes are packed without the empty ones, so each needs its own node. If bones 0 and
            // 2 have boxes and bone 1 does not, entry 1 belongs to bone 2.
            record->boundsBones[entry] = record->boneMap[b];
            record->bounds[entry++] = AABB(box.GetCenter(), box.GetExtent());
        }
    // May still be out of date when the per-bone boxes will be used instead; the check above
    // rejects a dirty value in any other case.
    record->cachedBounds = renderer.GetStoredAABB();
    return record;
}

// The arrays point into the record's own block, so this one call releases them too.
void FreeBoneHierarchyRecord(BoneHierarchyRecord* record)
{
    FreeWithLabel(record, kMemDefault);
}

namespace
{
// World matrices of every listed node; node 0 is the identity.
void ComposeNodes(const BoneHierarchyRecord& record, Matrix4x4f* nodes)
{
    nodes[0].SetIdentity();
    const TransformHierarchy& hierarchy = *record.hierarchy;
    // Relies on the parents-first order: the parent's world matrix is finished before a child
    // multiplies by it.
    for (int32_t p = 1; p < record.nodeCount; ++p)
    {
        const TransformTRS& local = hierarchy.localTRS[record.nodeTransforms[p]];
        Matrix4x4f matrix;
        matrix.SetTRS(local.GetPosition(), local.q, local.GetScale());
        MultiplyAffineMatrices4x4(nodes[record.nodeParents[p]], matrix, nodes[p]);
    }
}
} // namespace

// Writes boneCount matrices to out. A bone that was not in memory at build time maps to place 0
// and gets the identity.
void CalculateBoneWorldMatricesFromRecord(const BoneHierarchyRecord& record, Matrix4x4f* out)
{
    Scratch<Matrix4x4f> nodes(size_t(record.nodeCount));
    ComposeNodes(record, nodes.Get());
    for (int32_t b = 0; b < record.boneCount; ++b)
        out[b] = nodes.Get()[record.boneMap[b]];
}

void CalculateSkinMatricesFromRecord(const BoneHierarchyRecord& record, const Matrix4x4f& root,
                                     const Matrix4x4f* bindPoses, Matrix4x4f* out, int count)
{
    Scratch<Matrix4x4f> nodes(size_t(record.nodeCount));
    ComposeNodes(record, nodes.Get());
    // Stops at the smaller of the two counts. With count 60 and 50 bones, out[50] to out[59] keep
    // whatever they held.
    for (int i = 0; i < count && i < record.boneCount; ++i)
    {
        Matrix4x4f rootBone;
        // Kept in a temporary so the bind pose can be applied on the right, giving root x bone x
        // bind pose. Without bind poses, the first product is the result.
        MultiplyMatrices4x4(root, nodes.Get()[record.boneMap[i]], rootBone);
        if (bindPoses != nullptr)
            MultiplyMatrices4x4(rootBone, bindPoses[i], out[i]);
        else
            out[i] = rootBone;
    }
}

void CalculateTransformInfoFromRecord(const BoneHierarchyRecord& record, Matrix4x4f& world, uint32_t& type,
                                      AABB& localBounds)
{
    const TransformHierarchy& hierarchy = *record.hierarchy;
    const uint32_t root = uint32_t(record.rootIndex);
    Vector3f position;
    Quaternionf rotation;
    TransformHierarchy::GetWorldPositionAndRotation(hierarchy, root, position, rotation);
    const uint32_t rootType = TransformHierarchy::ComputeTransformType(hierarchy, root);
    const bool scaled = (rootType & (kUniformScaleTransform | kNonUniformScaleTransform)) != 0;
    // Skinned vertices get their scale from the bone matrices, so the root contributes only
    // translation and rotation. An unskinned mesh with a scaled root needs the full matrix
    // instead.
    if (record.skinned || !scaled)
    {
        world.SetTR(position, rotation);
        type = rootType & kOddNegativeScaleTransform;
    }
    else
    {
        world = LocalToWorld(hierarchy, record.rootIndex);
        type = rootType;
    }
    // Blending several bones can deform a vertex unevenly even when the root has no scale, so the
    // type reports non-uniform scale regardless of the root.
    if (record.severalBonesPerVertex)
        type |= kNonUniformScaleTransform;

    if (record.offscreenBounds && record.anyBone && record.boundsCount > 0)
    {
        // Each box is moved to world space by its bone, and all of them are merged into one
        // axis-aligned box.
        Scratch<Matrix4x4f> nodes(size_t(record.nodeCount));
        ComposeNodes(record, nodes.Get());
        Vector3f low(0, 0, 0), high(0, 0, 0);
        for (int32_t i = 0; i < record.boundsCount; ++i)
        {
            const AABB box = TransformAABB(record.bounds[i], nodes.Get()[record.boundsBones[i]]);
            const Vector3f boxLow = box.m_Center - box.m_Extent;
            const Vector3f boxHigh = box.m_Center + box.m_Extent;
            for (int k = 0; k < 3; ++k)
            {
                // The first box seeds the limits; starting from the zeros above would always pull
                // the world origin into the result.
                low[k] = i == 0 ? boxLow[k] : std::min(low[k], boxLow[k]);
                high[k] = i == 0 ? boxHigh[k] : std::max(high[k], boxHigh[k]);
            }
        }
        Matrix4x4f toRoot;
        toRoot.SetTRInverse(position, rotation);
        // Centre and half size come from the limits: 4 to 6 on an axis gives centre 5 and extent
        // 1. The box is then moved into the root's unscaled space, to match the world matrix
        // returned above.
        localBounds = TransformAABB(AABB((low + high) * 0.5f, (high - low) * 0.5f), toRoot);
        return;
    }
    localBounds = record.cachedBounds;
    if (record.skinned && scaled)
    {
        // Bounds stored in the scaled root space, drawn with its translation and rotation only.
        Matrix4x4f toRoot;
        toRoot.SetTRInverse(position, rotation);
        // Cancelling translation and rotation leaves the scale. For a parentless root scaled by 2,
        // a stored extent of 1 becomes 2.
        toRoot *= LocalToWorld(hierarchy, record.rootIndex);
        localBounds = TransformAABB(localBounds, toRoot);
    }
}
