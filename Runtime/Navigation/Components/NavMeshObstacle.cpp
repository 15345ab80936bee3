/*
 * Holds an obstacle's shape and carve settings and decides when its carved shape is out of date.
 * Setters, loading and registration raise kChangedParameters in m_ChangeFlags; UpdateMovementState
 * reads the flags, compares the transform with the last snapshot and increments m_ShapeVersion
 * when the carved result should change. SnapshotTransform takes the new reference and clears the
 * flags, so it has to follow a detected change, or the same change would be found again. The
 * Compute methods turn the local shape into world space, and treat an obstacle without a transform
 * as unrotated and unscaled at the origin.
 */
#include "Runtime/Navigation/Components/NavMeshObstacle.h"
#include "Runtime/Navigation/Components/NavMeshRendererBounds.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Navigation/Manager/NavMeshManager.h"
#include "Runtime/SceneGraph/Behaviours/BehaviourTransfer.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

#include <algorithm>
#include <cmath>

PLIMO_REGISTER_CLASS(NavMeshObstacle, 208, .initializer = &NavMeshObstacle::InitializeClass,
                     .cleanup = &NavMeshObstacle::CleanupClass);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(NavMeshObstacle)

namespace
{
TransformChangeDispatch::SystemHandle s_ObstacleSystem = -1;

void RegisterObstacleSystem()
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (dispatch != nullptr && s_ObstacleSystem < 0)
        s_ObstacleSystem = dispatch->RegisterSystem(kTransformInterestPosition | kTransformInterestRotation |
                                                    kTransformInterestScale);
}

// The message carries the address of the body's new velocity.
void OnDidVelocityChange(Object* receiver, int, MessageData& data)
{
    const Vector3f* velocity = reinterpret_cast<const Vector3f*>(static_cast<uintptr_t>(data.value));
    if (velocity != nullptr)
        static_cast<NavMeshObstacle*>(receiver)->SetVelocity(*velocity);
}

Vector3f Abs(const Vector3f& v)
{
    return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}

Transform* TransformOf(const NavMeshObstacle& obstacle)
{
    GameObject* owner = obstacle.GetGameObjectPtr();
    return owner != nullptr ? owner->QueryComponent<Transform>() : nullptr;
}

// To the nearest thousandth, halves upwards.
float Snap(float x)
{
    return std::floor(x / 0.001f + 0.5f) * 0.001f;
}
} // namespace

void NavMeshObstacle::InitializeClass()
{
    RegisterObstacleSystem();
    GetMessageHandler().RegisterClassCallback(GetClassTypeRecord(), kOnDidVelocityChange,
                                              &OnDidVelocityChange);
}

void NavMeshObstacle::CleanupClass()
{
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
        if (s_ObstacleSystem >= 0)
            dispatch->UnregisterSystem(s_ObstacleSystem);
    s_ObstacleSystem = -1;
}

int32_t NavMeshObstacle::GetTransformSystem()
{
    RegisterObstacleSystem();
    return s_ObstacleSystem;
}

