/*
 * Allocates and frees poses and masks, and converts poses between local and global space, as
 * transforms, matrices or rotations alone. Whole-pose conversions run in ascending node order and
 * lean on parents being stored before children. Chain conversions follow parent links between a
 * node and a stop node, in whichever direction keeps the values they still need intact when source
 * and destination are one pose. Index maps mark a missing node with -1, and indices are used
 * without range checks, so callers must pass matching skeletons, poses and maps.
 */
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"

#include "Runtime/Animation/Kinevra/Constants/NewRecords.h"
#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kinevra
{
using namespace math;

const float4 kEulerSignTable[12] = {
    {1, 1, 1, 1}, {-1, 1, -1, 1}, {1, 1, 1, 1},  {1, 1, -1, -1}, {1, -1, 1, 1}, {-1, 1, 1, 1},
    {1, 1, 1, 1}, {-1, 1, 1, -1}, {1, -1, 1, 1}, {1, 1, -1, 1},  {1, -1, 1, 1}, {1, 1, 1, -1},
};

namespace
{
// Makes the pose record and then its element block, giving the record back if the second
// allocation fails so nothing is left behind. With count 0 a null block is no failure, so an empty
// skeleton still gets a pose.
template <typename Pose, typename Element>
Pose* CreatePoseOf(uint32_t count, memory::Allocator& allocator)
{
    Pose* pose = NewRecords<Pose>(allocator, 1);
    if (pose == nullptr)
        return nullptr;
    Element* elements = NewRecords<Element>(allocator, count);
    if (count != 0 && elements == nullptr)
    {
        allocator.Deallocate(pose);
        return nullptr;
    }
    pose->m_Count = count;
    pose->m_X = elements;
    return pose;
}

// The elements go first because their address is only reachable through the pose's own m_X.
template <typename Pose>
void DestroyPoseOf(Pose* pose, memory::Allocator& allocator)
{
    if (pose == nullptr)
        return;
    if (!pose->m_X.IsNull())
        allocator.Deallocate(pose->m_X.Get());
    allocator.Deallocate(pose);
}

int32_t Parent(const Skeleton& skeleton, int32_t node)
{
    return skeleton.m_Node[node].m_ParentId;
}

// Weighted sum of three columns. weights.w is ignored, so a translation passed here is only
// rotated and scaled; the caller adds the offset.
float4 Column(const float4& c0, const float4& c1, const float4& c2, const float4& weights)
{
    return Add(Add(Scale(c0, weights.x), Scale(c1, weights.y)), Scale(c2, weights.z));
}

// Gives 1 or -1 and never 0: a scale of +0 counts as positive and -0 as negative, so a zero scale
// cannot wipe out quaternion components.
float Sign(float value)
{
    return std::copysign(1.0f, value);
}
} // namespace

SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    return CreatePoseOf<SkeletonPose, xform>(skeleton.m_Count, allocator);
}

void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator)
{
    DestroyPoseOf(pose, allocator);
}

SkeletonMatrixPose* CreateSkeletonMatrixPose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    return CreatePoseOf<SkeletonMatrixPose, SkeletonMatrix>(skeleton.m_Count, allocator);
}

void DestroySkeletonMatrixPose(SkeletonMatrixPose* pose, memory::Allocator& allocator)
{
    DestroyPoseOf(pose, allocator);
}

SkeletonMask* CreateSkeletonMask(uint32_t count, const SkeletonMaskElement* elements,
                                 memory::Allocator& allocator)
{
    SkeletonMask* mask = NewRecords<SkeletonMask>(allocator, 1);
    if (mask == nullptr)
        return nullptr;
    SkeletonMaskElement* data = NewRecords<SkeletonMaskElement>(allocator, count);
    if (count != 0 && data == nullptr)
    {
        allocator.Deallocate(mask);
        return nullptr;
    }
    // memcpy needs valid pointers even for zero bytes, and for an empty mask either pointer may be
    // null.
    if (count != 0)
        std::memcpy(data, elements, sizeof(SkeletonMaskElement) * count);
    mask->m_Count = count;
    mask->m_Data = data;
    return mask;
}

