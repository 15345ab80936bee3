/*
 * Computes world-space values from local TRS data and converts world values back into a node's
 * space. Local-to-world functions start at the node and apply each ancestor on the way up; the
 * inverse ones that work on a point, rotation or direction must undo the root first, so they use
 * RootToNodeChain to walk down. Rotations carry only the signs of ancestor scales, while the
 * matrix functions carry full scale and can therefore contain shear. SetWorldTRSPreservingScale is
 * the one function that writes to the hierarchy, and it flags what it changed.
 */
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/SceneGraph/Transform/TransformHierarchy.h"

using namespace TransformMath;

namespace
{
// The node and its ancestors, walked from the root down.
class RootToNodeChain
{
public:
    // Parent links lead only upwards, so the first walk counts the depth and the second fills the
    // array from the back: for node 7 under 4 under root 0 it holds 0, 4, 7. Chains of more than
    // 64 nodes use a temporary heap block.
    RootToNodeChain(const TransformHierarchy& hierarchy, uint32_t node)
    {
        uint32_t depth = 0;
        for (int32_t n = static_cast<int32_t>(node); n != -1; n = hierarchy.parentIndices[n])
            ++depth;
        m_Nodes = depth <= kStackDepth ? m_Stack
                                       : static_cast<int32_t*>(AllocateWithLabel(
                                             depth * sizeof(int32_t), alignof(int32_t), kMemTempAlloc));
        m_Count = depth;
        int32_t n = static_cast<int32_t>(node);
        for (uint32_t i = depth; i-- > 0; n = hierarchy.parentIndices[n])
            m_Nodes[i] = n;
    }
    ~RootToNodeChain()
    {
        if (m_Nodes != m_Stack)
            FreeWithLabel(m_Nodes, kMemTempAlloc);
    }
    // A copy would point into the other object's m_Stack or free the same heap block twice.
    RootToNodeChain(const RootToNodeChain&) = delete;
    RootToNodeChain& operator=(const RootToNodeChain&) = delete;

    uint32_t Count() const { return m_Count; }
    int32_t operator[](uint32_t i) const { return m_Nodes[i]; }

private:
    static constexpr uint32_t kStackDepth = 64;
    int32_t m_Stack[kStackDepth];
    int32_t* m_Nodes;
    uint32_t m_Count;
};

// Returns a · b, which applies b first to a column vector.
Matrix3x3f Multiply(const Matrix3x3f& a, const Matrix3x3f& b)
{
    Matrix3x3f r;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            r.Get(row, c) =
                a.Get(row, 0) * b.Get(0, c) + a.Get(row, 1) * b.Get(1, c) + a.Get(row, 2) * b.Get(2, c);
    return r;
}

// R(q) · S.
Matrix3x3f RotationScale(const TransformTRS& trs)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(trs.q, m);
    // Scaling whole columns multiplies by the diagonal matrix on the right, so scale acts before
    // rotation.
    for (int row = 0; row < 3; ++row)
    {
        m.Get(row, 0) *= trs.s.x;
        m.Get(row, 1) *= trs.s.y;
        m.Get(row, 2) *= trs.s.z;
    }
    return m;
}

// S⁻¹ · R(q)ᵀ · T(-t), with zero rows for vanishing scales.
Matrix4x4f InverseLocalMatrix(const TransformTRS& trs)
{
    Matrix3x3f r;
    QuaternionToMatrix3x3(trs.q, r);
    const float inverse[3] = {ReciprocalScale(trs.s.x), ReciprocalScale(trs.s.y), ReciprocalScale(trs.s.z)};
    Matrix4x4f m;
    // Swapping the indices of r transposes it, which inverts a rotation as long as the quaternion
    // has unit length.
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            m.Get(row, c) = inverse[row] * r.Get(c, row);
    // The translation passes through the inverse rotation and scale too. With scale 2 and t.x = 6
    // the row is 0.5 and -3, so a parent-space 10 maps to 2, and 2 · 2 + 6 gives 10 again.
    for (int row = 0; row < 3; ++row)
        m.Get(row, 3) = -(m.Get(row, 0) * trs.t.x + m.Get(row, 1) * trs.t.y + m.Get(row, 2) * trs.t.z);
    m.Get(3, 0) = m.Get(3, 1) = m.Get(3, 2) = 0.0f;
    m.Get(3, 3) = 1.0f;
    return m;
}
} // namespace

