/*
 * Turns the local size fields of box, sphere and capsule colliders into kit geometry under the
 * transform's scale. In each kind CreateShape builds new geometry and ApplyScale rewrites that of
 * the living shape, both through the same compute function, so the two agree. Size setters store
 * and call ApplyScale; centre setters store and call HandleTransformChanged, which places the
 * static actor again. With no shape, these setters only store. The fields stay unscaled and
 * unclamped: lower limits are applied only to the values given to the kit.
 */
#include "Runtime/Physics/Colliders/PrimitiveColliders.h"

#include "Platform/PhysicsKit/PxGeometry.h"
#include "Platform/PhysicsKit/PxShape.h"
#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/Physics/Colliders/ColliderTransfer.h"
#include "Runtime/Physics/Manager/PhysicsManager.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

PLIMO_REGISTER_CLASS(BoxCollider, 65, .flags1 = 1);
PLIMO_REGISTER_CLASS(SphereCollider, 135, .flags1 = 1);
PLIMO_REGISTER_CLASS(CapsuleCollider, 136, .flags1 = 1);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(BoxCollider)
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(SphereCollider)
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(CapsuleCollider)

template <class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // Older data kept the half size.
    if (transfer.IsTypeTreeReading() && !transfer.IsCurrentVersion())
    {
        // Extents of (0.5, 1, 2) become a size of (1, 2, 4). The local starts from the current
        // size, so if the transfer leaves it untouched the size comes out as it was.
        Vector3f extents = m_Size * 0.5f;
        transfer.Transfer(extents, "m_Extents");
        m_Size = extents * 2.0f;
    }
    else
        transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Center, "m_Center");
}

template <class TransferFunction>
void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Center, "m_Center");
}

template <class TransferFunction>
void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Height, "m_Height");
    // Stored unchecked; Axis and DirectionRotation deal with a value outside 0..2 where it is
    // used.
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center");
}

const char* const BoxCollider::kNegativeScaleWarning =
    "BoxColliders does not support negative scale or size.\nThe effective box size has been forced positive "
    "and is "
    "likely to give unexpected collision geometry.\nIf you absolutely need to use negative scaling you can "
    "use the "
    "convex MeshCollider.";

const char* const BoxCollider::kStaticBatchWarning =
    "BoxColliders created at Runtime does not work well with Statically Combined meshes.\nStatically "
    "Combined "
    "meshes cannot be expected to have the same size as the original Mesh.\nPlease either add the "
    "BoxColliders "
    "in the Editor or avoid setting the GameObject to Static.";

namespace
{
// The renderer's bounds in the game object's local space; false without a game object or bounds.
bool RendererBounds(const Collider& collider, AABB& bounds)
{
    GameObject* gameObject = collider.GetGameObjectPtr();
    if (gameObject == nullptr)
        return false;
    // A renderer added or moved since the frame's bounds update would answer with its old matrix.
    if (Renderer* renderer = gameObject->QueryComponent<Renderer>())
        renderer->GetUpdatedWorldMatrix();
    return CalculateLocalRendererBounds(*gameObject, bounds);
}

// The change mask of a centre change: position and rotation, no scale.
constexpr uint32_t kCenterChanged = 0x80000003u;
// Carries no scale bit, so the actor is placed again but the geometry stays as it is. Code that
// changes the capsule's axis therefore has to call ApplyScale as well.
constexpr uint32_t kDirectionChanged = 0x80000000u;

// Without a transform, this helper and the next two treat the collider as unscaled, at its local
// position and unrotated.
Vector3f LossyScale(const Transform* transform)
{
    return transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1, 1, 1);
}

Vector3f WorldPoint(const Transform* transform, const Vector3f& local)
{
    return transform != nullptr ? transform->TransformPoint(local) : local;
}

Quaternionf WorldRotation(const Transform* transform)
{
    return transform != nullptr ? transform->GetRotation() : Quaternionf::Identity();
}

// Directions outside 0..2 count as X.
int32_t Axis(int32_t direction)
{
    // Keeps the index into the scale vector in range. DirectionRotation leaves the same odd values
    // along X, so the size and the turn of a capsule agree.
    return direction >= 0 && direction <= 2 ? direction : 0;
}
} // namespace

// ---- Box

BoxCollider::BoxCollider(MemLabelIdentifier label, ObjectCreationMode mode)
    : Collider(label, mode), m_Size(1, 1, 1), m_Center(0, 0, 0)
{
}

BoxCollider::~BoxCollider()
{
    // The queued warnings were given this collider's address, so they are withdrawn before it is
    // gone.
    UnlinkDiagnostics();
    if (m_Shape != nullptr)
        Collider::ReleaseShape();
}

