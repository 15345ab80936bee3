/*
 * Exercises game objects and their components, mostly through a recorder component that writes
 * callbacks to a shared event log, such as "r:PostLoad0" for tag r and mode 0. Tests build objects
 * with the fixture, act on them, then compare the log, the messages caught by a LogCapture or the
 * state read back. The event log outlives a test, so SetUp clears it, and tests clear it again
 * just before the step they want to observe. A component taken off its game object has to be freed
 * by the test itself.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/Tests/TestObjects.h"
#include "Runtime/SceneGraph/Tests/TransformTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
struct GameObjectFixture : testing::Test
{
    std::vector<GameObject*> made;
    void SetUp() override { TestEventLog().clear(); }
    void TearDown() override
    {
        // A parent has to exist before it can be passed to Make, so going backwards destroys
        // children before their parents.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            DestroyGameObject(*it);
    }
    // The fixture keeps the pointer and destroys the object in TearDown, so a test must not
    // destroy it as well. The object starts inactive, with its transform at component index 0.
    GameObject* Make(const char* name, GameObject* parent = nullptr)
    {
        GameObject* gameObject = NewGameObjectWithTransform(name);
        if (parent != nullptr)
            TransformOf(gameObject)->SetParent(TransformOf(parent));
        made.push_back(gameObject);
        return gameObject;
    }
    // The game object takes the component over. Attaching already writes a PostLoad line, which is
    // why many tests clear the log after calling this.
    RecordingComponent* AddRecorder(GameObject* gameObject, const char* tag)
    {
        RecordingComponent* component = NewObject<RecordingComponent>();
        component->tag = tag;
        gameObject->AddComponentInternal(component);
        return component;
    }
    // The list is circular: the walk starts after the head and ends on reaching it again, so an
    // empty list, whose head points to itself, gives false at once. As the tagging test shows,
    // list 0 holds active objects with a tag and list 1 those without.
    static bool InList(const GameObject* gameObject, int list)
    {
        const GameObjectListNode* head = GameObject::GetActiveList(list);
        for (const GameObjectListNode* node = head->next; node != head; node = node->next)
        {
            if (node->owner == gameObject)
                return true;
        }
        return false;
    }
};

TEST_F(GameObjectFixture, ComponentListKeepsTypeIndicesAndFindsByClassRange)
{
    GameObject* gameObject = Make("list");
    RecordingComponent* recorder = AddRecorder(gameObject, "r");
    DerivedRecordingComponent* derived = NewObject<DerivedRecordingComponent>();
    gameObject->AddComponentInternal(derived);

    // Three are expected: the transform that came with the object and the two components added
    // here. The loop below relies on this count.
    ASSERT_EQ(gameObject->GetComponentCount(), 3);
    // The list keeps a type index beside each component, and it must agree with the component's
    // own, or a lookup by class would go by the wrong class.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(gameObject->GetComponentTypeIndexAtIndex(i),
                  gameObject->GetComponentAtIndex(i).GetRuntimeTypeIndex());
    EXPECT_EQ(gameObject->FindComponentOfType(RecordingComponent::GetClassTypeRecord()), recorder);
    EXPECT_EQ(gameObject->FindComponentOfExactType(DerivedRecordingComponent::GetClassTypeRecord()), derived);
    EXPECT_EQ(gameObject->FindComponentOfType(ScriptLikeComponent::GetClassTypeRecord()), nullptr);
    EXPECT_EQ(gameObject->GetComponentIndex(derived), 2);
    EXPECT_EQ(gameObject->GetComponentIndex(nullptr), -1);
    EXPECT_EQ(gameObject->GetTransformComponent(), &gameObject->GetComponentAtIndex(0));
    EXPECT_EQ(&recorder->GetGameObject(), gameObject);
    // While attached, a component has no separate name: reading and setting it both go to the game
    // object.
    EXPECT_STREQ(recorder->GetName(), "list");
    recorder->SetName("renamed");
    EXPECT_STREQ(gameObject->GetName(), "renamed");
    EXPECT_EQ(ComponentPair::FromComponent(nullptr).typeIndex, 0xFFFFFFFFu);

    // Attached while inactive: PostLoad with mode 0.
    EXPECT_EQ(TestEventLog(), (std::vector<std::string>{"r:PostLoad0", "c:PostLoad0"}));
}

TEST_F(GameObjectFixture, RemovingAComponentTellsOnlyTheRemainingOnes)
{
    GameObject* gameObject = Make("remove");
    RecordingComponent* a = AddRecorder(gameObject, "a");
    RecordingComponent* b = AddRecorder(gameObject, "b");
    // The component is detached before the others are told, so a gets no message about its own
    // removal. Its pointer is still valid when b receives it, because removal doesn't free the
    // component.
    gameObject->RemoveComponentAtIndex(gameObject->GetComponentIndex(a));
    EXPECT_EQ(a->GetGameObjectPtr(), nullptr);
    EXPECT_TRUE(a->removedSeen.empty());
    EXPECT_EQ(b->removedSeen, std::vector<Object*>{a});
    // Without a game object to take a name from, the component answers with its class name.
    EXPECT_STREQ(a->GetName(), "RecordingComponent");
    Object::DestroyAndFree(a);
}

TEST_F(GameObjectFixture, HandlersThatRemoveComponentsDuringASendDoNotRunPastTheEnd)
{
    GameObject* gameObject = Make("send");
    RecordingComponent* a = AddRecorder(gameObject, "a");
    RecordingComponent* b = AddRecorder(gameObject, "b");
    RecordingComponent* c = AddRecorder(gameObject, "c");
    static RecordingComponent* s_Removed;
    s_Removed = nullptr;
    // The first one told removes the last component.
    a->onMessage = [](RecordingComponent& self, MessageData&)
    {
        // Cleared first, because the removal below sends the same message again and would
        // otherwise bring this handler back in to remove yet another component.
        self.onMessage = nullptr;
        GameObject& owner = self.GetGameObject();
        s_Removed =
            static_cast<RecordingComponent*>(&owner.GetComponentAtIndex(owner.GetComponentCount() - 1));
        owner.RemoveComponentAtIndex(owner.GetComponentCount() - 1);
    };
    // The list is transform, a, b, c. Taking b out leaves three entries and tells a, whose handler
    // removes c at index 2. Two are left, so the outer send, still at index 1, must check the
    // count again instead of going on to index 2.
    gameObject->RemoveComponentAtIndex(gameObject->GetComponentIndex(b));
    EXPECT_EQ(s_Removed, c);
    EXPECT_EQ(gameObject->GetComponentCount(), 2);
    Object::DestroyAndFree(b);
    Object::DestroyAndFree(c);
}

TEST_F(GameObjectFixture, ActivatingAParentActivatesChildComponentsFirst)
{
    GameObject* parent = Make("parent");
    GameObject* child = Make("child", parent);
    AddRecorder(parent, "p");
    AddRecorder(child, "c");
    TestEventLog().clear();

    // This sets the child's own flag and nothing more: with an inactive parent it isn't active in
    // the hierarchy, so no component is woken.
    child->SetActive(true);
    EXPECT_TRUE(child->IsActive());
    EXPECT_FALSE(child->IsActiveInHierarchy());
    EXPECT_TRUE(TestEventLog().empty());

    // One call wakes the whole branch, and the child's components come before the parent's.
    // Components woken by activation get mode 8, against mode 0 when attached to an inactive
    // object.
    parent->SetActive(true);
    EXPECT_TRUE(child->IsActiveInHierarchy());
    EXPECT_EQ(TestEventLog(), (std::vector<std::string>{"c:PostLoad8", "p:PostLoad8"}));
    EXPECT_TRUE(InList(parent, 1));
    EXPECT_TRUE(InList(child, 1));

    TestEventLog().clear();
    // The argument reaches the callbacks unchanged, as the 5 in the log lines. Children again come
    // first.
    parent->Deactivate(5);
    EXPECT_EQ(TestEventLog(), (std::vector<std::string>{"c:Deactivate5", "p:Deactivate5"}));
    EXPECT_FALSE(child->IsActiveInHierarchy());
    // The child's own flag survives its parent's deactivation; what it loses is its place in the
    // active hierarchy and in the lists.
    EXPECT_TRUE(child->IsActive());
    EXPECT_FALSE(parent->IsInActiveList());
    EXPECT_FALSE(child->IsInActiveList());
}

TEST_F(GameObjectFixture, AttachingToAnActiveGameObjectWakesTheComponentWithModeEight)
{
    GameObject* gameObject = Make("active");
    gameObject->SetActive(true);
    TestEventLog().clear();
    // The component gets the same mode as one woken by activation, so it can't tell whether it was
    // attached late.
    AddRecorder(gameObject, "late");
    EXPECT_EQ(TestEventLog(), std::vector<std::string>{"late:PostLoad8"});
}

TEST_F(GameObjectFixture, ActivationIsRefusedWhileBeingDestroyed)
{
    GameObject* gameObject = Make("doomed");
    AddRecorder(gameObject, "d");
    TestEventLog().clear();
    // This announces the destruction without carrying it out: the object can still be read, and
    // the fixture destroys it later. From here on activation is refused with an error that carries
    // the object's ID, and the active flag stays off.
    gameObject->WillDestroyGameObject();
    EXPECT_EQ(TestEventLog(), std::vector<std::string>{"d:WillDestroyGameObject"});
    LogCapture log;
    gameObject->SetActive(true);
    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "GameObjects can not be made active when they are being destroyed.");
    EXPECT_EQ(entries[0].instanceID, gameObject->GetInstanceID());
    EXPECT_FALSE(gameObject->IsActive());
    EXPECT_EQ(gameObject->GetSupportedMessages(), 0u);
}

TEST_F(GameObjectFixture, ReactivatingFromDeactivateIsRefusedForThatGameObject)
{
    GameObject* gameObject = Make("reentrant");
    RecordingComponent* component = AddRecorder(gameObject, "r");
    gameObject->SetActive(true);
    // The component tries to switch its own game object back on in the middle of the deactivation.
    component->onDeactivate = [](RecordingComponent& self) { self.GetGameObject().SetActive(true); };
    TestEventLog().clear();
    LogCapture log;
    gameObject->SetActive(false);
    EXPECT_EQ(log.Count("GameObject is already being activated or deactivated."), 1);
    // A single line: the refused call neither wakes the component nor deactivates it a second
    // time.
    EXPECT_EQ(TestEventLog(), std::vector<std::string>{"r:Deactivate0"});
    EXPECT_TRUE(gameObject->IsActive()); // the nested call set the flag, its walk was refused
    EXPECT_FALSE(gameObject->IsActiveInHierarchy());
    // The state has to return to 0 after the refusal, or the object would go on counting as being
    // in the middle of a change.
    EXPECT_EQ(gameObject->GetActivationState(), 0u);
    // Removed so that a deactivation during TearDown can't call SetActive again.
    component->onDeactivate = nullptr;
}

TEST_F(GameObjectFixture, PersistentGameObjectsAreNeverActiveInAHierarchy)
{
    GameObject* gameObject = Make("asset");
    gameObject->SetIsPersistent(true);
    // The object's own flag is set as usual, but persistence keeps it out of the hierarchy state
    // and the active lists.
    gameObject->SetActive(true);
    EXPECT_TRUE(gameObject->IsActive());
    EXPECT_FALSE(gameObject->IsActiveInHierarchy());
    EXPECT_FALSE(gameObject->IsInActiveList());
    gameObject->SetIsPersistent(false);
}

TEST_F(GameObjectFixture, LayersOutsideTheRangeAreRefused)
{
    GameObject* gameObject = Make("layers");
    RecordingComponent* component = AddRecorder(gameObject, "l");
    LogCapture log;
    // 31 is the highest layer accepted. With 32 the old layer stays and the component isn't told,
    // so its counter remains at 1.
    gameObject->SetLayer(31);
    EXPECT_EQ(gameObject->GetLayer(), 31u);
    EXPECT_EQ(component->layersChanged, 1);
    gameObject->SetLayer(32);
    EXPECT_EQ(gameObject->GetLayer(), 31u);
    EXPECT_EQ(component->layersChanged, 1);
    EXPECT_TRUE(
        log.Contains("A game object can only be in one layer. The layer needs to be in the range [0...31]",
                     kLogModeError));
}

TEST_F(GameObjectFixture, TaggingAnActiveGameObjectMovesItBetweenTheLists)
{
    GameObject* gameObject = Make("tagged");
    RecordingComponent* component = AddRecorder(gameObject, "t");
    gameObject->SetActive(true);
    EXPECT_TRUE(InList(gameObject, 1));
    // An active object has to change lists when it gains a tag, or a search among the tagged ones
    // would miss it.
    gameObject->SetTag(5);
    EXPECT_TRUE(InList(gameObject, 0));
    EXPECT_FALSE(InList(gameObject, 1));
    // A tag change reaches components through the same counter as a layer change.
    EXPECT_EQ(component->layersChanged, 1);
    // Tag 0 means untagged, so the object goes back to list 1.
    gameObject->SetTag(0);
    EXPECT_TRUE(InList(gameObject, 1));

    // Inactive ones are in no list whatever their tag.
    GameObject* inactive = Make("inactive");
    inactive->SetTag(3);
    EXPECT_FALSE(inactive->IsInActiveList());
}

TEST_F(GameObjectFixture, SceneCullingMaskComesFromTheRootTransformsScene)
{
    // Made while there are no scenes: in none.
    GameObject* loose = Make("loose");
    FakeScene scene;
    InstallFakeScenes(&scene, nullptr);
    // Made directly rather than with Make: the scene is a local of this test, so its roots must be
    // gone before TearDown runs.
    GameObject* root = NewGameObjectWithTransform("root");
    GameObject* child = NewGameObjectWithTransform("child");
    TransformOf(child)->SetParent(TransformOf(root));
    EXPECT_EQ(TransformOf(root)->GetScene(), scene.AsScene());
    // A scene allows every bit until its mask is set, which is also what an object without a scene
    // reports.
    EXPECT_EQ(child->GetSceneCullingMask(), ~0ull);
    // The mask is read from the scene through the root transform on each call, so changing the
    // field shows at once for both root and child.
    scene.cullingMask = 0x30;
    EXPECT_EQ(child->GetSceneCullingMask(), 0x30u);
    EXPECT_EQ(root->GetSceneCullingMask(), 0x30u);
    EXPECT_EQ(loose->GetSceneCullingMask(), ~0ull);
    // The roots leave the scene before it goes.
    DestroyGameObject(child);
    DestroyGameObject(root);
    // The scene must have no roots left when it is uninstalled.
    EXPECT_TRUE(scene.roots.IsEmpty());
    UninstallFakeScenes();
}

TEST_F(GameObjectFixture, SupportedMessagesAreTheOrOfTheComponentsMasks)
{
    GameObject* gameObject = Make("mask");
    RecordingComponent* a = AddRecorder(gameObject, "a");
    a->supportedMask = 0x1;
    RecordingComponent* b = AddRecorder(gameObject, "b");
    b->supportedMask = 0x4;
    TestEventLog().clear();
    // The object's mask is 0x1 | 0x4 = 0x5, and both components are told this combined value, not
    // their own share.
    gameObject->UpdateSupportedMessages();
    EXPECT_EQ(gameObject->GetSupportedMessages(), 0x5u);
    EXPECT_EQ(TestEventLog(),
              (std::vector<std::string>{"a:SupportedMessagesChanged5", "b:SupportedMessagesChanged5"}));
    TestEventLog().clear();
    gameObject->UpdateSupportedMessages();
    EXPECT_TRUE(TestEventLog().empty()); // unchanged: nobody is told
    // Changing a component's mask has no effect by itself; the next update recomputes the whole
    // and can drop bits, here from 5 to 1.
    b->supportedMask = 0;
    gameObject->UpdateSupportedMessages();
    EXPECT_EQ(TestEventLog(),
              (std::vector<std::string>{"a:SupportedMessagesChanged1", "b:SupportedMessagesChanged1"}));

    // One component's messages added: the components hear of it only when the mask grows.
    TestEventLog().clear();
    // Bit 0x1 is in the mask already, so nothing changes. Adding 0x8 then gives 0x1 | 0x8 = 0x9,
    // although neither component's own mask holds that bit.
    gameObject->AddSupportedMessages(0x1);
    EXPECT_TRUE(TestEventLog().empty());
    gameObject->AddSupportedMessages(0x8);
    EXPECT_EQ(gameObject->GetSupportedMessages(), 0x9u);
    EXPECT_EQ(TestEventLog(),
              (std::vector<std::string>{"a:SupportedMessagesChanged9", "b:SupportedMessagesChanged9"}));
}

TEST_F(GameObjectFixture, HideFlagsReachEveryComponent)
{
    GameObject* gameObject = Make("hidden");
    RecordingComponent* component = AddRecorder(gameObject, "h");
    gameObject->SetHideFlags(61);
    EXPECT_EQ(component->GetHideFlags(), 61u);
    // A component attached later takes the flags over from its game object, so the order of the
    // two steps doesn't matter.
    RecordingComponent* late = AddRecorder(gameObject, "late");
    EXPECT_EQ(late->GetHideFlags(), 61u);
}

TEST_F(GameObjectFixture, ReplaceTransformHandsOverTheHierarchyAndDestroysTheOldOne)
{
    GameObject* parent = Make("parent");
    GameObject* middle = Make("middle", parent);
    GameObject* child = Make("child", middle);
    TransformOf(middle)->SetLocalPosition(Vector3f(1, 2, 3));
    TransformOf(child)->SetLocalPosition(Vector3f(0, 0, 5));
    Transform* old = TransformOf(middle);
    // The ID is noted beforehand, because the old transform is destroyed by the replacement and
    // its pointer can't be used afterwards.
    const int32_t oldID = old->GetInstanceID();
    Transform* replacement = NewObject<Transform>();
    replacement->ResetDefaults();
    // The replacement takes over the old transform's parent, children and local values as well as
    // component index 0, so nothing else in the tree has to be linked again by hand.
    middle->ReplaceTransform(replacement);
    EXPECT_EQ(Object::IDToPointer(oldID), nullptr);
    EXPECT_EQ(&middle->GetComponentAtIndex(0), replacement);
    EXPECT_EQ(middle->GetComponentTypeIndexAtIndex(0), replacement->GetRuntimeTypeIndex());
    EXPECT_EQ(replacement->GetParent(), TransformOf(parent));
    EXPECT_EQ(TransformOf(child)->GetParent(), replacement);
    ASSERT_EQ(TransformOf(parent)->GetChildrenCount(), 1);
    EXPECT_EQ(&TransformOf(parent)->GetChild(0), replacement);
    // The storage is rebuilt around the new transform with the values the old one had.
    EXPECT_EQ(TransformOf(parent)->CountTransformsInTree(), 3);
    EXPECT_EQ(replacement->GetHierarchy(), TransformOf(parent)->GetHierarchy());
    EXPECT_EQ(TransformOf(child)->GetHierarchy(), TransformOf(parent)->GetHierarchy());
    EXPECT_EQ(replacement->GetLocalPosition(), Vector3f(1, 2, 3));
    // With no rotation or scaling set, positions add up: (1, 2, 3) + (0, 0, 5) = (1, 2, 8).
    EXPECT_EQ(TransformOf(child)->GetPosition(), Vector3f(1, 2, 8));
}

TEST_F(GameObjectFixture, CopyBasicsAndDefaults)
{
    GameObject* source = Make("source");
    source->SetLayer(4);
    source->SetTag(2);
    source->SetActive(true);
    GameObject* copy = Make("copy");
    // The object's own active flag is copied along with name, layer and tag.
    copy->CopyBasicsFrom(*source);
    EXPECT_STREQ(copy->GetName(), "source");
    EXPECT_EQ(copy->GetLayer(), 4u);
    EXPECT_EQ(copy->GetTag(), 2u);
    EXPECT_TRUE(copy->IsActive());
    copy->ResetDefaults();
    EXPECT_EQ(copy->GetLayer(), 0u);
    EXPECT_EQ(copy->GetTag(), 0u);
    copy->SetActive(false);
}

TEST_F(GameObjectFixture, ComponentsWithoutAnEnabledFlagRefuseSetEnabled)
{
    GameObject* gameObject = Make("enabled");
    RecordingComponent* component = AddRecorder(gameObject, "e");
    EXPECT_FALSE(component->HasEnabledFlag());
    // A component without an enabled flag counts as enabled, and trying to switch it off gives an
    // error instead of being ignored silently.
    EXPECT_TRUE(component->GetEnabled());
    LogCapture log;
    component->SetEnabled(false);
    EXPECT_TRUE(
        log.Contains("Component of class 'RecordingComponent' does not support SetEnabled calls. Do not call "
                     "SetEnabled on this class.",
                     512));
    // The reference to the owner is visited as an instance ID, not as a pointer.
    EXPECT_EQ(component->VisitGameObjectReference(), gameObject->GetInstanceID());
}
} // namespace
