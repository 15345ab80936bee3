/*
 * Brings the physics kit up and down and holds its objects in the one record that
 * GetPhysicsKitObjects returns. StartPhysics builds foundation, physics, extensions, cooking,
 * scene and controller manager in that order, since each step needs objects from earlier ones;
 * StopPhysics takes them down with the foundation last. RecreatePhysicsScene swaps just the scene
 * and what hangs on it, leaving foundation, physics and cooking in place. The started flag of the
 * record follows whether a scene exists.
 */
#include "Runtime/Physics/Manager/PhysicsStartup.h"

#include "Platform/PhysicsKit/PxControllerManager.h"
#include "Platform/PhysicsKit/PxCooking.h"
#include "Platform/PhysicsKit/PxMaterial.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Physics/Bodies/PhysicMaterial.h"
#include "Runtime/Physics/Kit/ErrorStream.h"
#include "Runtime/Physics/Kit/NovodexAllocator.h"
#include "Runtime/Physics/Kit/PhysicsKitObjects.h"
#include "Runtime/Physics/Kit/PhysxJobDispatcher.h"
#include "Runtime/Physics/Manager/PhysicsManager.h"
#include "Runtime/Physics/Queries/PhysXRaycast.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"
#include "Runtime/Serialization/Scenes/LoadSceneOperation.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

namespace
{
using namespace physx;

PhysXRaycast* s_Raycast = nullptr;

void ResetSceneOfPhysicsManager()
{
    // The callback stays registered while no settings are loaded, so the manager can be null here.
    if (PhysicsManager* manager = FindPhysicsManager())
        manager->ResetSceneIfEmpty();
}

// Once per process, however often physics starts.
void RegisterRenames()
{
    const char* const renames[][2] = {{"m_BounceTreshold", "m_BounceThreshold"},
                                      {"m_SolverIterationCount", "m_DefaultSolverIterations"},
                                      {"m_SolverVelocityIterationCount", "m_DefaultSolverVelocityIterations"},
                                      {"m_SolverVelocityIterations", "m_DefaultSolverVelocityIterations"}};
    for (const auto& rename : renames)
    {
        // The lookup takes the new name before the old one, the registration the old before the
        // new. For the first row, data stored as m_BounceTreshold is read into m_BounceThreshold.
        if (!GetGlobalFieldNameConversions().Contains("PhysicsManager", rename[1], rename[0]))
            RegisterFieldNameConversion("PhysicsManager", rename[0], rename[1]);
    }
}

// Leaves kit.scene null on failure, which both callers turn into started = false. Gravity is the
// fixed -9.81 on y; the manager's m_Gravity is not read here.
void CreateScene(bool adaptiveForce, bool pcm)
{
    PhysicsKitObjects& kit = GetPhysicsKitObjects();
    PxSceneDesc desc(kit.physics->getTolerancesScale());
    desc.gravity = PxVec3(0.0f, -9.81f, 0.0f);
    desc.filterShader = &PhysicsManager::FilterShader;
    desc.cpuDispatcher = &GetPhysxJobDispatcher();
    // CCD is set for every scene, the other two by argument: (false, true) gives CCD and PCM
    // without adaptive force.
    desc.flags = PxSceneFlags(PxSceneFlag::eENABLE_CCD);
    if (adaptiveForce)
        desc.flags |= PxSceneFlag::eADAPTIVE_FORCE;
    if (pcm)
        desc.flags |= PxSceneFlag::eENABLE_PCM;
    kit.scene = kit.physics->createScene(desc);
    if (kit.scene == nullptr)
        return;
    // A controller manager is bound to one scene, so an existing one is replaced by one for the
    // new scene. On the first start there is none yet, and StartPhysics creates it after this
    // call.
    if (kit.controllerManager != nullptr)
    {
        kit.controllerManager->release();
        kit.controllerManager = PxCreateControllerManager(*kit.scene);
    }
    // The kit offers no visual-debugger connection manager, so none is connected.
    kit.scene->setGravity(PxVec3(0.0f, -9.81f, 0.0f));
    // The material belongs to the physics object and outlives a scene. A recreate therefore keeps
    // the same pointer and only puts its values back.
    if (kit.sharedMaterial == nullptr)
        kit.sharedMaterial = kit.physics->createMaterial(1.0f, 1.0f, 0.01f);
    else
    {
        kit.sharedMaterial->setStaticFriction(1.0f);
        kit.sharedMaterial->setDynamicFriction(1.0f);
        kit.sharedMaterial->setRestitution(0.01f);
    }
}

void ReleaseScene()
{
    PhysicsKitObjects& kit = GetPhysicsKitObjects();
    if (kit.scene == nullptr)
        return;
    // Detached first, so that no event reaches the manager while the scene is torn down.
    kit.scene->setSimulationEventCallback(nullptr);
    kit.scene->release();
    kit.scene = nullptr;
}

// The PhysicMaterial objects live on after the kit, so each must give up its kit material while
// the physics object still exists.
void ReleaseMaterialsOfKit()
{
    dynamic_array<Object*> materials(kMemTempAlloc);
    Object::FindObjectsOfType(PhysicMaterial::GetClassTypeRecord(), materials);
    for (Object* material : materials)
        static_cast<PhysicMaterial*>(material)->ReleaseKitMaterial();
}
} // namespace

