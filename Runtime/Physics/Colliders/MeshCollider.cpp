/*
 * Builds and maintains the physics shape of a mesh, from the mesh's shared collision mesh or from
 * one cooked for this collider alone. Setters store a value and, on an active and enabled
 * collider, go on to CreateShape, some only if the value differs from the last build. CreateShape
 * drops the old shape, gets a kit mesh from AcquireKitMesh and hands it to CreateMeshShape; a
 * scale change goes through ApplyScale, which swaps the geometry of the living shape.
 * m_UsesSharedMesh decides ownership: a cooked mesh carries a reference this collider must
 * release, a shared one does not.
 */
#include "Runtime/Physics/Colliders/MeshCollider.h"

#include "Platform/PhysicsKit/PxCollisionMesh.h"
#include "Platform/PhysicsKit/PxShape.h"
#include "Runtime/Cameras/Renderers/MeshFilter.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Physics/Colliders/ColliderTransfer.h"
#include "Runtime/Physics/Manager/PhysicsManager.h"
#include "Runtime/Physics/MeshCollision/MeshCooking.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

#include <cmath>

PLIMO_REGISTER_CLASS(MeshCollider, 64, .flags1 = 1, .initializer = &MeshCollider::InitializeClass);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(MeshCollider)

template <class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Convex, "m_Convex");
    transfer.Transfer(m_InflateMesh, "m_InflateMesh");
    // Pads after the two bools so that the float skin width starts aligned.
    transfer.Align();
    transfer.Transfer(m_SkinWidth, "m_SkinWidth");
    transfer.Transfer(m_Mesh, "m_Mesh");
}

namespace
{
const char kConcaveTrigger[] = "Triggers on concave MeshColliders are not supported";
const char kNonConvexTrigger[] = "Non-convex MeshCollider cannot be used as a trigger in Plimo 5.\nIf you want to use "
                                 "this mesh as a trigger you have to make the MeshCollider convex.";
// Limits of the skin width: zero and negative widths become the lower one, an infinite width the
// upper one.
const float kMinSkinWidth = 1e-20f;
const float kMaxSkinWidth = 3.4028233e38f;

void OnMeshModified(Object* receiver, int, MessageData&)
{
    static_cast<MeshCollider*>(receiver)->MarkMeshModified();
}

void OnMeshDeleted(Object* receiver, int, MessageData&)
{
    static_cast<MeshCollider*>(receiver)->OnMeshDeleted();
}

// Triangles count a third of their indices, strips two less than theirs, quads two per four.
uint32_t PrimitiveCount(const Mesh& mesh)
{
    uint32_t count = 0;
    for (int i = 0; i < mesh.GetSubMeshCount(); ++i)
        count += Mesh::CountPrimitives(mesh.GetSubMesh(i).topology, mesh.GetSubMesh(i).indexCount);
    return count;
}

// Takes an untyped pointer because convex and triangle meshes both pass through here. Null means
// nothing is owned and is accepted.
void ReleaseKitMesh(void* kitMesh)
{
    if (kitMesh != nullptr)
        static_cast<physx::kit::RefCounted*>(kitMesh)->release();
}

// Widens the scale matrix for CookMesh. Only the 3x3 part is copied and the rest stays identity,
// so no translation is handed to the cook.
Matrix4x4f ToMatrix4(const Matrix3x3f& m)
{
    Matrix4x4f out;
    out.SetIdentity();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            out.Get(row, column) = m.Get(row, column);
    return out;
}
} // namespace

// m_MeshModified starts true so that the first SetSharedMesh is not skipped, even for instance ID
// 0, which equals the initial m_MeshAtLastCreation.
MeshCollider::MeshCollider(MemLabelIdentifier label, ObjectCreationMode mode)
    : Collider(label, mode), m_Convex(false), m_UsesSharedMesh(false), m_MeshAtLastCreation(0), m_MeshLink(this),
      m_MeshModified(true), m_InflateMesh(false), m_InflateAtLastCreation(false), m_SkinWidth(0.01f),
      m_SkinWidthAtLastCook(0.0f)
{
}

MeshCollider::~MeshCollider()
{
    UnlinkDiagnostic();
    if (m_Shape != nullptr)
    {
        // Must be read before the shape goes, since GetOwnedKitMesh finds the mesh through
        // m_Shape. The reference is dropped after the shape that uses it; ReleaseShape keeps the
        // same order.
        void* owned = GetOwnedKitMesh();
        Collider::ReleaseShape();
        ReleaseKitMesh(owned);
    }
}