// The node's own rotation and scale do not matter here. A node at x = 1 under a root at x = 5 with
// scale 2 ends at 5 + 2 · 1 = 7.
Vector3f TransformHierarchy::GetWorldPosition(const TransformHierarchy& hierarchy, uint32_t node)
{
    const TransformTRS* trs = hierarchy.localTRS;
    Vector3f p = trs[node].GetPosition();
    for (int32_t a = hierarchy.parentIndices[node]; a != -1; a = hierarchy.parentIndices[a])
        p = trs[a].GetPosition() + Rotate(trs[a].q, Scale(trs[a].s, p));
    return p;
}

Quaternionf TransformHierarchy::GetWorldRotation(const TransformHierarchy& hierarchy, uint32_t node)
{
    const TransformTRS* trs = hierarchy.localTRS;
    Quaternionf q = trs[node].q;
    // A mirroring ancestor reverses the sense of some rotations below it: for scale signs (-, +,
    // +) Mirror keeps x and w and negates y and z. The size of the scale has no influence.
    for (int32_t a = hierarchy.parentIndices[node]; a != -1; a = hierarchy.parentIndices[a])
        q = trs[a].q * Mirror(q, trs[a].s);
    return q;
}

// Gives the same results as the two separate functions in a single walk.
void TransformHierarchy::GetWorldPositionAndRotation(const TransformHierarchy& hierarchy, uint32_t node,
                                                     Vector3f& position, Quaternionf& rotation)
{
    const TransformTRS* trs = hierarchy.localTRS;
    Vector3f p = trs[node].GetPosition();
    Quaternionf q = trs[node].q;
    for (int32_t a = hierarchy.parentIndices[node]; a != -1; a = hierarchy.parentIndices[a])
    {
        p = trs[a].GetPosition() + Rotate(trs[a].q, Scale(trs[a].s, p));
        q = trs[a].q * Mirror(q, trs[a].s);
    }
    position = p;
    rotation = q;
}

// Multiplies the rotation-scale matrices from the root down to the node. A rotated node under a
// non-uniformly scaled ancestor gives a sheared matrix that no single rotation and scale can
// reproduce.
Matrix3x3f TransformHierarchy::GetWorldRotationAndScale(const TransformHierarchy& hierarchy, uint32_t node)
{
    Matrix3x3f m = RotationScale(hierarchy.localTRS[node]);
    for (int32_t a = hierarchy.parentIndices[node]; a != -1; a = hierarchy.parentIndices[a])
        m = Multiply(RotationScale(hierarchy.localTRS[a]), m);
    return m;
}

// Removes the world rotation from the world matrix. What remains is diagonal without shear;
// otherwise the off-diagonal elements hold the shear.
Matrix3x3f TransformHierarchy::GetWorldScaleMatrix(const TransformHierarchy& hierarchy, uint32_t node)
{
    Matrix3x3f rotation;
    QuaternionToMatrix3x3(GetWorldRotation(hierarchy, node), rotation);
    rotation.Transpose();
    return Multiply(rotation, GetWorldRotationAndScale(hierarchy, node));
}

Matrix3x4f TransformHierarchy::CalculateWorldToLocalMatrix(const TransformHierarchy& hierarchy, uint32_t node)
{
    // The product grows to the right, node inverse first and root inverse last, so a world point
    // is taken out of the root's space first.
    Matrix4x4f m = InverseLocalMatrix(hierarchy.localTRS[node]);
    for (int32_t a = hierarchy.parentIndices[node]; a != -1; a = hierarchy.parentIndices[a])
        MultiplyAffineMatrices4x4(m, InverseLocalMatrix(hierarchy.localTRS[a]), m);
    Matrix3x4f result;
    // The bottom row of an affine matrix is 0, 0, 0, 1 and is dropped.
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 3; ++row)
            result.Get(row, c) = m.Get(row, c);
    return result;
}

