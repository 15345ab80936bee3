#pragma once

#include "Platform/PhysicsKit/PxGeometry.h"
#include "Platform/PhysicsKit/PxKitMemory.h"
#include "Platform/PhysicsKit/PxQueryFiltering.h"
#include "Platform/PhysicsKit/PxRigidStatic.h"
#include "Platform/PhysicsKit/PxSimulationEvents.h"
#include "Platform/PhysicsKit/PxTask.h"

#include <atomic>

// Stands in for the physics kit's scene: actors, the step through the engine's dispatcher, and the
// pair reports handed to the event callback when the step's results are fetched. The kit has no
// dynamic bodies, so a step finds no contacts of its own.
namespace physx
{
class PxPhysics;
namespace kit
{
class QueryTree;
}

struct PxSceneFlag
{
    enum Enum : PxU32
    {
        eENABLE_ACTIVETRANSFORMS = 1 << 1,
        eENABLE_CCD = 1 << 2,
        eDISABLE_CCD_RESWEEP = 1 << 3,
        eADAPTIVE_FORCE = 1 << 4,
        eENABLE_PCM = 1 << 9,
    };
};
typedef PxFlags<PxSceneFlag::Enum, PxU32> PxSceneFlags;

struct PxBroadPhaseType
{
    enum Enum : PxI32
    {
        eSAP = 0,
        eMBP = 1,
    };
};

struct PxFrictionType
{
    enum Enum : PxI32
    {
        ePATCH = 0,
        eONE_DIRECTIONAL = 1,
        eTWO_DIRECTIONAL = 2,
    };
};

struct PxPruningStructure
{
    enum Enum : PxI32
    {
        eNONE = 0,
        eDYNAMIC_AABB_TREE = 1,
        eSTATIC_AABB_TREE = 2,
    };
};

struct PxBounds3
{
    PxVec3 minimum;
    PxVec3 maximum;
};

// The kit's defaults for a tolerances scale.
struct PxSceneDesc
{
    explicit PxSceneDesc(const PxTolerancesScale& scale);
    bool isValid() const;

    PxVec3 gravity;
    PxSimulationEventCallback* simulationEventCallback = nullptr;
    PxSimulationFilterShader filterShader = nullptr;
    const void* filterShaderData = nullptr;
    PxU32 filterShaderDataSize = 0;
    PxCpuDispatcher* cpuDispatcher = nullptr;
    PxBroadPhaseType::Enum broadPhaseType = PxBroadPhaseType::eSAP;
    PxFrictionType::Enum frictionType = PxFrictionType::ePATCH;
    PxReal bounceThresholdVelocity;
    PxReal frictionOffsetThreshold;
    PxReal contactCorrelationDistance;
    PxReal meshContactMargin;
    PxPruningStructure::Enum staticStructure = PxPruningStructure::eDYNAMIC_AABB_TREE;
    PxPruningStructure::Enum dynamicStructure = PxPruningStructure::eDYNAMIC_AABB_TREE;
    PxU32 dynamicTreeRebuildRateHint = 100;
    PxU32 solverBatchSize = 32;
    PxU32 maxNbContactDataBlocks = 65536;
    PxU32 contactReportStreamBufferSize = 8192;
    PxU32 ccdMaxPasses = 1;
    PxReal wakeCounterResetValue = 0.4f;
    PxBounds3 sanityBounds;
    PxSceneFlags flags;
};

struct PxSimulationStatistics
{
    PxU32 nbActiveConstraints = 0;
    PxU32 nbActiveDynamicBodies = 0;
    PxU32 nbActiveKinematicBodies = 0;
    PxU32 nbStaticBodies = 0;
    PxU32 nbDynamicBodies = 0;
    PxU32 nbShapes = 0;
};

class PxScene
{
public:
    void addActor(PxRigidStatic& actor);
    void removeActor(PxRigidStatic& actor);
    PxU32 getNbActors(PxActorTypeFlags types) const;
    PxU32 getActors(PxActorTypeFlags types, PxRigidStatic** buffer, PxU32 size, PxU32 startIndex = 0) const;

    void setGravity(const PxVec3& gravity) { m_Gravity = gravity; }
    PxVec3 getGravity() const { return m_Gravity; }
    void setBounceThresholdVelocity(PxReal velocity) { m_BounceThreshold = velocity; }
    PxReal getBounceThresholdVelocity() const { return m_BounceThreshold; }
    void setSimulationEventCallback(PxSimulationEventCallback* callback) { m_EventCallback = callback; }
    PxSimulationEventCallback* getSimulationEventCallback() const { return m_EventCallback; }
    PxSimulationFilterShader getFilterShader() const { return m_Desc.filterShader; }
    PxSceneFlags getFlags() const { return m_Desc.flags; }
    const PxSceneDesc& getDesc() const { return m_Desc; }
    PxTaskManager* getTaskManager() const { return m_TaskManager; }
    PxPhysics& getPhysics() const { return *m_Physics; }

    // Starts a step: its work runs as tasks on the dispatcher and ends by releasing the completion task,
    // which gains a reference here. False (reported) while a step is running.
    bool simulate(PxReal elapsedTime, PxBaseTask* completionTask = nullptr, void* scratchMemBlock = nullptr,
                  PxU32 scratchMemBlockSize = 0, bool controlSimulation = true);
    // Ends the step: the pair reports go to the event callback on the calling thread. Without a step,
    // or before its work is done when not blocking, false.
    bool fetchResults(bool block = false);
    void getSimulationStatistics(PxSimulationStatistics& statistics) const;

    // Casts a unit-direction ray against the scene-query shapes. With the pre-filter flag the callback
    // sorts each candidate into none, touch or block before the geometry test, with the post-filter flag
    // after it; without them a shape blocks, or touches with the no-block flag. Any-hit ends at the first
    // block. Touches go to the callback's buffer and to processTouches whenever it fills and at the end;
    // blocks keep the nearest. True when a block or a touch was found.
    bool raycast(const PxVec3& origin, const PxVec3& unitDir, PxReal distance,
                 PxHitCallback<PxRaycastHit>& hits, PxHitFlags hitFlags = PxHitFlags(PxHitFlag::eDEFAULT, 0),
                 const PxQueryFilterData& filterData = PxQueryFilterData(),
                 PxQueryFilterCallback* filterCall = nullptr);
    // The scene-query shapes a box touches, filtered as raycast does.
    bool overlap(const PxBoxGeometry& box, const PxTransform& pose, PxHitCallback<PxOverlapHit>& hits,
                 const PxQueryFilterData& filterData = PxQueryFilterData(),
                 PxQueryFilterCallback* filterCall = nullptr);
    // Refused (reported) while a step is running.
    void release();

    PxScene(PxPhysics& physics, const PxSceneDesc& desc, PxTaskManager& taskManager);
    ~PxScene();
    // Kit-internal: an actor, pose or geometry of the scene changed.
    void markQueryTreeDirty();
    // Kit-internal: the step's own task marks its work done.
    void markStepDone() { m_StepDone.store(true, std::memory_order_release); }

private:
    class StepTask;

    PxPhysics* m_Physics;
    PxSceneDesc m_Desc;
    PxTaskManager* m_TaskManager;
    StepTask* m_StepTask;
    kit::Array<PxRigidStatic*> m_Actors;
    kit::QueryTree* m_QueryTree;
    PxVec3 m_Gravity;
    PxReal m_BounceThreshold;
    PxSimulationEventCallback* m_EventCallback = nullptr;
    bool m_Simulating = false;
    std::atomic<bool> m_StepDone{false};
};
} // namespace physx
