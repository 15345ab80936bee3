#pragma once

#include "Platform/PhysicsKit/PxCollisionMesh.h"
#include "Platform/PhysicsKit/PxFoundation.h"
#include "Platform/PhysicsKit/PxGeometry.h"
#include "Platform/PhysicsKit/PxKitMemory.h"
#include "Platform/PhysicsKit/PxShape.h"

// Stands in for the physics kit's physics object: tolerances, scenes, static actors, shapes and the
// numbered materials (at most 65535 at a time).
namespace physx
{
class PxMaterial;
class PxPvdConnectionManager;
class PxRigidStatic;
class PxScene;
struct PxSceneDesc;
class PxVisualDebugger;

class PxPhysics
{
public:
    const PxTolerancesScale& getTolerancesScale() const { return m_Scale; }
    // Null (reported) for a description without filter shader or dispatcher.
    PxScene* createScene(const PxSceneDesc& desc);
    PxU32 getNbScenes() const { return m_SceneCount; }
    PxRigidStatic* createRigidStatic(const PxTransform& pose);
    // Live shapes of every actor, with the test switches' extra ones.
    PxU32 getNbShapes() const;
    PxShape* createShape(const PxGeometryHolder& geometry, PxMaterial* const* materials, PxU16 materialCount,
                         bool isExclusive = true,
                         PxShapeFlags flags = PxShapeFlags(PxShapeFlag::eVISUALIZATION) |
                                              PxShapeFlag::eSCENE_QUERY_SHAPE |
                                              PxShapeFlag::eSIMULATION_SHAPE);
    // Null when 65535 materials exist (reported) or creations are switched to fail.
    PxMaterial* createMaterial(PxReal staticFriction, PxReal dynamicFriction, PxReal restitution);
    PxU32 getNbMaterials() const;
    // Live materials in the order of their numbers, from startIndex; the number written.
    PxU32 getMaterials(PxMaterial** buffer, PxU32 bufferSize, PxU32 startIndex = 0) const;
    // Null (reported) for rows or columns below 2, too many samples, or no samples.
    PxHeightField* createHeightField(const PxHeightFieldDesc& desc);
    // From cooked bytes; null (reported) for bytes of another kind, a damaged stream or out of memory.
    PxConvexMesh* createConvexMesh(PxInputStream& stream);
    PxTriangleMesh* createTriangleMesh(PxInputStream& stream);
    // The kit offers no visual-debugger connection.
    PxPvdConnectionManager* getPvdConnectionManager() { return nullptr; }
    PxVisualDebugger* getVisualDebugger() { return nullptr; }
    // Refused (reported) while scenes exist.
    void release();

    static constexpr PxU32 kMaxMaterials = 65535;

    explicit PxPhysics(const PxTolerancesScale& scale) : m_Scale(scale) {}
    ~PxPhysics();
    void sceneReleased() { --m_SceneCount; }
    void materialReleased(PxMaterial& material);
    bool heightFieldsRegistered = false;

private:
    PxTolerancesScale m_Scale;
    PxU32 m_SceneCount = 0;
    // A released material's number is taken by the next one.
    kit::Array<PxMaterial*> m_Materials;
    PxU32 m_FreeSlots = 0;
};

// Null for another version, without a foundation, when one exists, or when switched to fail.
PxPhysics* PxCreatePhysics(PxU32 version, PxFoundation& foundation, const PxTolerancesScale& scale,
                           bool trackOutstandingAllocations = false, void* profileZoneManager = nullptr);
PxPhysics* PxGetPhysics();
void PxRegisterHeightFields(PxPhysics& physics);
// False when switched to fail.
bool PxInitExtensions(PxPhysics& physics);
void PxCloseExtensions();
bool PxAreExtensionsInitialized();
} // namespace physx
