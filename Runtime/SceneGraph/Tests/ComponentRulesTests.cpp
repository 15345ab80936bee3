/*
 * Exercises the rules for adding components to game objects and for destroying either of them. The
 * first fixture starts each test with a game object that has no components, so the component lists
 * show exactly what a call attached or left alone. Refusals are checked by their text, taken from
 * an error string where the call accepts one and otherwise from a LogCapture, which must exist
 * before the call. The remaining tests destroy whole hierarchies, with and without the batch
 * delete thread, and cover a child that cannot be destroyed yet because it is in the middle of its
 * own deactivation.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"
#include "Runtime/SceneGraph/Destruction/BatchDelete.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/ComponentRequirements.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/Tests/TestEngineClasses.h"
#include "Runtime/SceneGraph/Tests/TestObjects.h"

#include <gtest/gtest.h>

namespace
{
class ComponentRulesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Installed again for each test, because one of them replaces the rules with a table of
        // its own.
        UseEngineComponentRules();
        // Made without even a Transform, so that its arrival with another component can be seen.
        bare = NewObject<GameObject>();
        bare->SetName("Bare");
        bare->Activate();
    }
    void TearDown() override
    {
        // Straight to the teardown: some cases leave the game object marked as being destroyed.
        DestroyGameObjectHierarchy(*bare);
    }

    // Lists the class names in component order, so a comparison checks the order as well as the
    // contents.
    std::vector<std::string> ClassNames(const GameObject& gameObject)
    {
        std::vector<std::string> names;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            names.push_back(gameObject.GetComponentAtIndex(i).GetClassName());
        return names;
    }

    GameObject* bare = nullptr;
};

typedef std::vector<std::string> Names;

// Adding GUILayer to an empty game object also brings in a Camera and a Transform, each placed
// before the component that needs it.
TEST_F(ComponentRulesTest, RequiredComponentsAreAttachedFirst)
{
    core::string error;
    Component* layer = AddComponent(*bare, GUILayer::GetClassTypeRecord(), nullptr, &error);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(ClassNames(*bare), (Names{"Transform", "Camera", "GUILayer"}));
    EXPECT_TRUE(error.empty());
    EXPECT_TRUE(static_cast<Behaviour*>(layer)->IsActiveAndEnabled());

    Component* box = AddComponent(*bare, BoxCollider::GetClassTypeRecord(), nullptr, &error);
    EXPECT_NE(box, nullptr);
    // The Transform is already present, so the collider adds just itself: three components become
    // four.
    EXPECT_EQ(ClassNames(*bare).size(), 4u);
}

TEST_F(ComponentRulesTest, RefusalsCarryTheirMessagesAndLeaveTheGameObjectAlone)
{
    // Attached before the list is recorded, so that the first case below is a second MeshRenderer.
    AddComponent(*bare, MeshRenderer::GetClassTypeRecord());
    const Names before = ClassNames(*bare);
    struct Case
    {
        const TypeRecord* type;
        std::string message;
    };
    // One case for each reason: a class that may occur once, an abstract class, and a class that
    // is no component.
    const Case cases[] = {
        {MeshRenderer::GetClassTypeRecord(), "Can't add component 'MeshRenderer' to Bare because such a "
                                             "component is already added to the game object!"},
        {Collider::GetClassTypeRecord(),
         "Cannot add component of type 'Collider' because it is abstract. Add "
         "component of type that is derived from 'Collider' instead."},
        {GameObject::GetClassTypeRecord(),
         "Can't add component because 'GameObject' is not derived from Component."},
    };
    for (const Case& c : cases)
    {
        core::string error;
        // Each case runs twice, first with an error string to receive the message and then without
        // one.
        EXPECT_EQ(AddComponent(*bare, c.type, nullptr, &error), nullptr);
        EXPECT_EQ(std::string(error.c_str()), c.message);
        // Without an error text the refusal is silent.
        LogCapture log;
        EXPECT_EQ(AddComponent(*bare, c.type), nullptr);
        EXPECT_TRUE(log.Entries().empty());
    }
    // Compared after the whole loop: no refusal may leave a required component behind.
    EXPECT_EQ(ClassNames(*bare), before);

    // Repeatable classes may be added again.
    EXPECT_NE(AddComponent(*bare, BoxCollider::GetClassTypeRecord()), nullptr);
    EXPECT_NE(AddComponent(*bare, BoxCollider::GetClassTypeRecord()), nullptr);
    EXPECT_NE(AddComponent(*bare, AudioSource::GetClassTypeRecord()), nullptr);
    EXPECT_NE(AddComponent(*bare, AudioSource::GetClassTypeRecord()), nullptr);

    // Comes last in this test, since the mark stays on the game object and blocks further
    // additions.
    bare->WillDestroyGameObject();
    core::string error;
    EXPECT_EQ(AddComponent(*bare, Light::GetClassTypeRecord(), nullptr, &error), nullptr);
    EXPECT_EQ(std::string(error.c_str()), "Can't add component to object that is being destroyed.");
}

TEST_F(ComponentRulesTest, ByClassName)
{
    core::string error;
    // A class name with the namespace in front is found too.
    EXPECT_NE(AddComponentByClassName(*bare, "PlimoEngine.AudioSource", &error), nullptr);
    EXPECT_EQ(AddComponentByClassName(*bare, "NoSuchThing", &error), nullptr);
    EXPECT_EQ(std::string(error.c_str()), "Can't add component because class 'NoSuchThing' doesn't exist!");
    // TagManager is a registered class, so this fails for its base class and not for an unknown
    // name.
    EXPECT_EQ(AddComponentByClassName(*bare, "TagManager", &error), nullptr);
    EXPECT_EQ(std::string(error.c_str()),
              "Can't add component because 'TagManager' is not derived from Component.");

    LogCapture log;
    // The names form a list ended by nullptr. An unknown one is logged as an error and skipped;
    // the game object is still made, with a Transform and the components that were found.
    GameObject* made = NewGameObjectWithComponents("Made", "Light", "Missing", nullptr);
    EXPECT_EQ(std::string(made->GetName()), "Made");
    EXPECT_TRUE(made->IsActiveInHierarchy());
    EXPECT_EQ(ClassNames(*made), (Names{"Transform", "Light"}));
    EXPECT_TRUE(log.Contains("Can't add component because class 'Missing' doesn't exist!", kLogModeError));
    DestroyObjectImmediateChecked(made, false);

    GameObject* hidden = NewGameObjectWithHideFlags("Hidden", false, 1, "Camera", nullptr);
    // The second argument decides whether the game object starts active.
    EXPECT_FALSE(hidden->IsActive());
    // Index 0 is the Transform, so index 1 is the Camera; the hide flags reach the components as
    // well.
    EXPECT_EQ(hidden->GetComponentAtIndex(1).GetHideFlags(), 1u);
    DestroyObjectImmediateChecked(hidden, false);
}

// No component can be created from an abstract requirement, so the call fails and names the
// concrete classes to choose from.
TEST_F(ComponentRulesTest, AbstractRequirementListsEveryConcreteClass)
{
    static const RequiredComponentPair kPairs[] = {{"Light", "Collider"}};
    // Replaces the engine's rules with a single pair: Light needs a Collider. The next SetUp puts
    // the engine's rules back.
    ComponentRequirements::Rebuild(kPairs, 1, nullptr, 0);
    core::string error;
    EXPECT_EQ(AddComponent(*bare, Light::GetClassTypeRecord(), nullptr, &error), nullptr);
    EXPECT_EQ(std::string(error.c_str()),
              "Adding component failed. Add required component of type 'BoxCollider' or 'CapsuleCollider' or "
              "'MeshCollider' or 'SphereCollider' to the game object 'Bare' first.");
    // The refusal comes before anything is attached, a Transform included.
    EXPECT_EQ(bare->GetComponentCount(), 0);
}

TEST_F(ComponentRulesTest, RemovalRules)
{
    // Leaves three components: Transform, Camera and GUILayer.
    AddComponent(*bare, GUILayer::GetClassTypeRecord());
    Component* camera = bare->FindComponentOfType(Camera::GetClassTypeRecord());
    core::string error;
    // CheckRemovable only answers and fills in the reason; the component stays where it is.
    EXPECT_FALSE(CheckRemovable(*camera, &error));
    EXPECT_EQ(std::string(error.c_str()), "Can't remove Camera because GUILayer depends on it");
    Component* transform = bare->GetTransformComponent();
    EXPECT_FALSE(CheckRemovable(*transform, &error));
    EXPECT_NE(std::string(error.c_str()).find("Can't destroy Transform component of 'Bare'"),
              std::string::npos);

    {
        LogCapture log;
        // The same rule applies to the destroying call, which has no error string and logs the
        // reason instead.
        DestroyObjectImmediateChecked(camera, false);
        EXPECT_TRUE(log.Contains("Can't remove Camera because GUILayer depends on it", kLogModeError));
        EXPECT_EQ(bare->GetComponentCount(), 3);
    }

    // Destroying components from inside a callback scope is refused.
    {
        // The refusal lasts as long as this object lives, so it sits in a block of its own.
        ScopedDisallowedCalls scope;
        LogCapture log;
        Component* layer = bare->FindComponentOfType(GUILayer::GetClassTypeRecord());
        DestroyObjectImmediateChecked(layer, false);
        EXPECT_EQ(
            log.Count("Destroying components immediately is not permitted during physics trigger/contact, "
                      "animation event callbacks or OnValidate. You must use Destroy instead."),
            1);
    }
    // Leaving the block has to clear the bit again, or the removals below would be refused too.
    EXPECT_EQ(GetDisallowedCallsMask() & kDisallowImmediateDestruction, 0u);

    // Removal unregisters and detaches.
    Behaviour* layer = static_cast<Behaviour*>(bare->FindComponentOfType(GUILayer::GetClassTypeRecord()));
    EXPECT_TRUE(layer->IsActiveAndEnabled());
    // Order matters: the GUILayer goes first, and only then is the Camera free to be removed.
    DestroyObjectImmediateChecked(layer, false);
    EXPECT_EQ(ClassNames(*bare), (Names{"Transform", "Camera"}));
    DestroyObjectImmediateChecked(camera, false);
    EXPECT_EQ(ClassNames(*bare), (Names{"Transform"}));
}

// A game object has one transform, so adding a class derived from it swaps the old one out.
// Children, hierarchy and local position must pass to the replacement.
TEST_F(ComponentRulesTest, AddingATransformClassReplacesTheTransformAndResetsItsLayout)
{
    GameObject* child = NewGameObjectWithTransform("Child");
    AddComponent(*bare, Light::GetClassTypeRecord());
    TransformOf(child)->SetParent(TransformOf(bare));
    Transform* old = TransformOf(bare);
    old->SetLocalPosition(Vector3f(4, 5, 6));
    // Kept as an ID because the old transform is freed by the call and its pointer must not be
    // used afterwards.
    const int32_t oldID = old->GetInstanceID();

    core::string error;
    Component* added = AddComponent(*bare, LayoutTransform::GetClassTypeRecord(), nullptr, &error);
    ASSERT_NE(added, nullptr) << error.c_str();
    EXPECT_EQ(Object::FindInstanceIDInMap(oldID), nullptr);
    // The replacement takes the old transform's place at the front instead of being appended after
    // the Light.
    EXPECT_EQ(ClassNames(*bare), (Names{"LayoutTransform", "Light"}));
    LayoutTransform* replacement = static_cast<LayoutTransform*>(added);
    // The layout is reset exactly once during the swap.
    EXPECT_EQ(replacement->layoutResets, 1);
    EXPECT_EQ(TransformOf(child)->GetParent(), replacement);
    // Parent and child must share one hierarchy after the swap, not just point at each other.
    EXPECT_EQ(TransformOf(child)->GetHierarchy(), replacement->GetHierarchy());
    EXPECT_EQ(replacement->GetLocalPosition(), Vector3f(4, 5, 6));
    // A transform class is not repeatable: the game object keeps one.
    EXPECT_EQ(AddComponent(*bare, Transform::GetClassTypeRecord(), nullptr, &error), nullptr);
}

TEST_F(ComponentRulesTest, CheckDestroyAllowedRefusesProtectedObjects)
{
    ProbeObject* probe = NewObject<ProbeObject>();
    probe->SetHideFlags(64);
    LogCapture log;
    EXPECT_FALSE(CheckDestroyAllowed(probe));
    // The probe has no name, hence the empty quotes in the message.
    EXPECT_TRUE(log.Contains("Destroying object \"\" is not allowed at this time.", kLogModeError));
    // With the flags cleared the same object may be destroyed, which shows that the flags alone
    // caused the refusal.
    probe->SetHideFlags(0);
    EXPECT_TRUE(CheckDestroyAllowed(probe));
    Object::DestroyAndFree(probe);
}

// Notes the size of each committed batch, in order.
struct BatchRecorder : BatchDeleteObserver
{
    void BatchCommitted(int32_t objectCount) override { batches.push_back(objectCount); }
    std::vector<int32_t> batches;
};

// The parameter chooses whether the batch delete thread is running; the expected batches are the
// same either way.
class DestroyHierarchyTest : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (GetParam())
            StartBatchDeleteThread();
    }
    void TearDown() override
    {
        // Pending batches are finished before the thread is stopped. Both calls are also made when
        // no thread was started.
        WaitForPendingBatchDeletes();
        StopBatchDeleteThread();
    }
};

TEST_P(DestroyHierarchyTest, ThousandObjectsAreFreedInBatchesOf256)
{
    // 500 game objects with a transform each: 1000 objects.
    GameObject* root = NewGameObjectWithTransform("Root");
    root->Activate();
    std::vector<int32_t> ids{root->GetInstanceID()};
    // Starts at 1 because the root is the first of the 500.
    for (int i = 1; i < 500; ++i)
    {
        GameObject* child = NewGameObjectWithTransform("Child");
        TransformOf(child)->SetParent(TransformOf(root));
        child->Activate();
        ids.push_back(child->GetInstanceID());
    }
    BatchRecorder recorder;
    DestroyGameObjectHierarchy(*root, &recorder);
    // Three full batches hold 768 objects, which leaves 232 of the 1000.
    EXPECT_EQ(recorder.batches, (std::vector<int32_t>{256, 256, 256, 232}));
    // Checked right after the call, without waiting for the thread: the IDs must be gone once the
    // call returns, even if memory is still being freed.
    for (int32_t id : ids)
        EXPECT_EQ(Object::FindInstanceIDInMap(id), nullptr);
}

INSTANTIATE_TEST_SUITE_P(OnCallerAndOnOtherThreads, DestroyHierarchyTest, testing::Bool());

TEST(DestroyHierarchy, GameObjectRules)
{
    GameObject* parent = NewGameObjectWithTransform("Parent");
    GameObject* child = NewGameObjectWithTransform("Child");
    TransformOf(child)->SetParent(TransformOf(parent));
    parent->Activate();
    RecordingComponent* probe = NewObject<RecordingComponent>();
    bool refused = false;
    child->AddComponentInternal(probe);
    {
        // Inside this scope the parent survives the call, so the same hierarchy can be used for
        // the checks that follow.
        ScopedDisallowedCalls scope;
        LogCapture log;
        DestroyObjectImmediateChecked(parent, false);
        refused = log.Contains(
            "Destroying GameObjects immediately is not permitted during physics trigger/contact, "
            "animation event callbacks or OnValidate. You must use Destroy instead.");
    }
    EXPECT_TRUE(refused);
    {
        LogCapture log;
        // The Transform is refused outside the scope as well, and with the second argument set to
        // true.
        DestroyObjectImmediateChecked(child->GetTransformComponent(), true);
        EXPECT_TRUE(
            log.Contains("Can't destroy Transform component of 'Child'. If you want to destroy the game "
                         "object, please call 'Destroy' on the game object instead. Destroying the "
                         "Transform component is not allowed."));
    }
    const int32_t childID = child->GetInstanceID();
    // Destroying the parent takes the child along, so the child is looked up by ID and no longer
    // through its pointer.
    DestroyObjectImmediateChecked(parent, false);
    EXPECT_EQ(Object::FindInstanceIDInMap(childID), nullptr);
}

// Destroys a parent from within its child's deactivation. The parent goes at once; the child is
// cut loose with its own subtree and destroyed on the manager's next update.
TEST(DestroyHierarchy, ObjectInActivationIsDetachedAndDestroyedLater)
{
    // The late destruction runs through this manager, so the test creates and installs one itself.
    DelayedCallManager* manager = static_cast<DelayedCallManager*>(
        Object::CreateObjectOfType(DelayedCallManager::GetClassTypeRecord(), 0, kMemBaseObject));
    SetGameManager(kDelayedCallManager, manager);

    GameObject* parent = NewGameObjectWithTransform("Parent");
    GameObject* child = NewGameObjectWithTransform("Child");
    GameObject* grandchild = NewGameObjectWithTransform("Grandchild");
    Transform* childTransform = TransformOf(child);
    childTransform->SetParent(TransformOf(parent));
    TransformOf(grandchild)->SetParent(childTransform);
    TransformOf(parent)->SetLocalPosition(Vector3f(10, 0, 0));
    childTransform->SetLocalPosition(Vector3f(0, 1, 0));
    parent->Activate();
    child->Activate();

    // The child's own deactivation destroys its parent: the child is mid-deactivation and is skipped.
    static GameObject* s_Parent;
    s_Parent = parent;
    RecordingComponent* killer = NewObject<RecordingComponent>();
    killer->onDeactivate = [](RecordingComponent&) { DestroyObjectImmediateChecked(s_Parent, false); };
    child->AddComponentInternal(killer);
    // Taken before the call, since the objects can only be looked up by ID once they may have been
    // freed.
    const int32_t parentID = parent->GetInstanceID();
    const int32_t childID = child->GetInstanceID();
    const int32_t grandchildID = grandchild->GetInstanceID();

    LogCapture log;
    // Runs the hook: the child's deactivation destroys the parent, and that in turn comes back to
    // the child, which is still busy.
    child->Deactivate(0);
    EXPECT_EQ(Object::FindInstanceIDInMap(parentID), nullptr);
    EXPECT_TRUE(log.Contains("Cannot destroy GameObject while it is being activated or deactivated."));
    // Not left under the freed parent, and not forgotten: a root with its subtree in storage of its own.
    ASSERT_EQ(Object::FindInstanceIDInMap(childID), child);
    EXPECT_EQ(childTransform->GetParent(), nullptr);
    ASSERT_NE(childTransform->GetHierarchy(), nullptr);
    // Node 0 is the root of a hierarchy, and the two nodes are the child and the grandchild.
    EXPECT_EQ(childTransform->GetNodeIndex(), 0u);
    EXPECT_EQ(childTransform->GetHierarchy()->GetNodeCount(), 2u);
    EXPECT_EQ(TransformOf(grandchild)->GetParent(), childTransform);
    EXPECT_EQ(TransformOf(grandchild)->GetHierarchy(), childTransform->GetHierarchy());
    // The lost parent's (10, 0, 0) no longer counts. What remains is the child's own (0, 1, 0),
    // where the position was (10, 1, 0) before.
    EXPECT_EQ(TransformOf(grandchild)->GetPosition(), Vector3f(0, 1, 0));
    // s_Parent now points to a freed object, so the hook must not run again.
    killer->onDeactivate = nullptr;
    // Carries out the postponed destruction, which takes the grandchild with the child.
    manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(Object::FindInstanceIDInMap(childID), nullptr);
    EXPECT_EQ(Object::FindInstanceIDInMap(grandchildID), nullptr);
    Object::DestroyAndFree(manager);
}
} // namespace
