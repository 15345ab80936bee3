#pragma once

#include "Platform/PhysicsKit/PxGeometry.h"
#include "Platform/PhysicsKit/PxKitTypes.h"

// Stands in for the physics kit's shape: one geometry with its pose on an actor, materials, flags and
// the filter data the engine's filter shader and queries read.
namespace physx
{
class PxMaterial;
class PxRigidStatic;

struct PxShapeFlag
{
    enum Enum : PxU8
    {
        eSIMULATION_SHAPE = 1,
        eSCENE_QUERY_SHAPE = 2,
        eTRIGGER_SHAPE = 4,
        eVISUALIZATION = 8,
    };
};
typedef PxFlags<PxShapeFlag::Enum, PxU8> PxShapeFlags;

class PxShape
{
public:
    const PxGeometryHolder& getGeometry() const { return m_Geometry; }
    void setGeometry(const PxGeometryHolder& geometry);
    PxGeometryType::Enum getGeometryType() const { return m_Geometry.type; }

    void setLocalPose(const PxTransform& pose);
    PxTransform getLocalPose() const { return m_LocalPose; }
    void setFlags(PxShapeFlags flags) { m_Flags = flags; }
    void setFlag(PxShapeFlag::Enum flag, bool value)
    {
        if (value)
            m_Flags |= flag;
        else
            m_Flags.clear(flag);
    }
    PxShapeFlags getFlags() const { return m_Flags; }
    void setSimulationFilterData(const PxFilterData& data) { m_SimulationFilter = data; }
    PxFilterData getSimulationFilterData() const { return m_SimulationFilter; }
    void setQueryFilterData(const PxFilterData& data) { m_QueryFilter = data; }
    PxFilterData getQueryFilterData() const { return m_QueryFilter; }
    // The contact offset must exceed the rest offset; other values are refused with a report.
    void setContactOffset(PxReal offset);
    PxReal getContactOffset() const { return m_ContactOffset; }
    void setRestOffset(PxReal offset);
    PxReal getRestOffset() const { return m_RestOffset; }
    void setMaterials(PxMaterial* const* materials, PxU16 count);
    PxU16 getNbMaterials() const { return m_MaterialCount; }
    PxU32 getMaterials(PxMaterial** buffer, PxU32 size) const;
    PxRigidStatic* getActor() const { return m_Actor; }
    // A shape on an actor goes with it; a free shape is freed here.
    void release();

    void* userData = nullptr;

    static constexpr PxU16 kMaxMaterials = 8;
    PxShape(const PxGeometryHolder& geometry, PxMaterial* const* materials, PxU16 count, PxShapeFlags flags);
    ~PxShape();
    PxShape(const PxShape&) = delete;
    PxShape& operator=(const PxShape&) = delete;
    static PxU32 liveCount();
    void setActor(PxRigidStatic* actor) { m_Actor = actor; }

private:
    PxGeometryHolder m_Geometry;
    PxTransform m_LocalPose;
    PxShapeFlags m_Flags;
    PxFilterData m_SimulationFilter;
    PxFilterData m_QueryFilter;
    PxReal m_ContactOffset = 0.02f;
    PxReal m_RestOffset = 0.0f;
    PxMaterial* m_Materials[kMaxMaterials] = {};
    PxU16 m_MaterialCount = 0;
    PxRigidStatic* m_Actor = nullptr;
};
} // namespace physx
