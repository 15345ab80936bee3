/*
 * Runs the physics step, turns what the kit reports into messages on game objects, and holds the
 * physics settings. Simulate starts the step and waits for it; while the results are fetched,
 * onTrigger and onContact record events, DispatchEvents then sends the messages, and trigger pairs
 * marked as removed are erased last. New trigger pairs go to the stay set if either side listens
 * for stay messages, otherwise to the enter set. Transfer only fills fields; PostLoad carries
 * gravity, bounce threshold, trigger setting and default material to the kit and the query object.
 */
#include "Runtime/Physics/Manager/PhysicsManager.h"

#include "Platform/PhysicsKit/PxMaterial.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Logging/LogMessageOnce.h"
#include "Runtime/Physics/Bodies/PhysicMaterial.h"
#include "Runtime/Physics/Colliders/Collider.h"
#include "Runtime/Physics/Colliders/MeshCollider.h"
#include "Runtime/Physics/Kit/CompletionTask.h"
#include "Runtime/Physics/Kit/PhysicsKitObjects.h"
#include "Runtime/Physics/Manager/PhysicsStartup.h"
#include "Runtime/Physics/Manager/PhysicsTimeSource.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/GameObjects/GameObjectQueries.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageData.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

#include <algorithm>

PLIMO_REGISTER_CLASS(PhysicsManager, 55, .initializer = &PhysicsManager::InitializeClass,
                     .cleanup = &PhysicsManager::CleanupClass);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)

namespace
{
const Vector3f kDefaultGravity(0.0f, -9.81f, 0.0f);

bool Listens(const Collider& collider, const MessageDef& message)
{
    const GameObject* gameObject = collider.GetGameObjectPtr();
    // The supported messages form a 32-bit mask, so the index is wrapped: index 35 tests bit 3.
    return gameObject != nullptr &&
           (gameObject->GetSupportedMessages() & (1u << (message.messageIndex % 32))) != 0;
}

Collider* ColliderOfFilterData(const physx::PxFilterData& data)
{
    // The collider's address travels in two filter words, high half in word3 and low half in
    // word1: 0x00007F12 and 0x34567890 give 0x00007F1234567890. The collider must outlive the
    // filter data that carries it.
    const uint64_t address = (static_cast<uint64_t>(data.word3) << 32) | data.word1;
    return reinterpret_cast<Collider*>(static_cast<uintptr_t>(address));
}
} // namespace

PhysicsManager* FindPhysicsManager()
{
    return static_cast<PhysicsManager*>(GetGameManager(kPhysicsManager));
}

