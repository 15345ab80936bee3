/*
 * Implements static actors and the shapes they own. A shape holds a counted reference on its mesh
 * geometry until it is destroyed or given another geometry, and points back at its actor while
 * attached. The actor keeps the matching list, so attachShape and detachShape change both sides
 * together. Changes to geometry, poses or the shape list mark the query tree of the actor's scene
 * dirty. A setter that refuses a value reports an error and keeps the old state.
 */
#include "Platform/PhysicsKit/PxCollisionMesh.h"
#include "Platform/PhysicsKit/PxKitMemory.h"
#include "Platform/PhysicsKit/PxMaterial.h"
#include "Platform/PhysicsKit/PxRigidStatic.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Platform/PhysicsKit/PxShape.h"

#include <cmath>

namespace physx
{
namespace
{
// Shapes are made and released on the main thread only.
PxU32 s_LiveShapes = 0;

bool Positive(PxReal value)
{
    // NaN already fails the comparison; the finite test is there to turn away infinity.
    return std::isfinite(value) && value > 0.0f;
}

bool Finite(const PxVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// No axis may be 0: a flattened mesh has no inside and no normals.
bool ScaleValid(const PxMeshScale& scale)
{
    // Negative factors pass, so a mesh may be mirrored. The rotation is checked for finite parts
    // only, not for unit length.
    const PxVec3& s = scale.scale;
    const PxQuat& q = scale.rotation;
    return Finite(s) && s.x != 0.0f && s.y != 0.0f && s.z != 0.0f && std::isfinite(q.x) && std::isfinite(q.y) &&
           std::isfinite(q.z) && std::isfinite(q.w);
}

// Null means there is no mesh to count, as for a box or sphere, and the two helpers below then do
// nothing.
kit::RefCounted* MeshOf(const PxGeometryHolder& geometry)
{
    switch (geometry.type)
    {
    case PxGeometryType::eCONVEXMESH:
        return geometry.convexMesh.convexMesh;
    case PxGeometryType::eTRIANGLEMESH:
        return geometry.triangleMesh.triangleMesh;
    case PxGeometryType::eHEIGHTFIELD:
        return geometry.heightField.heightField;
    default:
        return nullptr;
    }
}

void AcquireMesh(const PxGeometryHolder& geometry)
{
    if (kit::RefCounted* mesh = MeshOf(geometry))
        mesh->acquireReference();
}

void ReleaseMesh(const PxGeometryHolder& geometry)
{
    if (kit::RefCounted* mesh = MeshOf(geometry))
        mesh->release();
}
} // namespace

bool PxGeometryHolder::isValid() const
{
    switch (type)
    {
    case PxGeometryType::eBOX:
        return Positive(box.halfExtents.x) && Positive(box.halfExtents.y) && Positive(box.halfExtents.z);
    case PxGeometryType::eSPHERE:
        return Positive(sphere.radius);
    case PxGeometryType::eCAPSULE:
        // A half height of 0 is accepted, which leaves a capsule the size of its sphere.
        return Positive(capsule.radius) && std::isfinite(capsule.halfHeight) && capsule.halfHeight >= 0.0f;
    case PxGeometryType::eCONVEXMESH:
        return convexMesh.convexMesh != nullptr && ScaleValid(convexMesh.scale);
    case PxGeometryType::eTRIANGLEMESH:
        return triangleMesh.triangleMesh != nullptr && ScaleValid(triangleMesh.scale);
    case PxGeometryType::eHEIGHTFIELD:
        // The absolute value lets negative scales through while 0, NaN and infinity still fail.
        return heightField.heightField != nullptr && Positive(std::fabs(heightField.heightScale)) &&
               Positive(std::fabs(heightField.rowScale)) && Positive(std::fabs(heightField.columnScale));
    default:
        return false;
    }
}

PxShape::PxShape(const PxGeometryHolder& geometry, PxMaterial* const* materials, PxU16 count,
                 PxShapeFlags flags)
    : m_Geometry(geometry), m_Flags(flags)
{
    // This reference keeps the mesh alive after its maker releases its own; the destructor gives
    // it back.
    AcquireMesh(m_Geometry);
    setMaterials(materials, count);
    ++s_LiveShapes;
}

PxShape::~PxShape()
{
    ReleaseMesh(m_Geometry);
    --s_LiveShapes;
}

PxU32 PxShape::liveCount()
{
    return s_LiveShapes;
}

namespace
{
// A shape without an actor, or an actor outside a scene, has no query tree to refresh, so both
// cases end here quietly.
void MarkMoved(const PxRigidStatic* actor)
{
    if (actor != nullptr && actor->getScene() != nullptr)
        actor->getScene()->markQueryTreeDirty();
}
} // namespace

void PxShape::setGeometry(const PxGeometryHolder& geometry)
{
    // A shape keeps the geometry type it was made with; only the values or the mesh within that
    // type can change.
    if (geometry.type != m_Geometry.type || !geometry.isValid())
    {
        PxGetFoundation()->report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                                  "PxShape::setGeometry: geometry is not valid.");
        return;
    }
    // The new mesh is acquired before the old one is released because both may be the same object.
    // With the shape as its only holder the count goes 1, 2, 1; the other order would reach 0 and
    // free the mesh still in use.
    AcquireMesh(geometry);
    ReleaseMesh(m_Geometry);
    m_Geometry = geometry;
    MarkMoved(m_Actor);
}

void PxShape::setLocalPose(const PxTransform& pose)
{
    m_LocalPose = pose;
    MarkMoved(m_Actor);
}

void PxRigidStatic::setGlobalPose(const PxTransform& pose)
{
    if (!Finite(pose.p) || !std::isfinite(pose.q.x) || !std::isfinite(pose.q.y) || !std::isfinite(pose.q.z) ||
        !std::isfinite(pose.q.w))
    {
        PxGetFoundation()->report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                                  "PxRigidActor::setGlobalPose: pose is not valid.");
        return;
    }
    m_Pose = pose;
    MarkMoved(this);
}