void DestroySkeletonMask(SkeletonMask* mask, memory::Allocator& allocator)
{
    if (mask == nullptr)
        return;
    if (!mask->m_Data.IsNull())
        allocator.Deallocate(mask->m_Data.Get());
    allocator.Deallocate(mask);
}

// Destination elements that no index names keep their value, and when an index repeats the later
// source wins. With indices {2, 0}, source 0 lands in element 2, source 1 in element 0, and
// element 1 is untouched. A -1 taken from an index map must be filtered out beforehand.
void ScatterSkeletonPose(const SkeletonPose& source, SkeletonPose& destination, uint32_t count,
                         const int32_t* indices)
{
    for (uint32_t i = 0; i < count; ++i)
        destination.m_X[indices[i]] = source.m_X[i];
}

// Expects a unit quaternion; any other length distorts the axes. Each rotated axis is multiplied
// by its own scale: a quarter turn about z, q = (0, 0, 0.7071, 0.7071), with s.x = 2 gives c0 =
// (0, 2, 0, 0).
SkeletonMatrix TransformToMatrix(const xform& x)
{
    const float4& q = x.q;
    SkeletonMatrix m;
    m.c0 = Scale(float4(1 - 2 * q.y * q.y - 2 * q.z * q.z, 2 * (q.x * q.y + q.w * q.z),
                        2 * (q.x * q.z - q.w * q.y), 0),
                 x.s.x);
    m.c1 = Scale(float4(2 * (q.x * q.y - q.w * q.z), 1 - 2 * q.x * q.x - 2 * q.z * q.z,
                        2 * (q.y * q.z + q.w * q.x), 0),
                 x.s.y);
    m.c2 = Scale(float4(2 * (q.x * q.z + q.w * q.y), 2 * (q.y * q.z - q.w * q.x),
                        1 - 2 * q.x * q.x - 2 * q.y * q.y, 0),
                 x.s.z);
    m.c3 = float4(x.t.x, x.t.y, x.t.z, x.t.w);
    return m;
}

// The result is built in a local and returned by value, so a caller may assign it over either
// argument, as LocalMatrixPoseToGlobal does when run in place.
SkeletonMatrix ComposeMatrices(const SkeletonMatrix& p, const SkeletonMatrix& c)
{
    SkeletonMatrix m;
    m.c0 = Column(p.c0, p.c1, p.c2, c.c0);
    m.c1 = Column(p.c0, p.c1, p.c2, c.c1);
    m.c2 = Column(p.c0, p.c1, p.c2, c.c2);
    // The child's translation is a point in the parent's space, so the parent's axes turn and
    // scale it before the parent's own translation is added.
    m.c3 = Add(p.c3, Column(p.c0, p.c1, p.c2, c.c3));
    return m;
}

void SkeletonPoseToMatrixPose(const SkeletonPose& pose, SkeletonMatrixPose& matrixPose)
{
    // The shorter pose sets the limit; matrices past it keep their old content.
    const uint32_t count = std::min(pose.m_Count, matrixPose.m_Count);
    for (uint32_t i = 0; i < count; ++i)
        matrixPose.m_X[i] = TransformToMatrix(pose.m_X[i]);
}

int32_t FindSkeletonNodeById(const Skeleton& skeleton, uint32_t id)
{
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        if (skeleton.m_ID[i] == id)
            return static_cast<int32_t>(i);
    return -1;
}

void MapSkeletonNodesById(int32_t* indices, const Skeleton& from, const Skeleton& to)
{
    for (uint32_t i = 0; i < from.m_Count; ++i)
        indices[i] = FindSkeletonNodeById(to, from.m_ID[i]);
}

// Clearing to -1 first marks the target nodes that nothing maps to. With indices {2, -1, 2} and
// three target nodes, reverse becomes {-1, -1, 2}.
void InvertNodeIndexMap(int32_t* reverse, const int32_t* indices, const Skeleton& from, const Skeleton& to)
{
    for (uint32_t i = 0; i < to.m_Count; ++i)
        reverse[i] = -1;
    for (uint32_t i = 0; i < from.m_Count; ++i)
        if (indices[i] != -1)
            reverse[indices[i]] = static_cast<int32_t>(i);
}