PhysicsManager::PhysicsManager(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Gravity(kDefaultGravity), m_SleepThreshold(0.005f),
      m_DefaultContactOffset(0.01f), m_BounceThreshold(2.0f), m_QueriesHitTriggers(true),
      m_EnableAdaptiveForce(false), m_ColliderTransformInterest(true), m_ResolvedDefaultMaterial(nullptr),
      m_TriggerEvents(kMemPhysics), m_CollisionEvents(kMemPhysics), m_CollisionContacts(kMemPhysics),
      m_StayEraseList(kMemPhysics), m_EnterEraseList(kMemPhysics), m_DefaultSolverIterations(6),
      m_DefaultSolverVelocityIterations(1), m_ColliderTypes(kMemPhysics), m_DeferredMessages(kMemPhysics),
      m_ReportKitErrors(true), m_EnablePCM(true), m_QueriesHitBackfaces(false), m_AutoSimulation(true),
      m_InSimulation(false), m_LastStepTime(0.0), m_LastStepLength(0.0f)
{
    // A set bit means that the two layers collide, so by default each layer collides with each
    // other one.
    std::fill(std::begin(m_LayerCollisionMatrix), std::end(m_LayerCollisionMatrix), 0xFFFFFFFFu);
    if (!IsPhysicsStarted())
        return;
    // The fields above hold usable defaults even without a started kit; from here on the code
    // needs the scene, and this manager becomes the receiver of its events.
    ApplyDefaultMaterial();
    physx::PxScene* scene = GetPhysicsScene();
    scene->setSimulationEventCallback(nullptr);
    scene->setSimulationEventCallback(this);
    GetTypeRegistry().FindAllDerivedClasses(Collider::GetClassTypeRecord(), m_ColliderTypes, true);
}

PhysicsManager::~PhysicsManager()
{
    // A manager freed without its will-destroy step leaves no callback behind; the loaded one gets the
    // events back from a passing copy.
    physx::PxScene* scene = GetPhysicsScene();
    if (scene != nullptr && scene->getSimulationEventCallback() == this)
    {
        PhysicsManager* loaded = FindPhysicsManager();
        scene->setSimulationEventCallback(loaded != this ? loaded : nullptr);
    }
    for (DeferredMessage* message : m_DeferredMessages)
        PLIMO_DELETE(message, kMemPhysics);
}

template <class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_Gravity, "m_Gravity");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_BounceThreshold, "m_BounceThreshold");
    // This and the next three settings are read into locals, because they are checked or clamped,
    // and need a started kit, before they may replace the fields. Gravity and the flags are
    // transferred straight into their members.
    float sleepThreshold = m_SleepThreshold;
    transfer.Transfer(sleepThreshold, "m_SleepThreshold");
    float contactOffset = m_DefaultContactOffset;
    transfer.Transfer(contactOffset, "m_DefaultContactOffset");
    int32_t iterations = m_DefaultSolverIterations;
    transfer.Transfer(iterations, "m_DefaultSolverIterations");
    int32_t velocityIterations = m_DefaultSolverVelocityIterations;
    transfer.Transfer(velocityIterations, "m_DefaultSolverVelocityIterations");
    transfer.Transfer(m_QueriesHitBackfaces, "m_QueriesHitBackfaces");
    // Data of version 1 or older stores this flag under another name; both names fill the same
    // field.
    if (transfer.IsVersionSmallerOrEqual(1))
        transfer.Transfer(m_QueriesHitTriggers, "m_RaycastsHitTriggers");
    else
        transfer.Transfer(m_QueriesHitTriggers, "m_QueriesHitTriggers");
    transfer.Transfer(m_EnableAdaptiveForce, "m_EnableAdaptiveForce");
    transfer.Transfer(m_EnablePCM, "m_EnablePCM");
    transfer.Align();
    // The fixed matrix passes through a temporary array, which is copied back only when reading.
    dynamic_array<uint32_t> rows(kMemTempAlloc);
    rows.assign(std::begin(m_LayerCollisionMatrix), std::end(m_LayerCollisionMatrix));
    transfer.Transfer(rows, "m_LayerCollisionMatrix");
    transfer.Align();
    transfer.Transfer(m_AutoSimulation, "m_AutoSimulation");
    if (!transfer.IsReading())
        return;
    // A stored matrix of another length fills what it has; the rest stays.
    std::copy_n(rows.begin(), std::min<size_t>(rows.size(), 32), m_LayerCollisionMatrix);
    if (IsPhysicsStarted())
    {
        m_SleepThreshold = sleepThreshold;
        // At least one iteration and at most 255 are kept: a stored 0 becomes 1, a stored 300
        // becomes 255.
        m_DefaultSolverIterations = std::clamp(iterations, 1, 255);
        m_DefaultSolverVelocityIterations = std::clamp(velocityIterations, 1, 255);
    }
    SetDefaultContactOffset(contactOffset);
}

void PhysicsManager::SetDefaultContactOffset(float offset)
{
    if (!IsPhysicsStarted())
        return;
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // the old offset then stays.
    if (!(offset > 0.0f))
    {
        LogReport(kLogModeError, GetInstanceID(), "The default contact offset must be greater than zero");
        return;
    }
    m_DefaultContactOffset = offset;
}

void PhysicsManager::SetDefaultMaterialInstanceID(int32_t instanceID)
{
    m_DefaultMaterial.SetInstanceID(instanceID);
}