void MeshCollider::InitializeClass()
{
    MessageDispatchTable& table = GetMessageHandler();
    table.RegisterClassCallback(GetClassTypeRecord(), kOnDidModifyMesh, &OnMeshModified);
    // The global qualifier picks the callback above; inside this class the bare name would find
    // the member function OnMeshDeleted.
    table.RegisterClassCallback(GetClassTypeRecord(), kOnDidModifyMeshDelete, &::OnMeshDeleted,
                                Mesh::GetClassTypeRecord());
}

void MeshCollider::OnWillDestroy()
{
    SingleObjectLink::Detach(m_MeshLink);
    UnlinkDiagnostic();
    Collider::OnWillDestroy();
}

void MeshCollider::PostLoad(PostLoadMode mode)
{
    // Loading writes m_Convex directly, so the shape may still be of the other kind. This relies
    // on SetConvex rebuilding even when the value it is given is already stored.
    if (m_Shape != nullptr && m_Convex != (m_Shape->getGeometryType() == physx::PxGeometryType::eCONVEXMESH))
        SetConvex(m_Convex);
    if (m_Shape != nullptr)
    {
        // Both setters compare with the last build, not with the stored fields, so unchanged data
        // causes no rebuild here.
        SetSharedMesh(m_Mesh.GetInstanceID());
        SetSkinWidth(m_SkinWidth);
    }
    Collider::PostLoad(mode);
}

void MeshCollider::CheckConsistency()
{
    Collider::CheckConsistency();
    // Clamps as SetSkinWidth does but only stores the result; PostLoad hands it on to an existing
    // shape.
    m_SkinWidth = m_SkinWidth > kMinSkinWidth ? std::fmin(m_SkinWidth, kMaxSkinWidth) : kMinSkinWidth;
}

void MeshCollider::ResetToDefaults()
{
    GameObject* gameObject = GetGameObjectPtr();
    bool taken = false;
    if (gameObject != nullptr && m_Mesh.GetInstanceID() == 0)
        if (const MeshFilter* filter = gameObject->QueryComponent<MeshFilter>())
        {
            m_Mesh.SetInstanceID(filter->GetSharedMesh());
            taken = m_Mesh.GetInstanceID() != 0;
        }
    if (taken && gameObject->IsActiveInHierarchy())
        CreateShape();
    m_Convex = false;
    m_InflateMesh = false;
    m_SkinWidth = 0.01f;
    // Set after CreateShape, which clears the flag on success: the next SetSharedMesh then
    // rebuilds even for the same mesh.
    m_MeshModified = true;
}

bool MeshCollider::ActiveAndEnabled() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy() && GetEnabled();
}

// Withdraws the queued concave-trigger message, which was queued with this collider's address,
// before the collider goes away or a new attempt at a shape decides afresh.
void MeshCollider::UnlinkDiagnostic()
{
    if (PhysicsManager* manager = FindPhysicsManager())
        manager->RemoveDeferredMessage(kNonConvexTrigger, this);
}

void MeshCollider::SetIsTrigger(bool trigger)
{
    if (trigger && !GetConvex())
    {
        LogReport(kLogModeError, GetInstanceID(), "%s", kConcaveTrigger);
        return;
    }
    Collider::SetIsTrigger(trigger);
}

void MeshCollider::SetSharedMesh(int32_t meshInstanceID)
{
    // The comparison is with the ID of the last build and not with m_Mesh, which loading may
    // already have overwritten with the new ID.
    if (meshInstanceID == m_MeshAtLastCreation && !m_MeshModified)
        return;
    m_Mesh.SetInstanceID(meshInstanceID);
    if (ActiveAndEnabled())
        CreateShape();
}

void MeshCollider::SetConvex(bool convex)
{
    // Counterpart of the check in SetIsTrigger, which makes the order of calls matter: clear the
    // trigger flag before clearing convex, and set convex before setting the trigger flag.
    if (!convex && GetIsTrigger())
    {
        LogReport(kLogModeError, GetInstanceID(), "%s", kConcaveTrigger);
        return;
    }
    m_Convex = convex;
    if (ActiveAndEnabled())
        CreateShape();
}

void MeshCollider::SetInflateMesh(bool inflate)
{
    m_InflateMesh = inflate;
    // A concave collider just stores the flag. For a convex one the comparison with the last build
    // keeps a repeated value from cooking again.
    if (m_Convex && inflate != m_InflateAtLastCreation && ActiveAndEnabled())
        CreateShape();
}