// Starts with kChangedParameters raised, so the first UpdateMovementState takes a snapshot before
// the initial m_Last values are compared with anything.
NavMeshObstacle::NavMeshObstacle(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_ManagerIndex(-1), m_Shape(kShapeBox), m_Center(0, 0, 0),
      m_Extents(0.5f, 1.0f, 0.5f), m_Carve(false), m_CarveOnlyStationary(true), m_MoveThreshold(0.1f),
      m_TimeToStationary(0.5f), m_Velocity(0, 0, 0), m_LastPosition(0, 0, 0), m_LastRotation(0, 0, 0, 1),
      m_LastScale(1, 1, 1), m_LastExtentLengthSq(0.0f), m_ChangeFlags(kChangedParameters), m_Moving(0),
      m_StationaryTimer(0.0f), m_ShapeVersion(0)
{
    ResetDefaults();
}

NavMeshObstacle::~NavMeshObstacle() = default;

void NavMeshObstacle::ResetDefaults()
{
    m_Shape = kShapeBox;
    m_Center = Vector3f(0, 0, 0);
    m_Extents = Vector3f(0.5f, 1.0f, 0.5f);
    m_MoveThreshold = 0.1f;
    m_TimeToStationary = 0.5f;
    m_Carve = false;
    m_CarveOnlyStationary = true;
}

template <class TransferFunction>
void NavMeshObstacle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Shape, "m_Shape");
    transfer.Transfer(m_Extents, "m_Extents");
    transfer.Transfer(m_MoveThreshold, "m_MoveThreshold");
    transfer.Transfer(m_Carve, "m_Carve");
    transfer.Transfer(m_CarveOnlyStationary, "m_CarveOnlyStationary");
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_TimeToStationary, "m_TimeToStationary");
    // Older data are converted after the common fields have been transferred, so the values set
    // here win. Version 1 with radius 0.5 and height 2 gives extents (0.5, 1, 0.5) and a centre 1
    // above the pivot. Both old versions end with m_CarveOnlyStationary off, so they carve while
    // moving.
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        // Version 1 stored an upright capsule standing on the pivot.
        float radius = 0.5f, height = 2.0f;
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(height, "m_Height");
        m_Extents = Vector3f(radius, height * 0.5f, radius);
        m_Center.y = height * 0.5f;
        m_Shape = kShapeCapsule;
        m_CarveOnlyStationary = false;
    }
    else if (transfer.IsVersionSmallerOrEqual(2))
    {
        Vector3f size(1, 1, 1);
        transfer.Transfer(size, "m_Size");
        if (m_Shape == kShapeBox)
            m_Extents = size * 0.5f;
        else if (m_Shape == kShapeCapsule)
        {
            m_Extents = Vector3f(size.x, size.y * 0.5f, size.z);
            m_Center.y = size.y * 0.5f;
        }
        m_CarveOnlyStationary = false;
    }
}

void NavMeshObstacle::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    m_ChangeFlags |= kChangedParameters;
}

// Any shape value other than kShapeBox becomes the capsule, which lets the world-space methods
// test for one shape and treat the rest as the other.
void NavMeshObstacle::CheckConsistency()
{
    if (m_Shape != kShapeBox)
        m_Shape = kShapeCapsule;
    // Written so that a NaN fails the test and takes the floor too.
    m_Extents.x = m_Extents.x >= 1e-5f ? m_Extents.x : 1e-5f;
    m_Extents.y = m_Extents.y >= 1e-5f ? m_Extents.y : 1e-5f;
    m_Extents.z = m_Extents.z >= 1e-5f ? m_Extents.z : 1e-5f;
    m_MoveThreshold = m_MoveThreshold > 0.0f ? m_MoveThreshold : 0.0f;
    m_TimeToStationary = m_TimeToStationary > 0.0f ? m_TimeToStationary : 0.0f;
}

void NavMeshObstacle::ResetFromContext()
{
    AABB bounds;
    FitToRendererBounds(GetNavMeshLocalRendererBounds(*this, bounds) ? &bounds : nullptr);
}

void NavMeshObstacle::FitToRendererBounds(const AABB* localRendererBounds)
{
    if (m_Shape != kShapeBox && m_Shape != kShapeCapsule)
    {
        LogReport(kLogModeError, GetInstanceID(), "Unknown NavMeshObstacle shape");
        return;
    }
    // Bounds without any size count as none, so an empty renderer gives the default shape instead
    // of a zero one.
    const bool hasBounds = localRendererBounds != nullptr && GetGameObjectPtr() != nullptr &&
                           (localRendererBounds->m_Extent.x > 0.0f ||
                            localRendererBounds->m_Extent.y > 0.0f || localRendererBounds->m_Extent.z > 0.0f);
    if (!hasBounds)
    {
        m_Center = Vector3f(0, 0, 0);
        m_Extents = m_Shape == kShapeCapsule ? Vector3f(0.5f, 1.0f, 0.5f) : Vector3f(0.5f, 0.5f, 0.5f);
    }
    else
    {
        const Vector3f& c = localRendererBounds->m_Center;
        const Vector3f& e = localRendererBounds->m_Extent;
        m_Center = Vector3f(Snap(c.x), Snap(c.y), Snap(c.z));
        if (m_Shape == kShapeBox)
            m_Extents = Vector3f(Snap(e.x), Snap(e.y), Snap(e.z));
        else
        {
            const float r = std::max(Snap(e.x), Snap(e.z));
            m_Extents = Vector3f(r, Snap(Snap(e.y)), r);
        }
    }
    m_ChangeFlags |= kChangedParameters;
}

// The early return keeps a repeated call from raising the flag and causing a needless new shape
// version.
void NavMeshObstacle::SetCarving(bool carve)
{
    if (m_Carve == carve)
        return;
    m_Carve = carve;
    m_ChangeFlags |= kChangedParameters;
}