void PhysicsManager::ApplyDefaultMaterial()
{
    // The resolved pointer is refreshed even when there is no kit material to write to.
    m_ResolvedDefaultMaterial = m_DefaultMaterial;
    physx::PxMaterial* kitMaterial = GetKitDefaultMaterial();
    if (kitMaterial == nullptr)
        return;
    if (m_ResolvedDefaultMaterial != nullptr)
    {
        // The values are written into the kit's existing material number 0 instead of replacing
        // it, so shapes that already use it follow the change.
        m_ResolvedDefaultMaterial->ApplyToKitMaterial(kitMaterial);
        return;
    }
    // Without an assigned material the kit's one gets friction 0.6 and no bounce. They must be set
    // explicitly, since an earlier default material may have left other values in it.
    kitMaterial->setDynamicFriction(0.6f);
    kitMaterial->setStaticFriction(0.6f);
    kitMaterial->setRestitution(0.0f);
}

void PhysicsManager::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    if (!IsPhysicsStarted())
        return;
    // The scene keeps its own copies of gravity and bounce threshold, so a loaded value has no
    // effect on the step until this runs. ResetSceneIfEmpty calls it again to fill a fresh scene.
    physx::PxScene* scene = GetPhysicsScene();
    scene->setGravity(physx::PxVec3(m_Gravity.x, m_Gravity.y, m_Gravity.z));
    scene->setBounceThresholdVelocity(m_BounceThreshold);
    // Queries that follow the settings on triggers ask the query object.
    GetPhysicsQuery().SetQueriesHitTriggers(m_QueriesHitTriggers);
    // The kit material is shared by the whole process, so it is written only once a manager is
    // registered.
    if (FindPhysicsManager() != nullptr)
        ApplyDefaultMaterial();
}

void PhysicsManager::ResetDefaults()
{
    Super::ResetDefaults();
    if (!IsPhysicsStarted())
        return;
    // These values repeat the constructor's, so a changed default belongs in both places. Gravity
    // and bounce threshold are set here as fields only; PostLoad passes them to the scene.
    m_Gravity = kDefaultGravity;
    m_BounceThreshold = 2.0f;
    std::fill(std::begin(m_LayerCollisionMatrix), std::end(m_LayerCollisionMatrix), 0xFFFFFFFFu);
    m_DefaultSolverIterations = 6;
    m_DefaultSolverVelocityIterations = 1;
    m_SleepThreshold = 0.005f;
    m_DefaultContactOffset = 0.01f;
    m_QueriesHitTriggers = true;
    m_QueriesHitBackfaces = false;
    m_EnableAdaptiveForce = false;
    m_EnablePCM = true;
    m_AutoSimulation = true;
    m_DefaultMaterial.SetInstanceID(0);
    m_InSimulation = false;
    m_LastStepTime = 0.0;
    m_LastStepLength = 0.0f;
    ApplyDefaultMaterial();
    ClearTriggerSets();
}

void PhysicsManager::OnWillDestroy()
{
    for (DeferredMessage* message : m_DeferredMessages)
        PLIMO_DELETE(message, kMemPhysics);
    // Emptying the list keeps the destructor, which also walks it, from deleting the same messages
    // twice.
    m_DeferredMessages.clear();
    if (physx::PxScene* scene = GetPhysicsScene())
        scene->setSimulationEventCallback(nullptr);
    Super::OnWillDestroy();
}

bool PhysicsManager::GetIgnoreLayerCollision(int32_t layerA, int32_t layerB) const
{
    // Layers index a matrix of 32 rows with 32 bits each. A number outside it is reported and
    // counts as not ignored.
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31)
    {
        LogReport(kLogModeError, 0, "layer numbers must be between 0 and %d", 31);
        return false;
    }
    // A clear bit means ignored: with row 8 at 0xFFFFFDFF, bit 9 is clear and layers 8 and 9
    // ignore each other. Only layerA's row is read, so the answer is independent of the argument
    // order only while the matrix is symmetric.
    return (m_LayerCollisionMatrix[layerA] & (1u << layerB)) == 0;
}

