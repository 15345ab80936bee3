#pragma once

#include "Runtime/SceneGraph/Behaviours/Behaviour.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <functional>
#include <string>
#include <vector>

// Stand-ins for engine classes of higher subsystems, under their real names and class IDs; the scene
// graph's test program links none of those subsystems.
#define PLIMO_TEST_GLOBAL_MANAGER(Name)                                                                      \
    class Name : public GlobalGameManager                                                                    \
    {                                                                                                        \
        PLIMO_DECLARE_OBJECT_CLASS(Name, GlobalGameManager)                                                  \
    public:                                                                                                  \
        Name(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}          \
    };
PLIMO_TEST_GLOBAL_MANAGER(PlayerSettings)
PLIMO_TEST_GLOBAL_MANAGER(InputManager)
PLIMO_TEST_GLOBAL_MANAGER(BuildSettings)
PLIMO_TEST_GLOBAL_MANAGER(GraphicsSettings)
PLIMO_TEST_GLOBAL_MANAGER(QualitySettings)
PLIMO_TEST_GLOBAL_MANAGER(RuntimeInitializeOnLoadManager)
#undef PLIMO_TEST_GLOBAL_MANAGER

class PreloadData : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(PreloadData, NamedObject)
public:
    PreloadData(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    std::vector<int32_t> assets;
};

// A behaviour that keeps no manager list of its own.
class PlainBehaviour : public Behaviour
{
    PLIMO_DECLARE_OBJECT_CLASS(PlainBehaviour, Behaviour)
public:
    PlainBehaviour(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void RegisterWithManager() override {}
    void UnregisterFromManager() override {}
};

#define PLIMO_TEST_COMPONENT(Name, Base)                                                                     \
    class Name : public Base                                                                                 \
    {                                                                                                        \
        PLIMO_DECLARE_OBJECT_CLASS(Name, Base)                                                               \
    public:                                                                                                  \
        Name(MemLabelIdentifier label, ObjectCreationMode mode) : Base(label, mode) {}                       \
    };
PLIMO_TEST_COMPONENT(Camera, PlainBehaviour)
PLIMO_TEST_COMPONENT(GUILayer, PlainBehaviour)
PLIMO_TEST_COMPONENT(Light, PlainBehaviour)
PLIMO_TEST_COMPONENT(AudioSource, PlainBehaviour)
PLIMO_TEST_COMPONENT(MeshRenderer, Component)
PLIMO_TEST_COMPONENT(Collider, Component)
PLIMO_TEST_COMPONENT(BoxCollider, Collider)
PLIMO_TEST_COMPONENT(SphereCollider, Collider)
PLIMO_TEST_COMPONENT(CapsuleCollider, Collider)
PLIMO_TEST_COMPONENT(MeshCollider, Collider)
#undef PLIMO_TEST_COMPONENT

// A transform class with a layout of its own, as a UI transform has; counts its layout resets.
class LayoutTransform : public Transform
{
    PLIMO_DECLARE_OBJECT_CLASS(LayoutTransform, Transform)
public:
    LayoutTransform(MemLabelIdentifier label, ObjectCreationMode mode) : Transform(label, mode) {}
    void ResetLayout() override { ++layoutResets; }
    int layoutResets = 0;
};

// Puts the engine's requirement pairs back after a case that replaced them.
void UseEngineComponentRules();

// A behaviour that records its calls in TestEventLog as "<name>:<call>" and enlists with the three
// script managers, like a script component.
class RecordingBehaviour : public Behaviour
{
    PLIMO_DECLARE_OBJECT_CLASS(RecordingBehaviour, Behaviour)
public:
    RecordingBehaviour(MemLabelIdentifier label, ObjectCreationMode mode);
    ~RecordingBehaviour() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    std::string name = "b";
    int32_t executionOrder = 0;
    std::function<void(RecordingBehaviour&)> onUpdate;
    int registerCalls = 0;
    int unregisterCalls = 0;

private:
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
};