void NavMeshObstacle::SetShape(int32_t shape)
{
    m_Shape = shape;
    CheckConsistency();
    m_ChangeFlags |= kChangedParameters;
}

void NavMeshObstacle::SetCenter(const Vector3f& center)
{
    m_Center = center;
    m_ChangeFlags |= kChangedParameters;
}

void NavMeshObstacle::SetExtents(const Vector3f& extents)
{
    m_Extents = extents;
    CheckConsistency();
    m_ChangeFlags |= kChangedParameters;
}

void NavMeshObstacle::RegisterWithManager()
{
    if (!HasNavMeshManager())
        return;
    Transform* transform = TransformOf(*this);
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (transform != nullptr && dispatch != nullptr && GetTransformSystem() >= 0)
    {
        const TransformRef access = transform->GetTransformAccess();
        dispatch->SetSystemInterested(*access.hierarchy, access.index, GetTransformSystem(), true);
    }
    m_ManagerIndex = GetNavMeshManager().RegisterObstacle(*this);
    // The transform may have moved while the obstacle was not registered, so the next update takes
    // a fresh snapshot and a new shape version.
    m_ChangeFlags |= kChangedParameters;
}

void NavMeshObstacle::UnregisterFromManager()
{
    Transform* transform = TransformOf(*this);
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (transform != nullptr && transform->GetHierarchy() != nullptr && dispatch != nullptr &&
        s_ObstacleSystem >= 0)
    {
        const TransformRef access = transform->GetTransformAccess();
        dispatch->SetSystemInterested(*access.hierarchy, access.index, s_ObstacleSystem, false);
    }
    if (m_ManagerIndex >= 0 && HasNavMeshManager())
        GetNavMeshManager().UnregisterObstacle(m_ManagerIndex);
    m_ManagerIndex = -1;
}

// A capsule takes its radius from m_Extents.x alone, times the larger horizontal scale. With
// extents (0.5, 1, 0.5) and scale (2, 1, -3) a capsule gives (1.5, 1, 1.5) and a box (1, 1, 1.5).
Vector3f NavMeshObstacle::ComputeWorldExtents() const
{
    Vector3f scale(1, 1, 1);
    if (Transform* transform = TransformOf(*this))
        scale = Abs(transform->GetWorldScaleLossy());
    if (m_Shape != kShapeCapsule)
        return Vector3f(scale.x * m_Extents.x, scale.y * m_Extents.y, scale.z * m_Extents.z);
    const float r = std::max(scale.x, scale.z) * m_Extents.x;
    return Vector3f(r, scale.y * m_Extents.y, r);
}

void NavMeshObstacle::ComputeWorldCenterAndAxes(Vector3f& center, Vector3f& axisX, Vector3f& axisY,
                                                Vector3f& axisZ) const
{
    Transform* transform = TransformOf(*this);
    if (transform == nullptr)
    {
        center = m_Center;
        axisX = Vector3f(1, 0, 0), axisY = Vector3f(0, 1, 0), axisZ = Vector3f(0, 0, 1);
        return;
    }
    center = transform->TransformPoint(m_Center);
    Matrix3x3f rotation;
    QuaternionToMatrix3x3(transform->GetRotation(), rotation);
    axisX = rotation.MultiplyVector3(Vector3f(1, 0, 0));
    axisY = rotation.MultiplyVector3(Vector3f(0, 1, 0));
    axisZ = rotation.MultiplyVector3(Vector3f(0, 0, 1));
}

void NavMeshObstacle::ComputeCarveShape(CarveShape& shape) const
{
    shape.shape = m_Shape;
    ComputeWorldCenterAndAxes(shape.center, shape.axisX, shape.axisY, shape.axisZ);
    const Vector3f e = ComputeWorldExtents();
    shape.extents = e;
    const Vector3f x = Abs(shape.axisX), y = Abs(shape.axisY), z = Abs(shape.axisZ);
    Vector3f half;
    // For a box, each world axis gets the sum of the half sizes weighted by the absolute axis
    // components. Extents (2, 1, 1) turned 45 degrees about y give 0.707 * 2 + 0.707 * 1 = 2.12
    // along x and z, and 1 along y.
    if (m_Shape != kShapeCapsule)
        half = x * e.x + y * e.y + z * e.z;
    else
    {
        const float r = std::max(e.x, e.z);
        // Half the length of the capsule's inner segment, the part between the round ends. A
        // radius of 0.5 and a half height of 1 leave 0.5; upright, the half size of the bounds is
        // then (0.5, 1, 0.5). A capsule lower than its width becomes a sphere instead of getting a
        // negative length.
        const float l = std::max(e.y - r, 0.0f);
        half = Vector3f(r, r, r) + y * l;
    }
    shape.boundsMin = shape.center - half;
    shape.boundsMax = shape.center + half;
}

