/*
 * Starts the object model for the test program and supplies the recording components, the probe
 * object and the game object helpers. The gtest environment registers the types, prepares the
 * message handler and runs the class initializers, through which the components register their
 * callbacks. From then on the callbacks and overrides leave their traces in TestEventLog or in
 * fields of the receiver, where tests read them.
 */
#include "Runtime/SceneGraph/Tests/TestObjects.h"

#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Objects/InstanceIDMap.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <gtest/gtest.h>

// The initializer is only stored here; it runs later, from CallClassInitializers in the
// environment's SetUp.
PLIMO_REGISTER_CLASS(RecordingComponent, 900001, .initializer = &RecordingComponent::InitializeClass);
PLIMO_REGISTER_CLASS(DerivedRecordingComponent, 900002);
PLIMO_REGISTER_CLASS(OverridingComponent, 900003, .initializer = &OverridingComponent::InitializeClass);
PLIMO_REGISTER_CLASS(ScriptLikeComponent, 900004, .initializer = &ScriptLikeComponent::InitializeClass);
PLIMO_REGISTER_CLASS(ProbeObject, 900006);

// The result goes through a pointer because the object is gone afterwards; the target has to
// outlive it, and null means nobody is asking.
ProbeObject::~ProbeObject()
{
    if (destructed != nullptr)
        *destructed = true;
}

void ProbeObject::OnWillDestroy()
{
    // Records whether the instance ID still leads to this object at the time of the call.
    if (inMapAtWillDestroy != nullptr)
        *inMapAtWillDestroy = Object::FindInstanceIDInMap(GetInstanceID()) == this;
    if (idAtWillDestroy != nullptr)
        *idAtWillDestroy = GetInstanceID();
}

// Created on first use and kept for the whole process, so entries from one test remain until
// something clears them.
std::vector<std::string>& TestEventLog()
{
    static std::vector<std::string> log;
    return log;
}

namespace
{
ObjectModelStartState s_StartState;

void Record(const RecordingComponent& self, const std::string& event)
{
    TestEventLog().push_back(self.tag + ":" + event);
}

// The cast relies on the callback being registered for RecordingComponent's own type record.
void OnLayersChanged(Object* receiver, int, MessageData&)
{
    static_cast<RecordingComponent*>(receiver)->layersChanged++;
}

void OnDidRemoveComponent(Object* receiver, int, MessageData& data)
{
    RecordingComponent& self = *static_cast<RecordingComponent*>(receiver);
    // Stored before the hook runs, so the hook already finds the removed object in the list.
    self.removedSeen.push_back(data.GetObject());
    if (self.onMessage != nullptr)
        self.onMessage(self, data);
}

void OnOwnLayersChanged(Object* receiver, int, MessageData&)
{
    static_cast<OverridingComponent*>(receiver)->ownLayersChanged++;
}

// One function receives every message; the index tells them apart and is turned into a name for
// the record.
void ScriptHandler(Object* receiver, int messageIndex, MessageData&)
{
    static_cast<ScriptLikeComponent*>(receiver)->received.push_back(
        GetMessageHandler().GetMessageByIndex(messageIndex)->name);
}

bool ScriptQuery(Object* receiver, int, MessageData&)
{
    return static_cast<ScriptLikeComponent*>(receiver)->answersQuery;
}

// Starts the object model as the engine start does, with the classes this program links (the scene
// graph's and the test stand-ins) in place of the engine's class list.
class ObjectModelEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // Read before any object is made here, since adding objects may grow the map.
        s_StartState.initialBucketCount = GetInstanceIDMap()->bucket_count();
        TypeRegistry& registry = GetTypeRegistry();
        // The order matters: types are registered before indices are assigned to them, the message
        // handler is initialized before the class initializers register callbacks with it, and the
        // supported bits are built once those callbacks are known.
        RegisterBuiltinValueTypes(registry);
        RegisterStaticClasses();
        registry.AssignRuntimeTypeIndices();
        GetMessageHandler().Initialize(&registry, Object::GetClassTypeRecord());
        registry.CallClassInitializers();
        registry.CallClassPostInitializers();
        GetMessageHandler().BuildSupportedBits();