void MeshCollider::SetSkinWidth(float width)
{
    // A NaN width takes the smallest.
    m_SkinWidth = width > kMinSkinWidth ? std::fmin(width, kMaxSkinWidth) : kMinSkinWidth;
    if (m_Convex && m_InflateMesh && m_SkinWidth != m_SkinWidthAtLastCook && ActiveAndEnabled())
        CreateShape();
}

bool MeshCollider::NeedsBakedScale()
{
    Transform* transform = GetTransformPtr();
    // A transform without this type bit skips the matrix test and counts as a plain scale.
    if (transform == nullptr || (transform->GetTransformType() & kCookNonUniformScale) == 0)
        return false;
    const Matrix3x3f m = transform->GetWorldScaleMatrix();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            // Off-diagonal terms are skew, tolerated up to 0.01, and a negative diagonal term is a
            // mirrored axis. A diagonal of (2, 1, 3) alone gives false; (-1, 1, 1), or an
            // off-diagonal 0.02, gives true.
            const float value = m.Get(row, column);
            if (row != column ? std::fabs(value) > 0.01f : value < 0.0f)
                return true;
        }
    return false;
}

void* MeshCollider::GetOwnedKitMesh() const
{
    // A shared mesh is not this collider's to release, so callers get null and drop nothing.
    if (m_Shape == nullptr || m_UsesSharedMesh)
        return nullptr;
    const physx::PxGeometryHolder& geometry = m_Shape->getGeometry();
    if (geometry.type == physx::PxGeometryType::eCONVEXMESH)
        return geometry.convexMesh.convexMesh;
    if (geometry.type == physx::PxGeometryType::eTRIANGLEMESH)
        return geometry.triangleMesh.triangleMesh;
    return nullptr;
}

void* MeshCollider::AcquireKitMesh(Vector3f& scale, bool& usesShared)
{
    Mesh* mesh = m_Mesh;
    // Nothing to collide with: no mesh, no vertices, or no whole primitive, as with a triangle
    // submesh of two indices.
    if (mesh == nullptr || mesh->GetVertexCount() == 0 || PrimitiveCount(*mesh) == 0)
        return nullptr;
    // Recorded only when inflating, because SetSkinWidth consults it only then.
    if (m_InflateMesh)
        m_SkinWidthAtLastCook = m_SkinWidth;
    // Taken while m_Shape and m_UsesSharedMesh still describe the old geometry. Coming from
    // CreateShape it is null, as the old shape is already released; coming from ApplyScale it is
    // the cooked mesh about to be replaced, if there is one.
    void* owned = GetOwnedKitMesh();
    Transform* transform = GetTransformPtr();
    Matrix3x3f worldScale;
    worldScale.SetIdentity();
    if (transform != nullptr)
        worldScale = transform->GetWorldScaleMatrix();
    void* kitMesh;
    // Inflation and skewed or mirrored transforms cannot be expressed as a per-axis scale on the
    // shared mesh, so they need a cook of their own, as does a mesh that reports its collision
    // mesh stale.
    if (m_InflateMesh || NeedsBakedScale() || mesh->IsCollisionMeshStale())
    {
        if (!mesh->IsReadable())
        {
            LogReport(kLogModeError, GetInstanceID(),
                      "This MeshCollider requires the mesh to be marked as readable in order to be usable with the "
                      "given transform.");
            return nullptr;
        }
        const int flags = transform != nullptr ? int(transform->GetTransformType()) : 0;
        kitMesh = CookMesh(*mesh, m_Convex, m_InflateMesh, ToMatrix4(worldScale), flags, m_SkinWidth);
        // The cooked vertices already carry the world scale; passing it on as well would apply it
        // twice, turning a scale of 2 into 4.
        scale = Vector3f(1, 1, 1);
        usesShared = false;
    }
    else
    {
        scale = Vector3f(worldScale.Get(0, 0), worldScale.Get(1, 1), worldScale.Get(2, 2));
        kitMesh = m_Convex ? mesh->GetSharedConvexCollisionMesh() : mesh->GetSharedTriangleCollisionMesh();
        usesShared = true;
    }
    // The old cooked mesh is let go only once a replacement exists. On null, ApplyScale leaves the
    // shape alone, and it must still own its mesh.
    if (owned != nullptr && kitMesh != nullptr)
        ReleaseKitMesh(owned);
    return kitMesh;
}