physx::PxFilterFlags PhysicsManager::FilterShader(physx::PxFilterObjectAttributes attributes0,
                                                  physx::PxFilterData filterData0,
                                                  physx::PxFilterObjectAttributes attributes1,
                                                  physx::PxFilterData filterData1,
                                                  physx::PxPairFlags& pairFlags, const void*, physx::PxU32)
{
    using namespace physx;
    // PhysX may call the filter shader from worker threads during the step, so it must only read
    // shared state. The low byte of word0 is the layer.
    const PhysicsManager* manager = FindPhysicsManager();
    const bool ignoredLayers = manager != nullptr && manager->GetIgnoreLayerCollision(
                                                         static_cast<int32_t>(filterData0.word0 & 0xFF),
                                                         static_cast<int32_t>(filterData1.word0 & 0xFF));
    bool ignoredPair = false;
    const bool carry0 = filterData0.word1 != 0 || filterData0.word3 != 0;
    const bool carry1 = filterData1.word1 != 0 || filterData1.word3 != 0;
    // Both addresses must be present, because both are dereferenced; a shape without a collider
    // address skips the pair check.
    if (carry0 && carry1)
        ignoredPair =
            ColliderOfFilterData(filterData0)->IsIgnoringCollisionWith(*ColliderOfFilterData(filterData1));
    const bool excluded = ((filterData0.word2 | filterData1.word2) & 0x10) != 0;
    // Any one of the three reasons drops the pair, and pairFlags is then left as it came in.
    if (excluded || ignoredLayers || ignoredPair)
        return PxFilterFlags(PxFilterFlag::eSUPPRESS);

    // Above the layer byte, word0 carries the pair flags that a shape asks for, and one side
    // asking is enough. A word0 of 0x1C05 means layer 5 and flags 0x1C, that is touch found (4),
    // persists (8) and lost (16).
    PxU16 flags = static_cast<PxU16>((filterData0.word0 | filterData1.word0) >> 8);
    const bool trigger = ((attributes0 | attributes1) & PxFilterObjectFlag::eTRIGGER) != 0;
    // A trigger on either side makes it a trigger pair. Its 0x414 contains 4 and 16, so found and
    // lost are reported even if neither shape asked; DispatchEvents relies on both.
    flags |= trigger ? 0x414 : 0x401;
    const PxU32 a = filterData0.word2;
    const PxU32 b = filterData1.word2;
    // A bit in one word matches the bit two places higher in the other, whichever side holds
    // which: a = 0x1 and b = 0x4 match, because b >> 2 is 0x1. The mask drops results at bits 2
    // and 3, so a = 0x4 with b = 0x10 does not count.
    if ((((a & (b >> 2)) | (b & (a >> 2))) & 0x3FF3) != 0)
        flags |= 0x801;
    pairFlags = PxPairFlags(flags, 0);
    return PxFilterFlags(PxFilterFlag::eDEFAULT);
}

void PhysicsManager::AddDeferredMessage(const char* message, Component* component, bool isWarning)
{
    // The manager owns the entry until it is printed, removed or discarded on destruction. It
    // keeps the component's instance ID and not its pointer, as the component may be gone by the
    // time the message is printed.
    DeferredMessage* entry = PLIMO_NEW(DeferredMessage, kMemPhysics);
    entry->text = core::string(message, kMemPhysics);
    entry->componentInstanceID = component != nullptr ? component->GetInstanceID() : 0;
    entry->isWarning = isWarning;
    m_DeferredMessages.push_back(entry);
}

void PhysicsManager::RemoveDeferredMessage(const char* message, const Component* component)
{
    const int32_t instanceID = component != nullptr ? component->GetInstanceID() : 0;
    // Walks backwards so that erasing an entry does not make the loop skip the one after it. All
    // entries with the same text and component go, duplicates included; a null component matches
    // entries stored with ID 0.
    for (size_t i = m_DeferredMessages.size(); i-- > 0;)
    {
        DeferredMessage* entry = m_DeferredMessages[i];
        if (entry->componentInstanceID != instanceID || entry->text != message)
            continue;
        PLIMO_DELETE(entry, kMemPhysics);
        m_DeferredMessages.erase(m_DeferredMessages.begin() + i);
    }
}