void BoxCollider::ResetToDefaults()
{
    m_Size = Vector3f(1, 1, 1);
    m_Center = Vector3f(0, 0, 0);
}

void BoxCollider::UnlinkDiagnostics()
{
    if (PhysicsManager* manager = FindPhysicsManager())
    {
        manager->RemoveDeferredMessage(kNegativeScaleWarning, this);
        manager->RemoveDeferredMessage(kStaticBatchWarning, this);
    }
}

void BoxCollider::FitToRendererBounds()
{
    AABB bounds;
    if (!RendererBounds(*this, bounds))
    {
        SetSize(Vector3f(1, 1, 1));
        SetCenter(Vector3f(0, 0, 0));
        return;
    }
    // The extent is half the box: a renderer 2 units wide has an extent of 1 and gives a size of
    // 2.
    SetSize(bounds.m_Extent * 2.0f);
    SetCenter(bounds.m_Center);
    PhysicsManager* manager = FindPhysicsManager();
    if (manager == nullptr)
        return;
    // Has to follow SetSize: with a shape present, that call reaches ComputeHalfExtents, which
    // withdraws both warnings, so one queued earlier would be lost.
    manager->RemoveDeferredMessage(kStaticBatchWarning, this);
    const Renderer* renderer = GetGameObject().QueryComponent<Renderer>();
    if (renderer != nullptr && m_Shape != nullptr && renderer->IsStaticallyBatched())
        manager->AddDeferredMessage(kStaticBatchWarning, this, true);
}

void BoxCollider::OnWillDestroy()
{
    UnlinkDiagnostics();
    Collider::OnWillDestroy();
}

void BoxCollider::ReleaseShape()
{
    UnlinkDiagnostics();
    Collider::ReleaseShape();
}

void BoxCollider::PostLoad(PostLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        // Loading writes the fields without going through the setters. Passing each field to its
        // own setter brings an existing shape in line with the loaded values.
        SetSize(m_Size);
        SetCenter(m_Center);
    }
    Collider::PostLoad(mode);
}

Vector3f BoxCollider::ComputeHalfExtents()
{
    const Vector3f scale = LossyScale(GetTransformPtr());
    Vector3f half;
    bool negative = false;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Half size in world units, per axis. Size (1, 2, 3) under scale (2, -1, 1) gives 1, -1
        // and 1.5; the second is flipped to 1 and noted as negative. A negative size under a
        // negative scale multiplies to a positive value and raises no warning.
        float h = m_Size[axis] * scale[axis] * 0.5f;
        if (h < 0.0f)
        {
            negative = true;
            h = -h;
        }
        // A size or scale of zero still yields a tiny positive extent, so the box never reaches
        // the kit with a zero side.
        half[axis] = std::max(h, FLT_EPSILON);
    }
    // Earlier warnings go first, so one about a negative scale disappears once the scale is
    // positive again and repeated calls start from none.
    UnlinkDiagnostics();
    if (negative && m_Shape != nullptr)
        if (PhysicsManager* manager = FindPhysicsManager())
            manager->AddDeferredMessage(kNegativeScaleWarning, this, true);
    return half;
}

Vector3f BoxCollider::GetWorldCenter() const
{
    // The centre passes through the whole transform: a centre of (1, 0, 0) under a scale of 2 lies
    // 2 units from the object, turned with it.
    return WorldPoint(GetTransformPtr(), m_Center);
}

void BoxCollider::GetShapeWorldPose(Vector3f& position, Quaternionf& rotation) const
{
    position = GetWorldCenter();
    rotation = WorldRotation(GetTransformPtr());
}

void BoxCollider::CreateShape()
{
    if (m_Shape != nullptr)
        ReleaseShape();
    physx::PxBoxGeometry box;
    const Vector3f half = ComputeHalfExtents();
    box.halfExtents = physx::PxVec3(half.x, half.y, half.z);
    CreateActorAndShape(physx::PxGeometryHolder::of(box));
    // The extents are computed before the shape exists: look again for a negative scale.
    if (m_Shape != nullptr)
        ApplyScale();
}

void BoxCollider::ApplyScale()
{
    if (m_Shape == nullptr || m_Shape->getGeometryType() != physx::PxGeometryType::eBOX)
        return;
    physx::PxGeometryHolder geometry = m_Shape->getGeometry();
    const Vector3f half = ComputeHalfExtents();
    geometry.box.halfExtents = physx::PxVec3(half.x, half.y, half.z);
    m_Shape->setGeometry(geometry);
}

void BoxCollider::UpdateStaticActorPose()
{
    SetStaticActorPose(GetWorldCenter(), WorldRotation(GetTransformPtr()));
}

void BoxCollider::SetSize(const Vector3f& size)
{
    m_Size = size;
    // The size has no effect on the actor's pose, so rewriting the geometry is enough.
    ApplyScale();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape != nullptr)
        HandleTransformChanged(kCenterChanged);
}

