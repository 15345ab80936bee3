/*
 * Allocates, copies and checks skeletons and their poses. The create functions make the record
 * first, then its arrays, and link them by offset only once every allocation has succeeded. The
 * copy functions fill arrays that already exist and leave the counts alone. IsValidSkeleton checks
 * the parent order that lets a single forward pass finish each parent before its children.
 */
#include "Runtime/Animation/Kinevra/Constants/Skeleton.h"
#include "Runtime/Animation/Kinevra/Constants/NewRecords.h"

#include <algorithm>
#include <cstring>

namespace kinevra
{
Node* AllocateNodes(memory::Allocator& allocator, uint32_t count)
{
    return NewRecords<Node>(allocator, count);
}

uint32_t* AllocateZeroedWords(memory::Allocator& allocator, uint32_t count)
{
    if (count == 0)
        return nullptr;
    void* memory = allocator.Allocate(sizeof(uint32_t) * static_cast<size_t>(count), alignof(uint32_t));
    if (memory != nullptr)
        std::memset(memory, 0, sizeof(uint32_t) * static_cast<size_t>(count));
    return static_cast<uint32_t*>(memory);
}

Axes* AllocateAxes(memory::Allocator& allocator, uint32_t count)
{
    return NewRecords<Axes>(allocator, count);
}

xform* AllocateIdentityTransforms(memory::Allocator& allocator, uint32_t count)
{
    return NewRecords<xform>(allocator, count);
}

Skeleton* CreateSkeleton(memory::Allocator& allocator, uint32_t nodeCount, uint32_t axesCount)
{
    Skeleton* skeleton = NewRecords<Skeleton>(allocator, 1);
    if (skeleton == nullptr)
        return nullptr;
    Node* nodes = AllocateNodes(allocator, nodeCount);
    uint32_t* ids = AllocateZeroedWords(allocator, nodeCount);
    Axes* axes = AllocateAxes(allocator, axesCount);
    // The allocation helpers return null for a count of 0 too, so null means failure only where
    // the count is nonzero. Whatever was allocated is given back, so the caller never gets a
    // partly built skeleton.
    if ((nodeCount != 0 && (nodes == nullptr || ids == nullptr)) || (axesCount != 0 && axes == nullptr))
    {
        allocator.Deallocate(axes);
        allocator.Deallocate(ids);
        allocator.Deallocate(nodes);
        allocator.Deallocate(skeleton);
        return nullptr;
    }
    skeleton->m_Count = nodeCount;
    // Set on the record in its final place: an offset is the distance from this field to the
    // array.
    skeleton->m_Node = nodes;
    skeleton->m_ID = ids;
    skeleton->m_AxesCount = axesCount;
    skeleton->m_AxesArray = axes;
    return skeleton;
}

SkeletonPose* CreateSkeletonPose(memory::Allocator& allocator, uint32_t count)
{
    SkeletonPose* pose = NewRecords<SkeletonPose>(allocator, 1);
    if (pose == nullptr)
        return nullptr;
    xform* transforms = AllocateIdentityTransforms(allocator, count);
    // As in CreateSkeleton, a count of 0 is no failure; such a pose keeps a null m_X.
    if (count != 0 && transforms == nullptr)
    {
        allocator.Deallocate(pose);
        return nullptr;
    }
    pose->m_Count = count;
    pose->m_X = transforms;
    return pose;
}

void CopySkeleton(const Skeleton& source, Skeleton& destination)
{
    // With 60 source nodes and 10 in the destination, the first 10 are copied and m_Count stays
    // 10.
    const uint32_t nodes = std::min(source.m_Count, destination.m_Count);
    for (uint32_t i = 0; i < nodes; ++i)
    {
        destination.m_Node[i] = source.m_Node[i];
        destination.m_ID[i] = source.m_ID[i];
    }
    const uint32_t axes = std::min(source.m_AxesCount, destination.m_AxesCount);
    for (uint32_t i = 0; i < axes; ++i)
        destination.m_AxesArray[i] = source.m_AxesArray[i];
}

void CopySkeletonPose(const SkeletonPose& source, SkeletonPose& destination)
{
    const uint32_t count = std::min(source.m_Count, destination.m_Count);
    for (uint32_t i = 0; i < count; ++i)
        destination.m_X[i] = source.m_X[i];
}

bool IsValidSkeleton(const Skeleton& skeleton)
{
    // Checked first because the loop reads through m_Node.
    if (skeleton.m_Count != 0 && (skeleton.m_Node.IsNull() || skeleton.m_ID.IsNull()))
        return false;
    if (skeleton.m_AxesCount != 0 && skeleton.m_AxesArray.IsNull())
        return false;
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
    {
        const Node& node = skeleton.m_Node[i];
        // Node 3 may have parent 0, 1 or 2. A parent always lies lower, so the chain cannot loop
        // and ends at node 0.
        if (i == 0 ? node.m_ParentId != -1 : (node.m_ParentId < 0 || static_cast<uint32_t>(node.m_ParentId) >= i))
            return false;
        if (node.m_AxesId < -1 || (node.m_AxesId >= 0 && static_cast<uint32_t>(node.m_AxesId) >= skeleton.m_AxesCount))
            return false;
    }
    return true;
}
} // namespace kinevra