void PhysicsManager::PrintDeferredMessages()
{
    for (DeferredMessage* message : m_DeferredMessages)
    {
        // Looked up afresh, since the component may have been destroyed after the message was
        // queued; the cast below then yields null and no mesh name is added.
        Object* component = Object::IDToPointer(message->componentInstanceID);
        core::string text = message->text;
        text += " ";
        text += BuildHierarchyPath(component);
        const MeshCollider* meshCollider = dynamic_cast<const MeshCollider*>(component);
        if (meshCollider != nullptr)
        {
            if (Object* mesh = Object::IDToPointer(meshCollider->GetSharedMeshInstanceID()))
            {
                text += " Mesh name \"";
                text += mesh->GetName();
                text += "\"";
            }
        }
        LogMessageOnce(text, message->isWarning ? kLogModeWarning : kLogModeScriptError,
                       message->componentInstanceID);
        PLIMO_DELETE(message, kMemPhysics);
    }
    m_DeferredMessages.clear();
}

void PhysicsManager::Simulate(float step)
{
    // The negated comparison refuses zero and NaN as well as negative steps.
    if (!(step > 0.0f))
    {
        LogReport(
            kLogModeWarning, 0,
            "Physics.Simulate(...) was called with a negative time. This is not supported therefore the "
            "simulation was not run.");
        return;
    }
    // The flag stays set until the events are dispatched and the removed pairs erased. A nested
    // step would change the event lists and trigger sets while DispatchEvents is walking them.
    if (m_InSimulation)
    {
        LogReport(kLogModeWarning, 0,
                  "Physics.Simulate(...) was called from a physics callback. This is not supported as it can "
                  "cause many side effects therefore the simulation was not run.");
        return;
    }
    // Printed before the checks below, so queued messages come out even when no step is run.
    PrintDeferredMessages();
    physx::PxScene* scene = GetPhysicsScene();
    if (!IsPhysicsStarted() || scene == nullptr)
        return;
    physx::PxSimulationStatistics statistics;
    scene->getSimulationStatistics(statistics);
    // Static shapes alone make no contacts; the kit offers no visual debugger that would want the step.
    if (statistics.nbDynamicBodies == 0)
        return;

    m_InSimulation = true;
    const PhysicsTimeSource& time = GetPhysicsTimeSource();
    m_LastStepTime = time.fixedTime != nullptr ? time.fixedTime() : 0.0;
    m_LastStepLength = step;
    CompletionTask& completion = GetCompletionTask();
    // The order matters: Prepare takes the caller's reference, simulate hands the task to the kit
    // as the step's continuation, and only then is the caller's reference dropped. Dropped
    // earlier, the task could run before the step had begun.
    completion.Prepare(*scene);
    scene->simulate(step, &completion, nullptr, 0, true);
    completion.removeReference();
    completion.WaitUntilDone();
    // The kit calls onTrigger and onContact from inside this fetch, so the event lists are
    // complete when it returns.
    scene->fetchResults(true);
    // Moved dynamic actors would write their poses back here, with the colliders' transform message off;
    // none exist.
    {
        // The recorded events and the trigger sets hold raw collider pointers, so a message
        // handler must not free a collider before DispatchEvents is through.
        ScopedDisallowedCalls noImmediateDestruction;
        DispatchEvents();
    }
    // Only now, with no loop running over the sets, can entries be taken out of them.
    EraseRemovedPairs(m_TriggerStaySet, m_StayEraseList);
    EraseRemovedPairs(m_TriggerEnterSet, m_EnterEraseList);
    m_InSimulation = false;
}

void PhysicsManager::onConstraintBreak(physx::PxConstraintInfo*, physx::PxU32)
{
    // No constraint exists without rigid bodies.
}

void PhysicsManager::onWake(physx::PxRigidStatic**, physx::PxU32)
{
}

void PhysicsManager::onSleep(physx::PxRigidStatic**, physx::PxU32)
{
}