// ---- Sphere

SphereCollider::SphereCollider(MemLabelIdentifier label, ObjectCreationMode mode)
    : Collider(label, mode), m_Radius(0.5f), m_Center(0, 0, 0)
{
}

SphereCollider::~SphereCollider() = default;

void SphereCollider::ResetToDefaults()
{
    m_Radius = 0.5f;
    m_Center = Vector3f(0, 0, 0);
}

void SphereCollider::FitToRendererBounds()
{
    AABB bounds;
    if (!RendererBounds(*this, bounds))
    {
        SetRadius(0.5f);
        SetCenter(Vector3f(0, 0, 0));
        return;
    }
    const Vector3f& e = bounds.m_Extent;
    // The largest half size becomes the radius, so extents of (1, 2, 0.5) give 2. The sphere
    // reaches the farthest faces of the bounds, though their corners can stick out.
    SetRadius(std::max(e.x, std::max(e.y, e.z)));
    SetCenter(bounds.m_Center);
}

void SphereCollider::PostLoad(PostLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        // The loaded radius and centre are applied separately because the first changes the
        // geometry and the second the actor's pose.
        SetRadius(m_Radius);
        SetCenter(m_Center);
    }
    Collider::PostLoad(mode);
}

float SphereCollider::ComputeScaledRadius() const
{
    const Vector3f s = LossyScale(GetTransformPtr());
    // A sphere cannot stretch, so the axis with the largest absolute scale counts for all three:
    // radius 0.5 under scale (1, -3, 2) gives 1.5.
    const float r = m_Radius * std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z)));
    // A negative radius counts by its absolute value, and a zero radius or scale ends at 1e-5 in
    // place of a sphere of no size.
    return std::max(std::fabs(r), 1e-5f);
}

void SphereCollider::GetShapeWorldPose(Vector3f& position, Quaternionf& rotation) const
{
    position = WorldPoint(GetTransformPtr(), m_Center);
    rotation = WorldRotation(GetTransformPtr());
}

AABB SphereCollider::GetWorldBounds() const
{
    if (m_Shape == nullptr)
        return Collider::GetWorldBounds();
    // Rotation does not change a sphere's extent, so centre and radius give a tight box directly.
    // It follows the current transform and fields, with the same radius the shape is given.
    const float r = ComputeScaledRadius();
    return AABB(WorldPoint(GetTransformPtr(), m_Center), Vector3f(r, r, r));
}

void SphereCollider::CreateShape()
{
    if (m_Shape != nullptr)
        ReleaseShape();
    physx::PxSphereGeometry sphere;
    sphere.radius = ComputeScaledRadius();
    CreateActorAndShape(physx::PxGeometryHolder::of(sphere));
}

void SphereCollider::ApplyScale()
{
    if (m_Shape == nullptr || m_Shape->getGeometryType() != physx::PxGeometryType::eSPHERE)
        return;
    physx::PxGeometryHolder geometry = m_Shape->getGeometry();
    geometry.sphere.radius = ComputeScaledRadius();
    m_Shape->setGeometry(geometry);
}

void SphereCollider::UpdateStaticActorPose()
{
    // The same position and rotation that GetShapeWorldPose reports, so closest-point queries and
    // the actor agree.
    SetStaticActorPose(WorldPoint(GetTransformPtr(), m_Center), WorldRotation(GetTransformPtr()));
}

void SphereCollider::SetRadius(float radius)
{
    m_Radius = radius;
    ApplyScale();
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape != nullptr)
        HandleTransformChanged(kCenterChanged);
}

// ---- Capsule

CapsuleCollider::CapsuleCollider(MemLabelIdentifier label, ObjectCreationMode mode)
    : Collider(label, mode), m_Radius(0.5f), m_Height(1.0f), m_Direction(1), m_Center(0, 0, 0)
{
}

CapsuleCollider::~CapsuleCollider() = default;

void CapsuleCollider::ResetToDefaults()
{
    m_Radius = 0.5f;
    m_Height = 1.0f;
    m_Direction = 1;
    m_Center = Vector3f(0, 0, 0);
}

void CapsuleCollider::FitToRendererBounds()
{
    AABB bounds;
    if (RendererBounds(*this, bounds))
    {
        // Fits an upright capsule: the height is the full Y size and the radius the larger of the
        // X and Z half sizes. Extents of (1, 2, 0.5) give radius 1 and height 4.
        SetRadius(std::max(bounds.m_Extent.x, bounds.m_Extent.z));
        SetHeight(bounds.m_Extent.y * 2.0f);
        SetCenter(bounds.m_Center);
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(1.0f);
        SetCenter(Vector3f(0, 0, 0));
    }
    if (m_Direction != 1)
        m_Direction = 1;
    // The setters above still computed with the previous axis. Now that it is Y, the radius and
    // height are worked out again and the actor is then turned to match.
    ApplyScale();
    HandleTransformChanged(kDirectionChanged);
}