        // The first objects of the process, before any test made one.
        GameObject* first = NewObject<GameObject>();
        GameObject* second = NewObject<GameObject>();
        // Both objects are alive together when their IDs are taken, and the IDs are saved before
        // the objects are freed.
        s_StartState.firstRuntimeInstanceID = first->GetInstanceID();
        s_StartState.secondRuntimeInstanceID = second->GetInstanceID();
        Object::DestroyAndFree(first);
        Object::DestroyAndFree(second);
    }
    void TearDown() override
    {
        GetMessageHandler().Clear();
        GetTypeRegistry().CallClassCleanups();
    }
};

// Runs during static initialization, so gtest knows the environment before the tests start. gtest
// takes ownership and deletes it.
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModelEnvironment);
} // namespace

const ObjectModelStartState& GetObjectModelStartState()
{
    return s_StartState;
}

void RecordingComponent::InitializeClass()
{
    GetMessageHandler().RegisterClassCallback(GetClassTypeRecord(), kOnLayersChanged, &OnLayersChanged);
    GetMessageHandler().RegisterClassCallback(GetClassTypeRecord(), kOnDidRemoveComponent,
                                              &OnDidRemoveComponent, Component::GetClassTypeRecord());
}

void RecordingComponent::PostLoad(PostLoadMode mode)
{
    // The mode is appended as a number: tag "a" with mode 2 gives "a:PostLoad2".
    Record(*this, "PostLoad" + std::to_string(mode));
}

void RecordingComponent::Deactivate(int mode)
{
    // Logged before the hook, so whatever the hook triggers is recorded after it.
    Record(*this, "Deactivate" + std::to_string(mode));
    if (onDeactivate != nullptr)
        onDeactivate(*this);
}

void RecordingComponent::WillDestroyGameObject()
{
    Record(*this, "WillDestroyGameObject");
}

void RecordingComponent::SupportedMessagesChanged(uint32_t mask)
{
    Record(*this, "SupportedMessagesChanged" + std::to_string(mask));
}

void OverridingComponent::InitializeClass()
{
    // Counts in ownLayersChanged, apart from layersChanged, so a test can tell which handler ran.
    GetMessageHandler().RegisterClassCallback(GetClassTypeRecord(), kOnLayersChanged, &OnOwnLayersChanged);
}

void ScriptLikeComponent::InitializeClass()
{
    GetMessageHandler().RegisterAllMessagesHandler(GetClassTypeRecord(), &ScriptHandler, &ScriptQuery);
}

GameObject* NewGameObjectWithTransform(const char* name)
{
    GameObject* gameObject = NewObject<GameObject>();
    gameObject->SetName(name);
    Transform* transform = NewObject<Transform>();
    transform->ResetDefaults();
    // The transform is the first component, at index 0, and later ones follow it. The object is
    // returned without being activated; a test that needs it active calls Activate.
    gameObject->AddComponentInternal(transform);
    return gameObject;
}

Transform* TransformOf(GameObject* gameObject)
{
    return gameObject->QueryComponent<Transform>();
}

void DestroyGameObject(GameObject* gameObject)
{
    // Children are detached as roots and so outlive the parent. Taking the last one each time
    // relies on every detach lowering the count: three children go in the order 2, 1, 0.
    if (Transform* transform = TransformOf(gameObject))
    {
        while (transform->GetChildrenCount() > 0)
            transform->GetChild(transform->GetChildrenCount() - 1).DetachAsRoot();
    }
    // Sent while all components are still attached, so each can still be reached.
    gameObject->WillDestroyGameObject();
    if (Transform* transform = TransformOf(gameObject))
        transform->RemoveFromParent();
    // Works from the end, so a transform at index 0 goes last. Each component leaves the list
    // before it is freed, and the game object never holds a pointer to a freed one.
    while (gameObject->GetComponentCount() > 0)
    {
        Component* component = &gameObject->GetComponentAtIndex(gameObject->GetComponentCount() - 1);
        gameObject->RemoveComponentAtIndex(gameObject->GetComponentCount() - 1);
        Object::DestroyAndFree(component);
    }
    Object::DestroyAndFree(gameObject);
}