void PhysicsManager::onTrigger(physx::PxTriggerPair* pairs, physx::PxU32 count)
{
    using namespace physx;
    for (PxU32 i = 0; i < count; ++i)
    {
        const PxTriggerPair& pair = pairs[i];
        TriggerEvent event{static_cast<int32_t>(pair.status), nullptr, nullptr};
        // A removed shape must not be dereferenced, so its userData is out of reach. The shape
        // pointers serve only as a key, and the colliders come from the pair stored when the touch
        // was found.
        if ((pair.flags &
             (PxTriggerPairFlag::eREMOVED_SHAPE_TRIGGER | PxTriggerPairFlag::eREMOVED_SHAPE_OTHER)) != 0)
        {
            const TriggerPairKey key{pair.triggerShape, pair.otherShape};
            bool found = false;
            TriggerPairSet* sets[] = {&m_TriggerStaySet, &m_TriggerEnterSet};
            dynamic_array<TriggerPairKey>* eraseLists[] = {&m_StayEraseList, &m_EnterEraseList};
            for (int s = 0; s < 2; ++s)
            {
                TriggerPairSet::iterator it = sets[s]->find(key);
                // A pair already marked has been dealt with, for instance by RemoveTriggerPairsOf.
                // If neither set yields a live pair, the event is dropped.
                if (it == sets[s]->end() || it->second.removed)
                    continue;
                it->second.removed = 1;
                eraseLists[s]->push_back(key);
                event.trigger = it->second.trigger;
                event.other = it->second.other;
                found = true;
            }
            if (!found)
                continue;
        }
        else
        {
            event.trigger = static_cast<Collider*>(pair.triggerShape->userData);
            event.other = static_cast<Collider*>(pair.otherShape->userData);
        }
        m_TriggerEvents.push_back(event);
    }
}

void PhysicsManager::onContact(const physx::PxContactPairHeader& pairHeader,
                               const physx::PxContactPair* pairs, physx::PxU32 count)
{
    using namespace physx;
    // With an actor gone the whole report is skipped; with only a shape gone, just that pair. This
    // keeps the userData reads below on live shapes.
    if ((pairHeader.flags &
         (PxContactPairHeaderFlag::eREMOVED_ACTOR_0 | PxContactPairHeaderFlag::eREMOVED_ACTOR_1)) != 0)
        return;
    dynamic_array<PxContactPairPoint> points(kMemTempAlloc);
    for (PxU32 i = 0; i < count; ++i)
    {
        const PxContactPair& pair = pairs[i];
        if ((pair.flags & (PxContactPairFlag::eREMOVED_SHAPE_0 | PxContactPairFlag::eREMOVED_SHAPE_1)) != 0)
            continue;
        CollisionRecord record{};
        record.events = pair.events;
        record.colliderA = static_cast<Collider*>(pair.shapes[0]->userData);
        record.colliderB = static_cast<Collider*>(pair.shapes[1]->userData);
        // Kept as an index because the contact array may move while it grows. If the first pair
        // has 3 contacts, the second starts at 3; DispatchEvents turns the indices into pointers.
        record.firstContact = static_cast<uint32_t>(m_CollisionContacts.size());
        points.resize_uninitialized(pair.contactCount);
        // The kit returns how many points it really wrote, and only those are read from the
        // uninitialised buffer.
        const PxU32 extracted = pair.extractContacts(points.data(), pair.contactCount);
        const bool impulses = (pair.flags & PxContactPairFlag::eINTERNAL_HAS_IMPULSES) != 0;
        for (PxU32 p = 0; p < extracted; ++p)
        {
            const PxContactPairPoint& point = points[p];
            // The back pointer stays null for now, since the record is still a local and will be
            // copied into the event array.
            CollisionContact contact{nullptr,
                                     record.colliderA,
                                     record.colliderB,
                                     Vector3f(point.position.x, point.position.y, point.position.z),
                                     Vector3f(point.normal.x, point.normal.y, point.normal.z),
                                     point.separation};
            m_CollisionContacts.push_back(contact);
            // The record's impulse is the sum over its contact points, and stays untouched when
            // the pair carries no impulses.
            if (impulses)
                record.impulse += Vector3f(point.impulse.x, point.impulse.y, point.impulse.z);
        }
        record.contactCount = extracted;
        m_CollisionEvents.push_back(record);
    }
}

void PhysicsManager::DeliverTrigger(const MessageDef& message, Collider& trigger, Collider& other)
{
    // Each side receives the other collider as its argument, the trigger's game object first.
    MessageData toTrigger(message.parameterType, &other);
    trigger.SendMessageToGameObject(message, toTrigger);
    MessageData toOther(message.parameterType, &trigger);
    other.SendMessageToGameObject(message, toOther);
}

