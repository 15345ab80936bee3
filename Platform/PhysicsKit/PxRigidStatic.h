#pragma once

#include "Platform/PhysicsKit/PxKitMemory.h"
#include "Platform/PhysicsKit/PxKitTypes.h"

// Stands in for the physics kit's static actor: a pose and the shapes attached to it.
namespace physx
{
class PxScene;
class PxShape;

struct PxActorTypeFlag
{
    enum Enum : PxU16
    {
        eRIGID_STATIC = 1,
        eRIGID_DYNAMIC = 2,
    };
};
typedef PxFlags<PxActorTypeFlag::Enum, PxU16> PxActorTypeFlags;

class PxRigidStatic
{
public:
    PxTransform getGlobalPose() const { return m_Pose; }
    // The scene's query tree follows.
    void setGlobalPose(const PxTransform& pose);
    // A shape belongs to one actor at a time: false for one attached elsewhere.
    bool attachShape(PxShape& shape);
    void detachShape(PxShape& shape);
    PxU32 getNbShapes() const { return m_Shapes.size(); }
    PxU32 getShapes(PxShape** buffer, PxU32 size, PxU32 startIndex = 0) const;
    PxScene* getScene() const { return m_Scene; }
    // Leaves its scene and frees its shapes.
    void release();

    void* userData = nullptr;

    explicit PxRigidStatic(const PxTransform& pose) : m_Pose(pose) {}
    void setScene(PxScene* scene) { m_Scene = scene; }

private:
    PxTransform m_Pose;
    kit::Array<PxShape*> m_Shapes;
    PxScene* m_Scene = nullptr;
};
} // namespace physx
