#pragma once

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix3x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Memory/MemoryLabels.h"

#include <cstdint>

class Transform;

// Local translation, rotation and scale of one node; the fourth floats of t and s are unused.
struct alignas(16) TransformTRS
{
    Vector4f t;
    Quaternionf q;
    Vector4f s;

    Vector3f GetPosition() const { return {t.x, t.y, t.z}; }
    Vector3f GetScale() const { return {s.x, s.y, s.z}; }
};
static_assert(sizeof(TransformTRS) == 48);

// Classification of a node's own scale.
enum TransformType : uint32_t
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
    kOddNegativeScaleTransform = 4,
};

// One tree of transforms in one block: parallel per-node arrays, the used nodes linked in depth-first
// pre-order so that a subtree is one run of the list (in index order for a freshly built tree), and
// the per-node masks that change dispatch reads and writes. Main thread only, except the collection
// passes of the change dispatch and TransformRef readers while nothing changes.
struct TransformHierarchy
{
    uint32_t capacity;
    int32_t freeHead;
    TransformTRS* localTRS;
    int32_t* parentIndices;
    uint32_t* deepChildCount;
    uint32_t* changeReceiverBits;
    Transform** transforms;
    uint8_t* pendingChangeFlags;
    // -1 when not queued with the change dispatch, -2 only during a collection pass.
    int32_t queuePosition;
    uint32_t combinedChangedMask;
    // Selection bits flagged on the whole tree since any node last lost one of them or the tree's nodes
    // or interests changed: every node holds them as far as it is interested, so flagging them again
    // anywhere changes nothing.
    uint32_t completeSelection;
    // Nodes with their receiver bit set; with none and nothing pending, change messages go nowhere.
    uint32_t receiverCount;
    // Set by any quiet change that leaves flags pending; cleared when a message pass covers the tree.
    bool hasPendingFlags;
    uint32_t positionInterest;
    uint32_t rotationInterest;
    uint32_t scaleInterest;
    uint32_t* changedMask;
    uint32_t* interestMask;
    uint32_t* hierarchyChangeInterest;
    uint32_t* transformType;
    int32_t* next;
    int32_t* previous;
    MemLabelIdentifier memoryLabel;

    uint32_t GetNodeCount() const { return deepChildCount[0]; }
    bool IsChangeReceiver(uint32_t node) const { return (changeReceiverBits[node >> 5] >> (node & 31)) & 1u; }
    void SetChangeReceiver(uint32_t node, bool receiver)
    {
        const uint32_t bit = 1u << (node & 31);
        uint32_t& word = changeReceiverBits[node >> 5];
        if (((word & bit) != 0) == receiver)
            return;
        word = receiver ? (word | bit) : (word & ~bit);
        receiverCount = receiver ? receiverCount + 1 : receiverCount - 1;
    }
    // Flags the next change message to node's subtree carries.
    void MarkPending(uint32_t node, uint8_t flags)
    {
        pendingChangeFlags[node] |= flags;
        hasPendingFlags = true;
    }
    // The interest copies a change of each kind selects.
    uint32_t PositionSelection() const { return positionInterest; }
    uint32_t RotationSelection() const { return positionInterest | rotationInterest; }
    uint32_t ScaleSelection() const { return positionInterest | rotationInterest | scaleInterest; }

    // Storage.
    static TransformHierarchy* Create(uint32_t capacity, MemLabelIdentifier label);
    static void Destroy(TransformHierarchy* hierarchy);
    static uint32_t ComputeTransformTypeFromScale(const Vector3f& scale);
    // The node's type merged with every ancestor's.
    static uint32_t ComputeTransformType(const TransformHierarchy& hierarchy, uint32_t node);

    // Moving node runs between hierarchies (reparenting and cloning).
    static void CopyNode(const TransformHierarchy& source, uint32_t node, TransformHierarchy& destination,
                         uint32_t destinationNode, uint32_t value);
    static void CopyNodeResetMasks(const TransformHierarchy& source, uint32_t node,
                                   TransformHierarchy& destination, uint32_t destinationNode, uint32_t value);
    static void CopySubtreeToNew(const TransformHierarchy& source, uint32_t node, TransformHierarchy& fresh,
                                 uint32_t value, bool resetMasks);
    static void MoveSubtree(const TransformHierarchy& source, uint32_t node, TransformHierarchy& destination,
                            int32_t& first, int32_t& last, uint32_t value, bool resetMasks);
    static void UpdateBackPointers(TransformHierarchy& hierarchy, uint32_t node);
    static void LinkAfter(TransformHierarchy& hierarchy, int32_t after, int32_t first, int32_t last);
    static void AddToDeepCounts(TransformHierarchy& hierarchy, int32_t node, int32_t delta);
    // Takes the run of node and its descendants (ending at last) out of the list and frees its slots.
    static void UnlinkRunToFreeList(TransformHierarchy& hierarchy, int32_t node, int32_t last);
    static void FixUpClonedTransforms(TransformHierarchy& hierarchy, Transform* const* sourcesByNode,
                                      const int32_t* nodeIndexMap, uint32_t firstNode);