void PhysicsManager::DispatchEvents()
{
    for (size_t i = 0; i < m_TriggerEvents.size(); ++i)
    {
        // A copy, so the event stays valid even if the array changes while messages are sent.
        // Colliders that have lost their shape by now get no message.
        const TriggerEvent event = m_TriggerEvents[i];
        if (event.trigger == nullptr || event.other == nullptr || !event.trigger->HasShape() ||
            !event.other->HasShape())
            continue;
        const TriggerPairKey key{event.trigger->GetShape(), event.other->GetShape()};
        if (event.status == physx::PxPairFlag::eNOTIFY_TOUCH_LOST)
        {
            // The pair can be in both sets after AddTriggerPairsToStaySet, so both are marked.
            // This happens before the exit messages, and the stay loop below then passes over the
            // pair.
            MarkRemoved(m_TriggerStaySet, m_StayEraseList, key);
            MarkRemoved(m_TriggerEnterSet, m_EnterEraseList, key);
            DeliverTrigger(kOnTriggerExit, *event.trigger, *event.other);
        }
        else if (event.status == physx::PxPairFlag::eNOTIFY_TOUCH_FOUND)
        {
            // One listening side is enough for the stay set. Such a pair gets its first stay
            // message in this same dispatch, from the loop below, right after the enter messages.
            const bool stays =
                Listens(*event.trigger, kOnTriggerStay) || Listens(*event.other, kOnTriggerStay);
            TriggerPairSet& set = stays ? m_TriggerStaySet : m_TriggerEnterSet;
            // Overwrites an entry still marked from an earlier loss and makes it live again;
            // EraseRemovedPairs then leaves it alone.
            set[key] = TriggerPair{0, event.trigger, event.other};
            DeliverTrigger(kOnTriggerEnter, *event.trigger, *event.other);
        }
    }
    m_TriggerEvents.clear();

    for (TriggerPairSet::iterator it = m_TriggerStaySet.begin(); it != m_TriggerStaySet.end(); ++it)
    {
        TriggerPair& pair = it->second;
        if (pair.removed)
            continue;
        // A collider that has been given another shape no longer matches the key. The old pair
        // gets no more stay messages and is only marked, because erasing it here would disturb the
        // iteration.
        if (pair.trigger->GetShape() == it->first.triggerShape &&
            pair.other->GetShape() == it->first.otherShape)
            DeliverTrigger(kOnTriggerStay, *pair.trigger, *pair.other);
        else
        {
            pair.removed = 1;
            m_StayEraseList.push_back(it->first);
        }
    }

    // Both arrays have their final size now, so pointers into them hold until they are cleared at
    // the end.
    for (CollisionRecord& record : m_CollisionEvents)
        record.contacts = m_CollisionContacts.data() + record.firstContact;
    for (CollisionContact& contact : m_CollisionContacts)
        contact.collision = nullptr;
    for (size_t i = 0; i < m_CollisionEvents.size(); ++i)
    {
        CollisionRecord& record = m_CollisionEvents[i];
        for (uint32_t c = 0; c < record.contactCount; ++c)
            m_CollisionContacts[record.firstContact + c].collision = &record;
        // A record can carry several flags, and this table fixes the order: events of 20 (4 + 16)
        // send enter, then exit. Stay comes last.
        const struct
        {
            int32_t event;
            const MessageDef* message;
        } kOrder[] = {{physx::PxPairFlag::eNOTIFY_TOUCH_FOUND, &kOnCollisionEnter},
                      {physx::PxPairFlag::eNOTIFY_TOUCH_LOST, &kOnCollisionExit},
                      {physx::PxPairFlag::eNOTIFY_TOUCH_PERSISTS, &kOnCollisionStay}};
        for (const auto& entry : kOrder)
        {
            if ((record.events & entry.event) == 0)
                continue;
            MessageData data(&BuiltinValueTypes::Collision, nullptr);
            // Receivers get the address of the record itself, which is valid only until the arrays
            // are cleared.
            data.value = reinterpret_cast<uintptr_t>(&record);
            // The same record goes out twice, so the flag must be set before each send to tell the
            // receiver which side it is.
            record.deliveredToSecondParty = 0;
            if (record.colliderA != nullptr)
                record.colliderA->SendMessageToGameObject(*entry.message, data);
            record.deliveredToSecondParty = 1;
            if (record.colliderB != nullptr)
                record.colliderB->SendMessageToGameObject(*entry.message, data);
        }
    }
    m_CollisionEvents.clear();
    m_CollisionContacts.clear();
}

