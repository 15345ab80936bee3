/*
 * Runs a scene's life, from actors joining and leaving, through steps, to teardown. simulate arms
 * one StepTask and drops its only reference, which sends it to the dispatcher. The task's release
 * lets the completion task go and then sets the done flag, which fetchResults needs before it
 * delivers pair reports and lets another step start. Those reports come from the kit's test
 * switches. m_Simulating is a plain bool, so simulate, fetchResults and release must not run at
 * the same time on different threads.
 */
#include "Platform/PhysicsKit/PxScene.h"

#include "Platform/PhysicsKit/PxQueryTree.h"

#include "Platform/PhysicsKit/PxKitTestSwitches.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxShape.h"

#include <thread>

namespace physx
{
// The step's one task: no dynamic bodies exist, so there is nothing to integrate; finishing it releases
// the completion task.
class PxScene::StepTask final : public PxLightCpuTask
{
public:
    explicit StepTask(PxScene& scene) : m_Scene(&scene) {}
    void run() override {}
    // Done once the continuation is let go: the step's task is free for the next step from then on.
    void release() override
    {
        PxLightCpuTask::release();
        // Must stay the task's last action: once the flag is set, another thread may leave
        // fetchResults and start a step that overwrites mCont, or release the scene and delete
        // this task.
        m_Scene->markStepDone();
    }
    const char* getName() const override { return "PxScene.step"; }

private:
    PxScene* m_Scene;
};

// Distances grow with scale.length and the bounce threshold with scale.speed: a length of 1 and a
// speed of 10 give a threshold of 2 and an offset threshold of 0.04.
PxSceneDesc::PxSceneDesc(const PxTolerancesScale& scale)
    : gravity(0.0f, 0.0f, 0.0f), bounceThresholdVelocity(0.2f * scale.speed),
      frictionOffsetThreshold(0.04f * scale.length), contactCorrelationDistance(0.025f * scale.length),
      meshContactMargin(0.01f * scale.length)
{
    const PxReal bound = 8.507059e37f;
    sanityBounds.minimum = PxVec3(-bound, -bound, -bound);
    sanityBounds.maximum = PxVec3(bound, bound, bound);
}

// A fresh descriptor fails until the filter shader and dispatcher are set, as both start out null.
// A NaN threshold fails the comparison too.
bool PxSceneDesc::isValid() const
{
    return filterShader != nullptr && cpuDispatcher != nullptr && bounceThresholdVelocity > 0.0f &&
           solverBatchSize > 0 && ccdMaxPasses > 0;
}

// Takes ownership of the task manager, which the destructor frees with kit::Delete. Gravity,
// bounce threshold and callback are copied out of the descriptor, so their setters leave getDesc
// at the starting values.
PxScene::PxScene(PxPhysics& physics, const PxSceneDesc& desc, PxTaskManager& taskManager)
    : m_Physics(&physics), m_Desc(desc), m_TaskManager(&taskManager),
      m_StepTask(kit::New<StepTask>("PxScene::StepTask", *this)),
      m_QueryTree(kit::New<kit::QueryTree>("PxScene::QueryTree")), m_Gravity(desc.gravity),
      m_BounceThreshold(desc.bounceThresholdVelocity), m_EventCallback(desc.simulationEventCallback)
{
}

PxScene::~PxScene()
{
    kit::Delete(m_QueryTree);
    kit::Delete(m_StepTask);
    kit::Delete(m_TaskManager);
}

void PxScene::markQueryTreeDirty()
{
    if (m_QueryTree != nullptr)
        m_QueryTree->markDirty();
}

void PxScene::addActor(PxRigidStatic& actor)
{
    if (actor.getScene() != nullptr)
    {
        PxGetFoundation()->report(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__,
                                  "PxScene::addActor: the actor is in a scene already");
        return;
    }
    if (m_Actors.pushBack(&actor))
    {
        // Set only after the list has taken the actor, so a failed push leaves the actor without a
        // scene.
        actor.setScene(this);
        markQueryTreeDirty();
    }
}

void PxScene::removeActor(PxRigidStatic& actor)
{
    // An actor missing from this scene's list is left alone, so its link to another scene
    // survives.
    if (m_Actors.findAndReplaceWithLast(&actor))
    {
        actor.setScene(nullptr);
        markQueryTreeDirty();
    }
}

PxU32 PxScene::getNbActors(PxActorTypeFlags types) const
{
    return (types & PxActorTypeFlag::eRIGID_STATIC) != 0 ? m_Actors.size() : 0;
}

// Reads one page of the list: with 10 actors, size 4 and startIndex 8, two are written and 2 is
// returned. A start past the end gives 0.
PxU32 PxScene::getActors(PxActorTypeFlags types, PxRigidStatic** buffer, PxU32 size, PxU32 startIndex) const
{
    if ((types & PxActorTypeFlag::eRIGID_STATIC) == 0)
        return 0;
    PxU32 written = 0;
    for (PxU32 i = startIndex; i < m_Actors.size() && written < size; ++i)
        buffer[written++] = m_Actors[i];
    return written;
}

bool PxScene::simulate(PxReal elapsedTime, PxBaseTask* completionTask, void*, PxU32, bool)
{
    if (m_Simulating)
    {
        PxGetFoundation()->report(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__,
                                  "PxScene::simulate: Simulation is still processing last simulate call, you "
                                  "should call fetchResults()!");
        return false;
    }
    // The negated comparison refuses NaN as well as zero and negative times.
    if (!(elapsedTime > 0.0f))
    {
        PxGetFoundation()->report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                                  "PxScene::simulate: The elapsed time must be positive!");
        return false;
    }
    ++PxGetKitTestSwitches().simulateCalls;
    m_Simulating = true;
    // Cleared before the reference is dropped, because the task may finish on another thread
    // before removeReference returns. Clearing it later could wipe out the done mark and leave a
    // blocking fetch waiting forever.
    m_StepDone.store(false, std::memory_order_relaxed);
    m_StepTask->setContinuation(*m_TaskManager, completionTask);
    m_StepTask->removeReference();
    return true;
}

