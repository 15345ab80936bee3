/*
 * Builds the bodies and the message log that physics tests share. MakeBody creates a game object
 * with a box collider and a PhysicsMessageRecorder, whose class callbacks turn each trigger or
 * collision message into one line of a process-wide log. A physics manager has to be installed
 * around the bodies' lifetime: InstallPhysicsManager first, then MakeBody and DestroyBody, then
 * UninstallPhysicsManager.
 */
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Runtime/Physics/Colliders/PrimitiveColliders.h"
#include "Runtime/Physics/Kit/PhysicsKitObjects.h"
#include "Runtime/Physics/Manager/PhysicsManager.h"
#include "Runtime/Physics/Module/ScriptCollision.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Testing/ObjectModelTestEnvironment.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

PLIMO_REGISTER_CLASS(PhysicsMessageRecorder, 900601, .initializer = &PhysicsMessageRecorder::InitializeClass);

// Zero until InitializeClass fills it in, so before that even a recorder with listensForStay set
// asks for nothing.
uint32_t PhysicsMessageRecorder::stayMask = 0;

namespace
{
// Every test program of this folder links this source, also when only its threaded cases are built.
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);

// Names the other party by the recorder beside it. Null, an object that is no component, a
// component without a game object and a game object without a recorder all give "?".
std::string TagOf(Object* object)
{
    Component* component = dynamic_cast<Component*>(object);
    if (component == nullptr || component->GetGameObjectPtr() == nullptr)
        return "?";
    PhysicsMessageRecorder* recorder = component->GetGameObject().QueryComponent<PhysicsMessageRecorder>();
    return recorder != nullptr ? recorder->tag : "?";
}

// The callback is not told which message arrived, so each message gets its own instantiation with
// the name fixed at compile time. A recorder tagged "a" touched by "b" logs "a:", the message's
// name and ":b".
template <const MessageDef& Message>
void RecordTrigger(Object* receiver, int, MessageData& data)
{
    PhysicsMessageLog().push_back(static_cast<PhysicsMessageRecorder*>(receiver)->tag + ":" + Message.name +
                                  ":" + TagOf(data.GetObject()));
}

template <const MessageDef& Message>
void RecordCollision(Object* receiver, int, MessageData& data)
{
    // For collisions the message value carries the address of the record, not the other collider.
    // The view then picks the collider opposite the receiver.
    const CollisionRecord& record = *reinterpret_cast<const CollisionRecord*>(data.value);
    const ScriptCollisionView view = MakeScriptCollisionView(record);
    PhysicsMessageLog().push_back(static_cast<PhysicsMessageRecorder*>(receiver)->tag + ":" + Message.name +
                                  ":" + TagOf(reinterpret_cast<Object*>(view.otherCollider)) +
                                  (record.deliveredToSecondParty ? "/second" : ""));
}
} // namespace

void PhysicsMessageRecorder::InitializeClass()
{
    MessageDispatchTable& table = GetMessageHandler();
    table.RegisterClassCallback(GetClassTypeRecord(), kOnTriggerEnter, &RecordTrigger<kOnTriggerEnter>);
    table.RegisterClassCallback(GetClassTypeRecord(), kOnTriggerStay, &RecordTrigger<kOnTriggerStay>);
    table.RegisterClassCallback(GetClassTypeRecord(), kOnTriggerExit, &RecordTrigger<kOnTriggerExit>);
    table.RegisterClassCallback(GetClassTypeRecord(), kOnCollisionEnter, &RecordCollision<kOnCollisionEnter>);
    table.RegisterClassCallback(GetClassTypeRecord(), kOnCollisionStay, &RecordCollision<kOnCollisionStay>);
    table.RegisterClassCallback(GetClassTypeRecord(), kOnCollisionExit, &RecordCollision<kOnCollisionExit>);
    // A mask has 32 bits, so the message index is folded: index 37 would set bit 5.
    stayMask = 1u << (kOnTriggerStay.messageIndex % 32);
}

// A function-local static is built on first use, so callers need not care about initialisation
// order. Nothing here empties it, and lines stay until a caller clears them.
std::vector<std::string>& PhysicsMessageLog()
{
    static std::vector<std::string> log;
    return log;
}

PhysicsManager& InstallPhysicsManager()
{
    PhysicsManager* manager = static_cast<PhysicsManager*>(
        Object::CreateObjectOfType(PhysicsManager::GetClassTypeRecord(), 0, kMemBaseObject));
    SetGameManager(kPhysicsManager, manager);
    return *manager;
}

void UninstallPhysicsManager(PhysicsManager& manager)
{
    // The table entry is cleared before the manager is freed, so a lookup never yields a dangling
    // pointer.
    SetGameManager(kPhysicsManager, nullptr);
    Object::DestroyAndFree(&manager);
}

PhysicsTestBody MakeBody(const char* tag, bool trigger)
{
    PhysicsTestBody body;
    body.gameObject =
        NewGameObjectWithComponents(tag, "Transform", "BoxCollider", "PhysicsMessageRecorder", nullptr);
    body.collider = body.gameObject->QueryComponent<BoxCollider>();
    // Set before the shape is read below, so the returned shape belongs to a collider already in
    // its trigger state.
    body.collider->SetIsTrigger(trigger);
    body.recorder = body.gameObject->QueryComponent<PhysicsMessageRecorder>();
    body.recorder->tag = tag;
    // A collider on an active game object places its own shape.
    if (!body.collider->HasShape())
        body.collider->PostLoad(kPostLoadDefault);
    body.shape = body.collider->GetShape();
    // Both shape and actor are null if the collider ended up without a shape.
    body.actor = body.shape != nullptr ? body.shape->getActor() : nullptr;
    return body;
}

// The collider and recorder go with the game object, so none of the pointers left in body may be
// used afterwards.
void DestroyBody(PhysicsTestBody& body)
{
    DestroyObjectImmediateChecked(body.gameObject, true);
}