void StartPhysics()
{
    RegisterRenames();

    s_Raycast = PLIMO_NEW(PhysXRaycast, kMemPhysics);
    SetIRaycast(s_Raycast);

    PhysicsKitObjects& kit = GetPhysicsKitObjects();
    kit.foundation = PxCreateFoundation(PX_PHYSICS_VERSION, GetNovodexAllocator(), GetErrorStream());
    if (kit.foundation == nullptr)
    {
        LogReport(kLogModeError, 0, "Couldn't load physics");
        return;
    }
    // Every code but debug and performance warnings.
    kit.foundation->setErrorLevel(static_cast<PxErrorCode::Enum>(0xFFFFFF7D));
    // The same scale goes to physics and cooking, and CreateScene reads it back from the physics
    // object, so all three agree.
    PxTolerancesScale scale;
    scale.length = 1.0f;
    scale.mass = 1000.0f;
    scale.speed = 10.0f;
    kit.physics = PxCreatePhysics(PX_PHYSICS_VERSION, *kit.foundation, scale, false, nullptr);
    if (kit.physics == nullptr)
    {
        LogReport(kLogModeError, 0, "Couldn't load physics");
        return;
    }
    PxRegisterHeightFields(*kit.physics);
    // A failure here is only logged; the start goes on.
    if (!PxInitExtensions(*kit.physics))
        LogReport(kLogModeError, 0, "PxInitExtensions failed!");
    PxCookingParams cooking(scale);
    cooking.targetPlatform = PxPlatform::eARM;
    kit.cooking = PxCreateCooking(PX_PHYSICS_VERSION, *kit.foundation, cooking);
    CreateScene(false, true);
    if (kit.scene != nullptr)
        kit.controllerManager = PxCreateControllerManager(*kit.scene);
    CallbackList<>& unloaded = GetAfterSceneObjectsUnloadedCallbacks();
    // Removing before adding keeps a repeated start from leaving the callback in the list twice.
    unloaded.Unregister(&ResetSceneOfPhysicsManager);
    unloaded.Register(&ResetSceneOfPhysicsManager);
    kit.started = kit.scene != nullptr;
}

// Also copes with a start that broke off early: without a physics object just the foundation, if
// any, is released.
void StopPhysics()
{
    PhysicsKitObjects& kit = GetPhysicsKitObjects();
    kit.started = false;
    GetAfterSceneObjectsUnloadedCallbacks().Unregister(&ResetSceneOfPhysicsManager);
    // The interface is withdrawn before its object is deleted, so no caller can fetch a dangling
    // pointer.
    SetIRaycast(nullptr);
    PLIMO_DELETE(s_Raycast, kMemPhysics);
    s_Raycast = nullptr;
    GetPhysicsQuery().ReleaseBuffers();
    if (kit.physics != nullptr)
    {
        if (kit.controllerManager != nullptr)
            kit.controllerManager->release();
        ReleaseMaterialsOfKit();
        ReleaseScene();
        if (kit.cooking != nullptr)
            kit.cooking->release();
        PxCloseExtensions();
        kit.physics->release();
    }
    if (kit.foundation != nullptr)
        kit.foundation->release();
    // Clears all pointers, so a later start sees no controller manager or shared material and
    // creates both afresh.
    kit = PhysicsKitObjects();
}

void RecreatePhysicsScene(bool adaptiveForce, bool pcm)
{
    ReleaseScene();
    CreateScene(adaptiveForce, pcm);
    GetPhysicsKitObjects().started = GetPhysicsScene() != nullptr;
}

void PhysicsManager::InitializeClass()
{
    StartPhysics();
}

void PhysicsManager::CleanupClass()
{
    StopPhysics();
}