// Makes the present placement the reference for HasMovedBeyond. Without a transform the old
// placement stays, but the extents are still measured and the flags cleared.
void NavMeshObstacle::SnapshotTransform()
{
    if (Transform* transform = TransformOf(*this))
    {
        m_LastPosition = transform->GetPosition();
        m_LastRotation = transform->GetRotation();
        m_LastScale = transform->GetWorldScaleLossy();
    }
    m_LastExtentLengthSq = SqrMagnitude(ComputeWorldExtents());
    m_ChangeFlags = 0;
}

// Measures against the last snapshot, not the last frame, so slow drift adds up: at 0.03 per
// update and a threshold of 0.1 the fourth update passes with 0.12. Distances are compared squared
// to avoid roots, and a changed parameter counts as a move whatever the threshold.
bool NavMeshObstacle::HasMovedBeyond(float threshold) const
{
    if (m_ChangeFlags == 0)
        return false;
    if ((m_ChangeFlags & kChangedParameters) != 0)
        return true;
    Transform* transform = TransformOf(*this);
    if (transform == nullptr)
        return false;
    const float limitSq = threshold * threshold;
    if ((m_ChangeFlags & kChangedPosition) != 0 &&
        SqrMagnitude(transform->GetPosition() - m_LastPosition) > limitSq)
        return true;
    if ((m_ChangeFlags & kChangedRotation) != 0)
    {
        // A quaternion and its negative are the same rotation, hence the absolute value; the cap
        // at 1 keeps a rounding excess from making acos return NaN.
        const float dot = std::min(std::fabs(Dot(m_LastRotation, transform->GetRotation())), 1.0f);
        const float angle = 2.0f * std::acos(dot);
        if (angle * angle * (m_LastExtentLengthSq * SqrMagnitude(m_LastScale)) > limitSq)
            return true;
    }
    if ((m_ChangeFlags & kChangedScale) != 0 &&
        m_LastExtentLengthSq * SqrMagnitude(m_LastScale - transform->GetWorldScaleLossy()) > limitSq)
        return true;
    return false;
}

void NavMeshObstacle::UpdateMovementState(float deltaTime)
{
    // Handled first and on its own: the snapshot clears the flags, so a changed setting raises the
    // version once and does not make the obstacle count as moving below.
    if ((m_ChangeFlags & kChangedParameters) != 0)
    {
        ++m_ShapeVersion;
        SnapshotTransform();
    }
    const float threshold = std::max(m_MoveThreshold, 1e-5f);
    // Carving goes on during movement: a move past the threshold gives a new version at once, and
    // the moving state stays off.
    if (!m_CarveOnlyStationary)
    {
        if (HasMovedBeyond(threshold))
        {
            ++m_ShapeVersion;
            SnapshotTransform();
        }
        m_Moving = 0;
        m_StationaryTimer = 0.0f;
        return;
    }
    // While moving, the threshold drops to a tenth, 0.01 for the default 0.1, so that slow
    // creeping still counts as movement. Moves only restart the timer here; the version waits
    // until the obstacle has come to rest.
    if (m_Moving == 1)
    {
        if (HasMovedBeyond(std::max(m_MoveThreshold * 0.1f, 1e-5f)))
        {
            m_StationaryTimer = 0.0f;
            SnapshotTransform();
        }
        else
        {
            m_StationaryTimer += deltaTime;
            // The time at rest must exceed the limit: with 0.5 and updates of 0.2 the timer reads
            // 0.2, 0.4, 0.6, and the third update ends the movement. The new version marks the
            // shape at its resting place.
            if (m_StationaryTimer > m_TimeToStationary)
            {
                m_Moving = 0;
                ++m_ShapeVersion;
            }
        }
        return;
    }
    // Setting off raises the version once, so that users of the shape learn that the obstacle has
    // left its place; unless a parameter changes, the next version comes when it has settled.
    if (HasMovedBeyond(threshold))
    {
        m_Moving = 1;
        m_StationaryTimer = 0.0f;
        ++m_ShapeVersion;
        SnapshotTransform();
    }
}