void PxShape::setContactOffset(PxReal offset)
{
    // The negated test also refuses NaN, and equal offsets fail. To raise both past the old
    // contact offset, set the contact offset first: going from rest 0 and contact 0.02 to 0.03 and
    // 0.05, a rest offset of 0.03 would be refused while contact is still 0.02.
    if (!(offset > m_RestOffset))
    {
        PxGetFoundation()->report(
            PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
            "PxShape::setContactOffset: contactOffset should be greater than restOffset!");
        return;
    }
    m_ContactOffset = offset;
}

void PxShape::setRestOffset(PxReal offset)
{
    if (!(offset < m_ContactOffset))
    {
        PxGetFoundation()->report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                                  "PxShape::setRestOffset: restOffset should be less than contactOffset!");
        return;
    }
    m_RestOffset = offset;
}

void PxShape::setMaterials(PxMaterial* const* materials, PxU16 count)
{
    // The checks come before the first write, so a refused list leaves the earlier materials and
    // count as they were.
    if (count == 0 || count > kMaxMaterials || materials == nullptr)
    {
        PxGetFoundation()->report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                                  "PxShape::setMaterials: a shape takes 1 to %u materials", kMaxMaterials);
        return;
    }
    for (PxU16 i = 0; i < count; ++i)
        m_Materials[i] = materials[i];
    m_MaterialCount = count;
}

PxU32 PxShape::getMaterials(PxMaterial** buffer, PxU32 size) const
{
    PxU32 written = 0;
    // A buffer that is too small gets the first entries only; the result is the number written,
    // not the number held.
    for (; written < size && written < m_MaterialCount; ++written)
        buffer[written] = m_Materials[written];
    return written;
}

void PxShape::release()
{
    // Detaching first takes the pointer out of the actor's list before the shape's memory goes.
    if (m_Actor != nullptr)
        m_Actor->detachShape(*this);
    kit::Delete(this);
}

bool PxRigidStatic::attachShape(PxShape& shape)
{
    if (shape.getActor() != nullptr)
    {
        PxGetFoundation()->report(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__,
                                  "PxRigidActor::attachShape: the shape is attached to an actor already");
        return false;
    }
    // The list grows before the back pointer is set, so a failed push leaves the shape free to be
    // attached elsewhere.
    if (!m_Shapes.pushBack(&shape))
        return false;
    shape.setActor(this);
    MarkMoved(this);
    return true;
}

void PxRigidStatic::detachShape(PxShape& shape)
{
    // The last shape moves into the gap, so indices from getShapes do not survive a detach. A
    // shape that belongs to another actor is not found and keeps its actor.
    if (m_Shapes.findAndReplaceWithLast(&shape))
    {
        shape.setActor(nullptr);
        MarkMoved(this);
    }
}

PxU32 PxRigidStatic::getShapes(PxShape** buffer, PxU32 size, PxU32 startIndex) const
{
    PxU32 written = 0;
    // With 5 shapes, a start of 3 and room for 4, two are written; a start past the end gives 0.
    for (PxU32 i = startIndex; i < m_Shapes.size() && written < size; ++i)
        buffer[written++] = m_Shapes[i];
    return written;
}

void PxRigidStatic::release()
{
    // The actor leaves its scene before its shapes and its own memory go, while it is still whole.
    if (m_Scene != nullptr)
        m_Scene->removeActor(*this);
    // Taking shapes from the end means no other entry has to move. They are deleted here, so
    // callers must not keep pointers to attached shapes past the actor's release.
    while (!m_Shapes.empty())
    {
        PxShape* shape = m_Shapes[m_Shapes.size() - 1];
        detachShape(*shape);
        kit::Delete(shape);
    }
    kit::Delete(this);
}
} // namespace physx