// Undoes translation, rotation and scale at each level, including the node's own, so the result is
// in the node's local space. World x = 7 under a root at x = 5 with scale 2 gives (7 - 5) / 2 = 1.
// An axis with a vanishing scale yields 0 instead of infinity.
void TransformHierarchy::InverseTransformPosition(const TransformHierarchy& hierarchy, uint32_t node,
                                                  Vector3f& position)
{
    const RootToNodeChain chain(hierarchy, node);
    Vector3f p = position;
    for (uint32_t i = 0; i < chain.Count(); ++i)
    {
        const TransformTRS& a = hierarchy.localTRS[chain[i]];
        const Vector3f local = Rotate(Conjugate(a.q), p - a.GetPosition());
        p = Vector3f(local.x * ReciprocalScale(a.s.x), local.y * ReciprocalScale(a.s.y),
                     local.z * ReciprocalScale(a.s.z));
    }
    position = p;
}

void TransformHierarchy::InverseTransformRotation(const TransformHierarchy& hierarchy, uint32_t node,
                                                  Quaternionf& rotation)
{
    const RootToNodeChain chain(hierarchy, node);
    Quaternionf q = rotation;
    for (uint32_t i = 0; i < chain.Count(); ++i)
    {
        const TransformTRS& a = hierarchy.localTRS[chain[i]];
        // Reverses the step of GetWorldRotation: the ancestor's rotation comes off first, then the
        // mirroring, and Mirror is its own inverse because the signs square to 1.
        q = Mirror(Conjugate(a.q) * q, a.s);
    }
    rotation = q;
}

void TransformHierarchy::InverseTransformPositionAndRotation(const TransformHierarchy& hierarchy,
                                                             uint32_t node, Vector3f& position,
                                                             Quaternionf& rotation)
{
    const RootToNodeChain chain(hierarchy, node);
    Vector3f p = position;
    Quaternionf q = rotation;
    for (uint32_t i = 0; i < chain.Count(); ++i)
    {
        const TransformTRS& a = hierarchy.localTRS[chain[i]];
        const Quaternionf inverse = Conjugate(a.q);
        const Vector3f local = Rotate(inverse, p - a.GetPosition());
        p = Vector3f(local.x * ReciprocalScale(a.s.x), local.y * ReciprocalScale(a.s.y),
                     local.z * ReciprocalScale(a.s.z));
        q = Mirror(inverse * q, a.s);
    }
    position = p;
    rotation = q;
}

// Applies inverse rotations and scale signs but neither translation nor scale size, so unit
// rotations keep the direction's length. Without includeOwnScaleSign the node's own mirroring is
// left out while its ancestors' still counts.
Vector3f TransformHierarchy::InverseTransformDirection(const TransformHierarchy& hierarchy, uint32_t node,
                                                       const Vector3f& direction, bool includeOwnScaleSign)
{
    const RootToNodeChain chain(hierarchy, node);
    Vector3f v = direction;
    for (uint32_t i = 0; i < chain.Count(); ++i)
    {
        const TransformTRS& a = hierarchy.localTRS[chain[i]];
        v = Rotate(Conjugate(a.q), v);
        if (includeOwnScaleSign || chain[i] != static_cast<int32_t>(node))
            v = Vector3f(v.x * SignOf(a.s.x), v.y * SignOf(a.s.y), v.z * SignOf(a.s.z));
    }
    return v;
}

