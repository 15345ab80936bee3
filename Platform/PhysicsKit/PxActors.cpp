#include "Platform/PhysicsKit/PxKitMemory.h"
#include "Platform/PhysicsKit/PxMaterial.h"
#include "Platform/PhysicsKit/PxRigidStatic.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Platform/PhysicsKit/PxShape.h"

namespace physx
{
namespace
{
// Shapes are made and released on the main thread only.
PxU32 s_LiveShapes = 0;
} // namespace

PxShape::PxShape(const PxGeometryHolder& geometry, PxMaterial* const* materials, PxU16 count,
                 PxShapeFlags flags)
    : m_Geometry(geometry), m_Flags(flags)
{
    setMaterials(materials, count);
    ++s_LiveShapes;
}

PxShape::~PxShape()
{
    --s_LiveShapes;
}

PxU32 PxShape::liveCount()
{
    return s_LiveShapes;
}

namespace
{
void MarkMoved(const PxRigidStatic* actor)
{
    if (actor != nullptr && actor->getScene() != nullptr)
        actor->getScene()->markQueryTreeDirty();
}
} // namespace

void PxShape::setGeometry(const PxGeometryHolder& geometry)
{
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
    m_Pose = pose;
    MarkMoved(this);
}

void PxShape::setContactOffset(PxReal offset)
{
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
    for (; written < size && written < m_MaterialCount; ++written)
        buffer[written] = m_Materials[written];
    return written;
}

void PxShape::release()
{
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
    if (!m_Shapes.pushBack(&shape))
        return false;
    shape.setActor(this);
    MarkMoved(this);
    return true;
}

void PxRigidStatic::detachShape(PxShape& shape)
{
    if (m_Shapes.findAndReplaceWithLast(&shape))
    {
        shape.setActor(nullptr);
        MarkMoved(this);
    }
}

PxU32 PxRigidStatic::getShapes(PxShape** buffer, PxU32 size, PxU32 startIndex) const
{
    PxU32 written = 0;
    for (PxU32 i = startIndex; i < m_Shapes.size() && written < size; ++i)
        buffer[written++] = m_Shapes[i];
    return written;
}

void PxRigidStatic::release()
{
    if (m_Scene != nullptr)
        m_Scene->removeActor(*this);
    while (!m_Shapes.empty())
    {
        PxShape* shape = m_Shapes[m_Shapes.size() - 1];
        detachShape(*shape);
        kit::Delete(shape);
    }
    kit::Delete(this);
}
} // namespace physx
