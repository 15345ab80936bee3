/*
 * Describes blend trees as plain data that an evaluator reads and does not change. Each node is
 * either a leaf, recognised by its clip ID, or a blend of children, where the type selects which
 * of the three data records applies: 1D, 2D or direct. Array lengths sit in a count just before
 * each array, and child lists refer to positions in the tree's node array.
 */
#pragma once

#include "Runtime/Animation/Kinevra/Constants/OffsetPtr.h"
#include "Runtime/Core/Math/Vector2.h"

#include <cstdint>

// The blend trees a state plays: nodes in one array, children named by index, leaves naming clips.
namespace kinevra
{
// A direct-blend child with this ID gets value 0 without a parameter lookup.
constexpr uint32_t kNoBlendEvent = 0xFFFFFFFFu;
// Any other clip ID makes the node a leaf, and its child list is then ignored.
constexpr uint32_t kNoClip = 0xFFFFFFFFu;

enum BlendTreeType : uint32_t
{
    kBlendSimple1D = 0,
    kBlendSimpleDirectional2D = 1,
    kBlendFreeformDirectional2D = 2,
    kBlendFreeformCartesian2D = 3,
    kBlendDirect = 4,
};

struct Blend1dDataConstant
{
    static const char* GetTypeString() { return "Blend1dDataConstant"; }
    static constexpr uint64_t kMinStreamedSize = 4;
    uint32_t m_ChildCount = 0;
    // Must ascend: a child's weight is worked out from the thresholds directly beside it.
    OffsetPtr<float> m_ChildThresholdArray;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct MotionNeighborList
{
    static const char* GetTypeString() { return "MotionNeighborList"; }
    static constexpr uint64_t kMinStreamedSize = 4;
    uint32_t m_Count = 0;
    OffsetPtr<uint32_t> m_NeighborArray;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct Blend2dDataConstant
{
    static const char* GetTypeString() { return "Blend2dDataConstant"; }
    static constexpr uint64_t kMinStreamedSize = 20;
    uint32_t m_ChildCount = 0;
    OffsetPtr<Vector2f> m_ChildPositionArray;
    uint32_t m_ChildMagnitudeCount = 0;
    OffsetPtr<float> m_ChildMagnitudeArray;
    // The pair tables hold n * n entries, read at i + j * n for child i against child j.
    uint32_t m_ChildPairVectorCount = 0;
    OffsetPtr<Vector2f> m_ChildPairVectorArray;
    uint32_t m_ChildPairAvgMagInvCount = 0;
    OffsetPtr<float> m_ChildPairAvgMagInvArray;
    uint32_t m_ChildNeighborListCount = 0;
    OffsetPtr<MotionNeighborList> m_ChildNeighborListArray;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct BlendDirectDataConstant
{
    static const char* GetTypeString() { return "BlendDirectDataConstant"; }
    static constexpr uint64_t kMinStreamedSize = 8;
    uint32_t m_ChildCount = 0;
    OffsetPtr<uint32_t> m_ChildBlendEventIDArray;
    // Applies only when the children's values add up to more than 1.
    bool m_NormalizedBlendValues = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct BlendTreeNodeConstant
{
    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    static constexpr uint64_t kMinStreamedSize = 52;
    uint32_t m_BlendType = kBlendSimple1D;
    uint32_t m_BlendEventID = kNoBlendEvent;
    uint32_t m_BlendEventYID = kNoBlendEvent;
    uint32_t m_ChildCount = 0;
    OffsetPtr<uint32_t> m_ChildIndices;
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    OffsetPtr<Blend2dDataConstant> m_Blend2dData;
    OffsetPtr<BlendDirectDataConstant> m_BlendDirectData;
    uint32_t m_ClipID = kNoClip;
    // A factor on the clip's length, not seconds: 2 plays the clip at half speed.
    float m_Duration = 0;
    float m_CycleOffset = 0;
    bool m_Mirror = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct BlendTreeConstant
{
    static const char* GetTypeString() { return "BlendTreeConstant"; }
    static constexpr uint64_t kMinStreamedSize = 4;
    // Parents must precede their children, since weights are passed down in one forward pass.
    uint32_t m_NodeCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeNodeConstant>> m_NodeArray;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Four 4-byte fields, then four 8-byte pointers, put m_ClipID at 48; the bool ends at 61 and
// padding gives 64.
static_assert(sizeof(BlendTreeNodeConstant) == 64 && offsetof(BlendTreeNodeConstant, m_ChildIndices) == 16 &&
                  offsetof(BlendTreeNodeConstant, m_ClipID) == 48,
              "BlendTreeNodeConstant layout");
static_assert(sizeof(Blend2dDataConstant) == 80, "Blend2dDataConstant layout");
} // namespace kinevra