// Places the node at a world position and rotation and picks the local scale that best keeps
// worldScale, a matrix in the form GetWorldScaleMatrix returns. It flags changes but neither
// queues the hierarchy nor sends messages; the result says whether anything changed.
bool TransformHierarchy::SetWorldTRSPreservingScale(TransformHierarchy& hierarchy, uint32_t node,
                                                    const Vector3f& worldPosition,
                                                    const Quaternionf& worldRotation,
                                                    const Matrix3x3f& worldScale)
{
    Vector3f p = worldPosition;
    Quaternionf q = worldRotation;
    const int32_t parent = hierarchy.parentIndices[node];
    // The parent is passed, not the node, because the inverse functions also undo the transform of
    // the node they are given. For a root, world and local values are the same.
    if (node != 0 && parent != -1)
        InverseTransformPositionAndRotation(hierarchy, static_cast<uint32_t>(parent), p, q);
    q = NormalizeSafe(q);

    TransformTRS& trs = hierarchy.localTRS[node];
    // Written as negated equality so that a NaN on either side counts as a change.
    const bool positionChanged = !(trs.t.x == p.x) || !(trs.t.y == p.y) || !(trs.t.z == p.z);
    const bool rotationChanged =
        !(trs.q.x == q.x) || !(trs.q.y == q.y) || !(trs.q.z == q.z) || !(trs.q.w == q.w);
    trs.t = Vector4f(p.x, p.y, p.z, trs.t.w);
    trs.q = q;
    // RotationSelection already includes the position interest, so one call covers a change of
    // both.
    if (positionChanged || rotationChanged)
        FlagSubtree(hierarchy, node,
                    rotationChanged ? hierarchy.RotationSelection() : hierarchy.PositionSelection());

    // The old world rotation-and-scale brought into the parent's space, measured along the new local axes.
    Matrix3x3f parentInverse;
    parentInverse.SetIdentity();
    if (node != 0)
    {
        for (int32_t a = parent; a != -1; a = hierarchy.parentIndices[a])
        {
            const TransformTRS& at = hierarchy.localTRS[a];
            Matrix3x3f r;
            QuaternionToMatrix3x3(at.q, r);
            const float inverse[3] = {ReciprocalScale(at.s.x), ReciprocalScale(at.s.y),
                                      ReciprocalScale(at.s.z)};
            Matrix3x3f step;
            for (int row = 0; row < 3; ++row)
                for (int c = 0; c < 3; ++c)
                    step.Get(row, c) = inverse[row] * r.Get(c, row);
            // Walking up appends each ancestor's inverse on the right, giving inverse(parent) ·
            // inverse(grandparent) and so on.
            parentInverse = Multiply(parentInverse, step);
        }
    }
    Matrix3x3f worldRotationMatrix;
    QuaternionToMatrix3x3(worldRotation, worldRotationMatrix);
    Matrix3x3f localRotationTransposed;
    QuaternionToMatrix3x3(q, localRotationTransposed);
    localRotationTransposed.Transpose();
    // Multiplying the world rotation by worldScale restores the full rotation-scale matrix that is
    // to be kept. With no rotations, a parent scale of 2 and a world scale of 3, the local scale
    // becomes 0.5 · 3 = 1.5.
    const Matrix3x3f m =
        Multiply(Multiply(localRotationTransposed, parentInverse), Multiply(worldRotationMatrix, worldScale));
    // A TRS cannot store shear, so the off-diagonal elements are dropped and the world scale is
    // then kept only approximately.
    const Vector3f scale(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
    const bool scaleChanged = !(trs.s.x == scale.x) || !(trs.s.y == scale.y) || !(trs.s.z == scale.z);
    if (scaleChanged)
    {
        trs.s = Vector4f(scale.x, scale.y, scale.z, trs.s.w);
        // The cached type has to follow the scale, because ComputeTransformType merges these
        // cached values instead of reading the scales.
        hierarchy.transformType[node] = ComputeTransformTypeFromScale(scale);
        FlagSubtree(hierarchy, node, hierarchy.ScaleSelection());
    }
    return positionChanged || rotationChanged || scaleChanged;
}