void CapsuleCollider::PostLoad(PostLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        // m_Direction is already loaded at this point, so these setters size the capsule along the
        // new axis, and the last call turns the actor to it.
        SetRadius(m_Radius);
        SetHeight(m_Height);
        SetCenter(m_Center);
        HandleTransformChanged(kDirectionChanged);
    }
    Collider::PostLoad(mode);
}

void CapsuleCollider::ComputeScaledRadiusAndHeight(float& radius, float& halfHeight) const
{
    const Vector3f s = LossyScale(GetTransformPtr());
    const int32_t d = Axis(m_Direction);
    // The radius follows the larger scale of the two axes across the capsule. For direction 1
    // these are Z and X: radius 0.5 under scale (1, 3, 2) gives 0.5 * 2 = 1.
    const float scaledRadius = m_Radius * std::max(std::fabs(s[(d + 1) % 3]), std::fabs(s[(d + 2) % 3]));
    // m_Height spans both round caps, while the kit takes half of the straight part between them.
    // Continuing with height 2: 2 * 3 = 6, less 2 * 1 for the caps, leaves 4, so halfHeight is 2.
    // The default radius 0.5 and height 1 leave 0, which is raised to 1e-5 and gives nearly a
    // sphere.
    float straight = std::max(std::fabs(m_Height * s[d]), 1e-5f) - 2.0f * scaledRadius;
    if (straight < 1e-5f)
        straight = 1e-5f;
    radius = std::max(scaledRadius, 1e-5f);
    halfHeight = straight * 0.5f;
}

// The kit's capsule lies along its X axis. Direction 1 turns it a quarter about Z onto the Y axis,
// direction 2 a quarter about Y onto the Z axis. Which way it turns does not matter, as both ends
// of a capsule are alike.
Quaternionf CapsuleCollider::DirectionRotation(int32_t direction)
{
    const float half = 0.70710677f;
    if (direction == 1)
        return Quaternionf(0, 0, -half, half);
    if (direction == 2)
        return Quaternionf(0, half, 0, half);
    return Quaternionf::Identity();
}

Vector3f CapsuleCollider::GetWorldCenter() const
{
    return WorldPoint(GetTransformPtr(), m_Center);
}

void CapsuleCollider::GetShapeWorldPose(Vector3f& position, Quaternionf& rotation) const
{
    position = GetWorldCenter();
    // The right-hand factor applies first: the capsule is laid along its local axis and then
    // turned with the object. Swapped, the quarter turn would be about a world axis.
    rotation = WorldRotation(GetTransformPtr()) * DirectionRotation(m_Direction);
}

void CapsuleCollider::CreateShape()
{
    if (m_Shape != nullptr)
        ReleaseShape();
    physx::PxCapsuleGeometry capsule;
    ComputeScaledRadiusAndHeight(capsule.radius, capsule.halfHeight);
    CreateActorAndShape(physx::PxGeometryHolder::of(capsule));
}

void CapsuleCollider::ApplyScale()
{
    if (m_Shape == nullptr || m_Shape->getGeometryType() != physx::PxGeometryType::eCAPSULE)
        return;
    physx::PxGeometryHolder geometry = m_Shape->getGeometry();
    ComputeScaledRadiusAndHeight(geometry.capsule.radius, geometry.capsule.halfHeight);
    m_Shape->setGeometry(geometry);
}

void CapsuleCollider::UpdateStaticActorPose()
{
    Vector3f position;
    Quaternionf rotation;
    // Includes the axis turn. With the transform's rotation alone the capsule would lie along the
    // object's X axis whatever its direction.
    GetShapeWorldPose(position, rotation);
    SetStaticActorPose(position, rotation);
}

void CapsuleCollider::SetRadius(float radius)
{
    m_Radius = radius;
    // Since the height is the total, a larger radius at the same height also shortens the straight
    // part.
    ApplyScale();
}

void CapsuleCollider::SetHeight(float height)
{
    m_Height = height;
    // A height below twice the radius does not shrink the caps: radius 0.5 with height 0.2 at unit
    // scale still collides as a capsule about 1 unit long.
    ApplyScale();
}

void CapsuleCollider::SetDirection(int32_t direction)
{
    m_Direction = direction;
    // The radius and straight part follow the new axis under a non-uniform scale.
    ApplyScale();
    HandleTransformChanged(kDirectionChanged);
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape != nullptr)
        HandleTransformChanged(kCenterChanged);
}