void MeshCollider::CreateShape()
{
    if (m_Shape != nullptr)
        ReleaseShape();
    m_MeshAtLastCreation = m_Mesh.GetInstanceID();
    m_InflateAtLastCreation = m_InflateMesh;
    Vector3f scale;
    bool usesShared = false;
    void* kitMesh = AcquireKitMesh(scale, usesShared);
    if (kitMesh == nullptr)
        return;
    // Changed only now: AcquireKitMesh needed the value for the old shape, and releasing the new
    // shape will need this one.
    m_UsesSharedMesh = usesShared;
    if (Mesh* mesh = m_Mesh)
    {
        // The link sits in one user list at a time. ReleaseShape has detached it if there was a
        // shape, but an earlier build that ended without one, such as a concave trigger, left it
        // attached.
        SingleObjectLink::Detach(m_MeshLink);
        SingleObjectLink::Attach(mesh->GetUsers(), m_MeshLink);
    }
    // A mesh cooked for this collider that no shape takes would be held by nothing.
    if ((!CreateMeshShape(kitMesh, scale) || m_Shape == nullptr) && !usesShared)
        ReleaseKitMesh(kitMesh);
    m_MeshModified = false;
}

bool MeshCollider::CreateMeshShape(void* kitMesh, const Vector3f& scale)
{
    UnlinkDiagnostic();
    physx::PxMeshScale meshScale;
    meshScale.scale = physx::PxVec3(scale.x, scale.y, scale.z);
    if (m_Convex)
    {
        physx::PxConvexMeshGeometry geometry;
        geometry.scale = meshScale;
        geometry.convexMesh = static_cast<physx::PxConvexMesh*>(kitMesh);
        // True does not promise a shape: at the kit's shape limit the collider stays without one,
        // which is why CreateShape also tests m_Shape.
        CreateActorAndShape(physx::PxGeometryHolder::of(geometry));
        return true;
    }
    // The setters refuse a concave trigger, but loaded fields can still hold that combination. The
    // false result makes CreateShape release a mesh cooked for it.
    if (m_IsTrigger)
    {
        if (PhysicsManager* manager = FindPhysicsManager())
            manager->AddDeferredMessage(kNonConvexTrigger, this, false);
        return false;
    }
    physx::PxTriangleMeshGeometry geometry;
    geometry.scale = meshScale;
    geometry.meshFlags = 0;
    geometry.triangleMesh = static_cast<physx::PxTriangleMesh*>(kitMesh);
    CreateActorAndShape(physx::PxGeometryHolder::of(geometry));
    return true;
}

void MeshCollider::ApplyScale()
{
    if (m_Shape == nullptr)
        return;
    Vector3f scale;
    bool usesShared = false;
    void* kitMesh = AcquireKitMesh(scale, usesShared);
    if (kitMesh == nullptr)
    {
        LogReport(kLogModeWarning, GetInstanceID(),
                  "Setting scale failed, ignoring request. Please check all scaling axes are non-zero.");
        return;
    }
    // Works on a copy, so fields not touched here keep their values and the shape sees mesh and
    // scale change together in setGeometry.
    physx::PxGeometryHolder geometry = m_Shape->getGeometry();
    const physx::PxVec3 kitScale(scale.x, scale.y, scale.z);
    if (m_Convex && geometry.type == physx::PxGeometryType::eCONVEXMESH)
    {
        geometry.convexMesh.convexMesh = static_cast<physx::PxConvexMesh*>(kitMesh);
        geometry.convexMesh.scale.scale = kitScale;
    }
    else if (!m_Convex && geometry.type == physx::PxGeometryType::eTRIANGLEMESH)
    {
        geometry.triangleMesh.triangleMesh = static_cast<physx::PxTriangleMesh*>(kitMesh);
        geometry.triangleMesh.scale.scale = kitScale;
    }
    else
    {
        if (!usesShared)
            ReleaseKitMesh(kitMesh);
        return;
    }
    // The collider keeps the cook's reference of a mesh of its own; the shape takes one more.
    m_UsesSharedMesh = usesShared;
    m_Shape->setGeometry(geometry);
}

void MeshCollider::ReleaseShape()
{
    SingleObjectLink::Detach(m_MeshLink);
    UnlinkDiagnostic();
    void* owned = GetOwnedKitMesh();
    Collider::ReleaseShape();
    ReleaseKitMesh(owned);
    m_MeshModified = false;
}

void MeshCollider::HandleTransformChanged(uint32_t changeMask)
{
    if (m_Shape == nullptr)
    {
        // A transform change can make a shape possible: an unreadable mesh that failed under a
        // skewed transform may use its shared collision mesh once the skew is gone.
        if (ActiveAndEnabled())
            CreateShape();
        return;
    }
    // Plain movement leaves the geometry alone, which spares a collider with a baked transform a
    // new cook each time it moves.
    if ((changeMask & 0x8u) != 0)
        ApplyScale();
    UpdateStaticActorPose();
}
