#pragma once

#include "Runtime/SceneGraph/GameObjects/Component.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/MessageData.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <string>
#include <vector>

// What test components saw, in order: "<name>:<event>".
std::vector<std::string>& TestEventLog();

// A component that records its hooks and a message or two; class ID from the test range.
class RecordingComponent : public Component
{
    PLIMO_DECLARE_OBJECT_CLASS(RecordingComponent, Component)
public:
    RecordingComponent(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass();

    void PostLoad(PostLoadMode mode) override;
    void Deactivate(int mode) override;
    void WillDestroyGameObject() override;
    void SupportedMessagesChanged(uint32_t mask) override;
    uint32_t GetSupportedMessagesMask() const override { return supportedMask; }

    std::string tag = "c";
    uint32_t supportedMask = 0;
    // Run from Deactivate, for re-entrancy cases.
    void (*onDeactivate)(RecordingComponent& self) = nullptr;
    // Run from the removal message, for list-changes-during-send cases.
    void (*onMessage)(RecordingComponent& self, MessageData& data) = nullptr;
    int layersChanged = 0;
    std::vector<Object*> removedSeen;
};

// Derives from RecordingComponent and registers nothing itself: it inherits the handlers.
class DerivedRecordingComponent : public RecordingComponent
{
    PLIMO_DECLARE_OBJECT_CLASS(DerivedRecordingComponent, RecordingComponent)
public:
    DerivedRecordingComponent(MemLabelIdentifier label, ObjectCreationMode mode)
        : RecordingComponent(label, mode)
    {
    }
};

// Overrides one inherited handler with its own.
class OverridingComponent : public RecordingComponent
{
    PLIMO_DECLARE_OBJECT_CLASS(OverridingComponent, RecordingComponent)
public:
    OverridingComponent(MemLabelIdentifier label, ObjectCreationMode mode) : RecordingComponent(label, mode)
    {
    }
    static void InitializeClass();
    int ownLayersChanged = 0;
};

// Stands for a script component: one all-messages handler.
class ScriptLikeComponent : public Component
{
    PLIMO_DECLARE_OBJECT_CLASS(ScriptLikeComponent, Component)
public:
    ScriptLikeComponent(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass();
    std::vector<std::string> received;
    bool answersQuery = true;
};

template <typename T>
T* NewObject()
{
    return static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject));
}

// A new inactive game object with a Transform.
GameObject* NewGameObjectWithTransform(const char* name);
Transform* TransformOf(GameObject* gameObject);
// Destroys the components first, then the game object; its children are not followed but stay behind
// as roots.
void DestroyGameObject(GameObject* gameObject);

// A bare object that records its destruction steps.
class ProbeObject : public EditorExtension
{
    PLIMO_DECLARE_OBJECT_CLASS(ProbeObject, EditorExtension)
public:
    ProbeObject(MemLabelIdentifier label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    ~ProbeObject() override;
    void OnWillDestroy() override;

    // Filled by OnWillDestroy: whether the map still held the object and the ID it still had.
    bool* inMapAtWillDestroy = nullptr;
    int32_t* idAtWillDestroy = nullptr;
    bool* destructed = nullptr;
};

// What the environment saw before any test ran.
struct ObjectModelStartState
{
    int32_t firstRuntimeInstanceID;
    int32_t secondRuntimeInstanceID;
    size_t initialBucketCount;
};
const ObjectModelStartState& GetObjectModelStartState();
