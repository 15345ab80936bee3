#include "Runtime/SceneGraph/Tests/TestEngineClasses.h"

#include "Runtime/SceneGraph/GameObjects/ComponentRequirements.h"
#include "Runtime/SceneGraph/Tests/TestObjects.h"

PLIMO_REGISTER_CLASS(PlayerSettings, 129);
PLIMO_REGISTER_CLASS(InputManager, 13);
PLIMO_REGISTER_CLASS(BuildSettings, 141);
PLIMO_REGISTER_CLASS(GraphicsSettings, 30);
PLIMO_REGISTER_CLASS(QualitySettings, 47);
PLIMO_REGISTER_CLASS(RuntimeInitializeOnLoadManager, 300);
PLIMO_REGISTER_CLASS(PreloadData, 150);
PLIMO_REGISTER_CLASS(PlainBehaviour, 900101, .isAbstract = true);
PLIMO_REGISTER_CLASS(Camera, 20);
PLIMO_REGISTER_CLASS(GUILayer, 92);
PLIMO_REGISTER_CLASS(Light, 108);
PLIMO_REGISTER_CLASS(AudioSource, 82);
PLIMO_REGISTER_CLASS(MeshRenderer, 23);
// Abstract, so a script that requires it cannot have it added automatically and gets an error
// listing the concrete colliders.
PLIMO_REGISTER_CLASS(Collider, 56, .isAbstract = true);
PLIMO_REGISTER_CLASS(BoxCollider, 65);
PLIMO_REGISTER_CLASS(SphereCollider, 135);
PLIMO_REGISTER_CLASS(CapsuleCollider, 136);
PLIMO_REGISTER_CLASS(MeshCollider, 64);
PLIMO_REGISTER_CLASS(RecordingBehaviour, 900102);
PLIMO_REGISTER_CLASS(LayoutTransform, 900103);

void UseEngineComponentRules()
{
    // Null with a count of 0 for both lists: no pairs of a test's own are passed in.
    ComponentRequirements::Rebuild(nullptr, 0, nullptr, 0);
}

RecordingBehaviour::RecordingBehaviour(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode)
{
    // The managers are handed nodes, not behaviours, so each node needs its owner before it is
    // enlisted.
    m_UpdateNode.owner = this;
    m_FixedUpdateNode.owner = this;
    m_LateUpdateNode.owner = this;
}

RecordingBehaviour::~RecordingBehaviour()
{
    // The nodes are members and die with the object; one still linked would leave its list
    // pointing at freed memory.
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
}

void RecordingBehaviour::Update()
{
    // Logged before the callback runs, so events the callback causes come later in the log.
    TestEventLog().push_back(name + ":Update");
    if (onUpdate)
        onUpdate(*this);
}

void RecordingBehaviour::FixedUpdate()
{
    TestEventLog().push_back(name + ":FixedUpdate");
}

void RecordingBehaviour::LateUpdate()
{
    TestEventLog().push_back(name + ":LateUpdate");
}

void RecordingBehaviour::RegisterWithManager()
{
    ++registerCalls;
    // One node per manager, because the behaviour is in all three lists at once.
    BehaviourManagerInstance().Enlist(&m_UpdateNode, executionOrder);
    FixedBehaviourManagerInstance().Enlist(&m_FixedUpdateNode, executionOrder);
    LateBehaviourManagerInstance().Enlist(&m_LateUpdateNode, executionOrder);
}

void RecordingBehaviour::UnregisterFromManager()
{
    ++unregisterCalls;
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
}