bool PxScene::fetchResults(bool block)
{
    if (!m_Simulating)
        return false;
    // The acquire load pairs with the release store in markStepDone, so what the task's thread
    // wrote before it is visible here.
    while (!m_StepDone.load(std::memory_order_acquire))
    {
        if (!block)
            return false;
        std::this_thread::yield();
    }
    m_Simulating = false;
    PxKitTestSwitches& switches = PxGetKitTestSwitches();
    if (m_EventCallback != nullptr)
    {
        if (switches.triggerPairCount != 0)
            m_EventCallback->onTrigger(switches.triggerPairs, switches.triggerPairCount);
        if (switches.contactHeader != nullptr)
            m_EventCallback->onContact(*switches.contactHeader, switches.contactPairs,
                                       switches.contactPairCount);
    }
    // Cleared even when no callback is set, so a report is handed out at most once and does not
    // carry over to a later step.
    switches.triggerPairs = nullptr;
    switches.triggerPairCount = 0;
    switches.contactHeader = nullptr;
    switches.contactPairs = nullptr;
    switches.contactPairCount = 0;
    return true;
}

void PxScene::getSimulationStatistics(PxSimulationStatistics& statistics) const
{
    statistics = PxSimulationStatistics();
    statistics.nbStaticBodies = m_Actors.size();
    statistics.nbDynamicBodies = PxGetKitTestSwitches().dynamicBodies;
    statistics.nbActiveDynamicBodies = statistics.nbDynamicBodies;
    for (PxU32 i = 0; i < m_Actors.size(); ++i)
        statistics.nbShapes += m_Actors[i]->getNbShapes();
}

void PxScene::release()
{
    if (m_Simulating)
    {
        PxGetFoundation()->report(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__,
                                  "PxScene::release: the scene is still simulating");
        return;
    }
    // Ends because an actor's release also takes it out of this scene, which shrinks the list.
    while (!m_Actors.empty())
        m_Actors[m_Actors.size() - 1]->release();
    m_Physics->sceneReleased();
    kit::Delete(this);
}
} // namespace physx