void PhysicsManager::MarkRemoved(TriggerPairSet& set, dynamic_array<TriggerPairKey>& eraseList,
                                 const TriggerPairKey& key)
{
    TriggerPairSet::iterator it = set.find(key);
    // Marking twice is harmless: a key is queued only when its pair goes from live to removed.
    if (it == set.end() || it->second.removed)
        return;
    it->second.removed = 1;
    eraseList.push_back(key);
}

void PhysicsManager::EraseRemovedPairs(TriggerPairSet& set, dynamic_array<TriggerPairKey>& eraseList)
{
    for (const TriggerPairKey& key : eraseList)
    {
        TriggerPairSet::iterator it = set.find(key);
        // The flag is tested again because the pair may have been found anew after it was queued.
        // A key queued twice is harmless too, since the second lookup finds nothing.
        if (it != set.end() && it->second.removed)
            set.erase(it);
    }
    eraseList.clear();
}

void PhysicsManager::ClearTriggerSets()
{
    // The erase lists go together with the sets they refer to. No exit messages are sent from
    // here.
    m_TriggerStaySet.clear();
    m_StayEraseList.clear();
    m_TriggerEnterSet.clear();
    m_EnterEraseList.clear();
}

void PhysicsManager::AddTriggerPairsToStaySet(const Collider& collider)
{
    for (const auto& entry : m_TriggerEnterSet)
    {
        const TriggerPair& pair = entry.second;
        // The pair is copied and stays in the enter set as well, which is why removal always has
        // to look at both sets.
        if (!pair.removed && (pair.trigger == &collider || pair.other == &collider))
            m_TriggerStaySet[entry.first] = pair;
    }
}

void PhysicsManager::RemoveTriggerPairsOf(const Collider& collider)
{
    TriggerPairSet* sets[] = {&m_TriggerStaySet, &m_TriggerEnterSet};
    dynamic_array<TriggerPairKey>* eraseLists[] = {&m_StayEraseList, &m_EnterEraseList};
    for (int s = 0; s < 2; ++s)
    {
        for (auto& entry : *sets[s])
        {
            TriggerPair& pair = entry.second;
            if (pair.removed || (pair.trigger != &collider && pair.other != &collider))
                continue;
            // Marked and queued instead of erased, so this may be called from a message handler
            // while the stay set is being walked. The entry is skipped until Simulate erases it.
            pair.removed = 1;
            eraseLists[s]->push_back(entry.first);
        }
    }
}

void PhysicsManager::ResetSceneIfEmpty()
{
    if (!IsPhysicsStarted())
        return;
    ClearTriggerSets();
    physx::PxScene* scene = GetPhysicsScene();
    scene->fetchResults(true);
    // The scene is rebuilt only when neither dynamic nor static actors remain in it.
    if (scene->getNbActors(physx::PxActorTypeFlag::eRIGID_DYNAMIC) != 0 ||
        scene->getNbActors(physx::PxActorTypeFlag::eRIGID_STATIC) != 0)
        return;
    // The materials give up their kit objects before the scene is recreated and are loaded again
    // afterwards, from this same list.
    dynamic_array<Object*> materials(kMemTempAlloc);
    Object::FindObjectsOfType(PhysicMaterial::GetClassTypeRecord(), materials);
    for (Object* material : materials)
        static_cast<PhysicMaterial*>(material)->ReleaseKitMaterial();
    // The adaptive force and PCM settings are handed over when a scene is created; PostLoad does
    // not pass them on.
    RecreatePhysicsScene(m_EnableAdaptiveForce, m_EnablePCM);
    // Asks for the scene again, because the local pointer still names the old one. The new scene
    // needs the event callback, and the final PostLoad gives it gravity, bounce threshold and
    // default material.
    GetPhysicsScene()->setSimulationEventCallback(this);
    for (Object* material : materials)
        material->PostLoad(kPostLoadDefault);
    PostLoad(kPostLoadDefault);
}
