#pragma once

#include "Runtime/Animation/Kinevra/Constants/Math.h"
#include "Runtime/Animation/Kinevra/Constants/OffsetPtr.h"
#include "Runtime/Animation/Kinevra/Memory/Allocator.h"

#include <cstddef>
#include <cstdint>

namespace kinevra
{
// Parent and axes indices, -1 for none.
struct Node
{
    static const char* GetTypeString() { return "Node"; }
    static constexpr uint64_t kMinStreamedSize = 8;
    int32_t m_ParentId = -1;
    int32_t m_AxesId = -1;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A default limit has its minimum above its maximum: no range yet.
struct Limit
{
    static const char* GetTypeString() { return "Limit"; }
    static constexpr uint64_t kMinStreamedSize = 24;
    float3 m_Min{1, 1, 1, 1};
    float3 m_Max{-1, -1, -1, -1};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The joint frame and limits that map a node's rotation to muscle space.
struct Axes
{
    static const char* GetTypeString() { return "Axes"; }
    static constexpr uint64_t kMinStreamedSize = 76;
    float4 m_PreQ{0, 0, 0, 1};
    float4 m_PostQ{0, 0, 0, 1};
    float3 m_Sgn{1, 1, 1, 1};
    Limit m_Limit;
    float m_Length = 1;
    uint32_t m_Type = 3;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A tree of nodes stored parent before child; m_Count counts both m_Node and m_ID.
struct Skeleton
{
    static const char* GetTypeString() { return "Skeleton"; }
    uint32_t m_Count = 0;
    OffsetPtr<Node> m_Node;
    OffsetPtr<uint32_t> m_ID;
    uint32_t m_AxesCount = 0;
    OffsetPtr<Axes> m_AxesArray;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// One local transform per node of its skeleton.
struct SkeletonPose
{
    static const char* GetTypeString() { return "SkeletonPose"; }
    uint32_t m_Count = 0;
    OffsetPtr<xform> m_X;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

static_assert(sizeof(Node) == 8 && alignof(Node) == 4, "Node layout");
static_assert(sizeof(Limit) == 32 && sizeof(Axes) == 96 && alignof(Axes) == 16, "Axes layout");
static_assert(offsetof(Axes, m_Sgn) == 32 && offsetof(Axes, m_Limit) == 48 && offsetof(Axes, m_Length) == 80 &&
                  offsetof(Axes, m_Type) == 84,
              "Axes layout");
static_assert(sizeof(Skeleton) == 40 && alignof(Skeleton) == 8, "Skeleton layout");
static_assert(offsetof(Skeleton, m_Node) == 8 && offsetof(Skeleton, m_ID) == 16 &&
                  offsetof(Skeleton, m_AxesCount) == 24 && offsetof(Skeleton, m_AxesArray) == 32,
              "Skeleton layout");
static_assert(sizeof(SkeletonPose) == 16 && offsetof(SkeletonPose, m_X) == 8, "SkeletonPose layout");

// Element blocks as readers and creators allocate them: nodes all -1, IDs 0, axes and poses default.
// Each gives null for a count of 0 and when the allocator fails.
Node* AllocateNodes(memory::Allocator& allocator, uint32_t count);
uint32_t* AllocateZeroedWords(memory::Allocator& allocator, uint32_t count);
Axes* AllocateAxes(memory::Allocator& allocator, uint32_t count);
xform* AllocateIdentityTransforms(memory::Allocator& allocator, uint32_t count);

// A skeleton with nodeCount nodes (all -1, IDs 0) and axesCount default axes; null when out of memory.
Skeleton* CreateSkeleton(memory::Allocator& allocator, uint32_t nodeCount, uint32_t axesCount);
// A pose of count identity transforms.
SkeletonPose* CreateSkeletonPose(memory::Allocator& allocator, uint32_t count);
// Copies nodes, IDs and axes, as many as both hold.
void CopySkeleton(const Skeleton& source, Skeleton& destination);
void CopySkeletonPose(const SkeletonPose& source, SkeletonPose& destination);

// Parent before child (every parent index below its node's, -1 only at node 0), IDs present, axes
// indices inside the axes array.
bool IsValidSkeleton(const Skeleton& skeleton);
} // namespace kinevra