// By the time node i is reached its parent's global is final, and local i is read before global i
// is written, which is what lets both be one pose. Each node after 0 needs a parent, since the
// parent index is used unchecked.
void LocalPoseToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    if (skeleton.m_Count == 0)
        return;
    global.m_X[0] = local.m_X[0];
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
        global.m_X[i] = Compose(global.m_X[Parent(skeleton, int32_t(i))], local.m_X[i]);
}

void LocalMatrixPoseToGlobal(const Skeleton& skeleton, const SkeletonMatrixPose& local,
                             SkeletonMatrixPose& global)
{
    if (skeleton.m_Count == 0)
        return;
    global.m_X[0] = local.m_X[0];
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
        global.m_X[i] = ComposeMatrices(global.m_X[Parent(skeleton, int32_t(i))], local.m_X[i]);
}

// Recurses to the top of the chain and composes on the way back, so each parent is final before
// its child. In a chain 0-1-2-3 with node 3 and stopNode 2, it rebuilds 2 from the existing global
// of 1, then 3. A stopNode that is not on the chain lets it run to the root.
void LocalChainToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                        int32_t node, int32_t stopNode)
{
    const int32_t parent = Parent(skeleton, node);
    if (parent == -1)
    {
        global.m_X[node] = local.m_X[node];
        return;
    }
    if (node != stopNode)
        LocalChainToGlobal(skeleton, local, global, parent, stopNode);
    global.m_X[node] = Compose(global.m_X[parent], local.m_X[node]);
}

// Walks from child to parent, the reverse of LocalChainToGlobal: each step needs the parent's
// global, which an in-place run must not have overwritten yet.
void GlobalChainToLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                        int32_t node, int32_t stopNode)
{
    for (int32_t n = node;;)
    {
        const int32_t parent = Parent(skeleton, n);
        if (parent == -1)
        {
            local.m_X[n] = global.m_X[n];
            return;
        }
        local.m_X[n] = InverseCompose(global.m_X[parent], global.m_X[n]);
        if (n == stopNode)
            return;
        n = parent;
    }
}

// Since scales are not read, mirroring by a negative ancestor scale does not show in the result,
// unlike in GlobalRotationFromLocalPose.
void LocalChainToGlobalRotation(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                                int32_t node, int32_t stopNode)
{
    const int32_t parent = Parent(skeleton, node);
    if (parent == -1)
    {
        global.m_X[node].q = local.m_X[node].q;
        return;
    }
    if (node != stopNode)
        LocalChainToGlobalRotation(skeleton, local, global, parent, stopNode);
    global.m_X[node].q = Normalize(Mul(global.m_X[parent].q, local.m_X[node].q));
}

void GlobalChainToLocalRotation(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                                int32_t node, int32_t stopNode)
{
    for (int32_t n = node;;)
    {
        const int32_t parent = Parent(skeleton, n);
        if (parent == -1)
        {
            local.m_X[n].q = global.m_X[n].q;
            return;
        }
        // The conjugate equals the inverse only for unit quaternions, so the parent's global
        // rotation must be normalised already.
        local.m_X[n].q = Normalize(Mul(Conj(global.m_X[parent].q), global.m_X[n].q));
        if (n == stopNode)
            return;
        n = parent;
    }
}

float4 GlobalRotationFromLocalPose(const Skeleton& skeleton, const SkeletonPose& local, int32_t node)
{
    float4 c = local.m_X[node].q;
    for (int32_t b = Parent(skeleton, node); b != -1; b = Parent(skeleton, b))
    {
        const float3& s = local.m_X[b].s;
        const float sx = Sign(s.x), sy = Sign(s.y), sz = Sign(s.z);
        // Carries the rotation through the ancestor's mirroring: a flip of one axis negates the
        // two other components, so signs (-1, 1, 1) turn (x, y, z, w) into (x, -y, -z, w). It
        // comes before the multiplication because a transform scales before it rotates. The node's
        // own scale plays no part.
        c = float4(c.x * sy * sz, c.y * sx * sz, c.z * sx * sy, c.w);
        c = Mul(local.m_X[b].q, c);
    }
    return c;
}
} // namespace kinevra