    // Change flagging: the subtree of node gets selection & its interest mask in its changed mask.
    static void FlagSubtree(TransformHierarchy& hierarchy, uint32_t node, uint32_t selection);
    // What clears a node's changed bits, adds nodes or changes interests calls this.
    void ForgetCompleteSelection(uint32_t bits = ~0u) { completeSelection &= ~bits; }
    // Delivers "OnTransformChanged" to the receivers of node's subtree with the accumulated flags.
    // Inline: nearly every set finds no receiver and nothing pending, and returns before the pass's
    // frame is set up.
    static void SendChangeMessages(TransformHierarchy& hierarchy, uint32_t node, uint32_t flags)
    {
        if (hierarchy.receiverCount == 0 && !hierarchy.hasPendingFlags)
            return;
        DeliverChangeMessages(hierarchy, node, flags);
    }
    static void DeliverChangeMessages(TransformHierarchy& hierarchy, uint32_t node, uint32_t flags);

    // World-space computations; each walks the parent indices from the node up.
    static Vector3f GetWorldPosition(const TransformHierarchy& hierarchy, uint32_t node);
    static Quaternionf GetWorldRotation(const TransformHierarchy& hierarchy, uint32_t node);
    static void GetWorldPositionAndRotation(const TransformHierarchy& hierarchy, uint32_t node,
                                            Vector3f& position, Quaternionf& rotation);
    static Matrix3x3f GetWorldRotationAndScale(const TransformHierarchy& hierarchy, uint32_t node);
    static Matrix3x3f GetWorldScaleMatrix(const TransformHierarchy& hierarchy, uint32_t node);
    static Matrix3x4f CalculateWorldToLocalMatrix(const TransformHierarchy& hierarchy, uint32_t node);
    static void InverseTransformPosition(const TransformHierarchy& hierarchy, uint32_t node,
                                         Vector3f& position);
    static void InverseTransformRotation(const TransformHierarchy& hierarchy, uint32_t node,
                                         Quaternionf& rotation);
    static void InverseTransformPositionAndRotation(const TransformHierarchy& hierarchy, uint32_t node,
                                                    Vector3f& position, Quaternionf& rotation);
    static Vector3f InverseTransformDirection(const TransformHierarchy& hierarchy, uint32_t node,
                                              const Vector3f& direction, bool includeOwnScaleSign);
    static bool SetWorldTRSPreservingScale(TransformHierarchy& hierarchy, uint32_t node,
                                           const Vector3f& position, const Quaternionf& rotation,
                                           const Matrix3x3f& worldScale);
};

// Names one node; the unit of change lists handed to other systems and jobs.
struct TransformRef
{
    TransformHierarchy* hierarchy;
    uint32_t index;
};

// Rotation and scale helpers shared by the transform computations.
namespace TransformMath
{
// -1 for a set sign bit (so -0.0 too), else 1.
inline float SignOf(float v)
{
    return __builtin_signbit(v) ? -1.0f : 1.0f;
}
inline Quaternionf Mirror(const Quaternionf& q, const Vector4f& s)
{
    const float sx = SignOf(s.x), sy = SignOf(s.y), sz = SignOf(s.z);
    return {q.x * sy * sz, q.y * sx * sz, q.z * sx * sy, q.w};
}
inline Quaternionf NormalizeSafe(const Quaternionf& q)
{
    const float sqr = Dot(q, q);
    if (sqr > 1e-30f)
        return q / std::sqrt(sqr);
    return Quaternionf::Identity();
}
inline float ReciprocalScale(float s)
{
    return std::fabs(s) >= 1e-9f ? 1.0f / s : 0.0f;
}
inline Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    const Vector3f u(q.x, q.y, q.z);
    const Vector3f t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}
inline Vector3f Scale(const Vector4f& s, const Vector3f& v)
{
    return {s.x * v.x, s.y * v.y, s.z * v.z};
}
} // namespace TransformMath
