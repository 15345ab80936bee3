/*
 * Runs the scene query helpers on a small tree, Body above Arm above Hand, and checks paths,
 * component searches, tag and camera lookups and message broadcasts. The fixture builds the tree
 * active from the root down and destroys it through the root alone. Objects that a test makes
 * outside the tree are destroyed by that test. The tag name test stands apart from the fixture and
 * puts its own tag manager into the shared slot for as long as it runs.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObjectQueries.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageData.h"
#include "Runtime/SceneGraph/Tags/TagManager.h"
#include "Runtime/SceneGraph/Tests/TestEngineClasses.h"
#include "Runtime/SceneGraph/Tests/TestObjects.h"

#include <gtest/gtest.h>

namespace
{
// The child is parented before it is activated, so it becomes active in the hierarchy at once,
// provided the parent already is.
GameObject* Child(const char* name, GameObject* parent)
{
    GameObject* child = NewGameObjectWithTransform(name);
    TransformOf(child)->SetParent(TransformOf(parent));
    child->Activate();
    return child;
}

class GameObjectQueryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        UseEngineComponentRules();
        body = NewGameObjectWithTransform("Body");
        body->Activate();
        arm = Child("Arm", body);
        hand = Child("Hand", arm);
    }
    void TearDown() override { DestroyObjectImmediateChecked(body, false); }

    GameObject* body = nullptr;
    GameObject* arm = nullptr;
    GameObject* hand = nullptr;
};

TEST_F(GameObjectQueryTest, PathsAndDescriptions)
{
    EXPECT_STREQ(BuildHierarchyPath(hand).c_str(), "Body/Arm/Hand");
    EXPECT_STREQ(BuildHierarchyPath(hand->GetTransformComponent()).c_str(), "Body/Arm/Hand");
    EXPECT_STREQ(ScenePathText(arm).c_str(), "Scene hierarchy path \"Body/Arm\"");
    // A plain object has no place in a hierarchy: its path is empty, and its description is empty
    // too rather than a prefix around an empty path.
    ProbeObject* asset = NewObject<ProbeObject>();
    EXPECT_STREQ(BuildHierarchyPath(asset).c_str(), "");
    EXPECT_STREQ(ScenePathText(asset).c_str(), "");
    Object::DestroyAndFree(asset);

    Component* light = AddComponent(*hand, Light::GetClassTypeRecord());
    // Renamed after the light was attached: the description takes the game object's name at the
    // time of the call.
    hand->SetName("Sun");
    EXPECT_STREQ(DescribeObject(light).c_str(), "Sun (PlimoEngine.Light)");
    EXPECT_STREQ(DescribeObject(nullptr).c_str(), "null");

    EXPECT_EQ(GetTransformOf(light), hand->GetTransformComponent());
    EXPECT_EQ(GetTransformOf(hand), hand->GetTransformComponent());
    EXPECT_EQ(GetTransformOf(nullptr), nullptr);
}

TEST_F(GameObjectQueryTest, ComponentSearches)
{
    // Arm gets no light, so a search from Hand stops at its own light while one from Arm has to
    // climb to Body's.
    Component* bodyLight = AddComponent(*body, Light::GetClassTypeRecord());
    Component* handLight = AddComponent(*hand, Light::GetClassTypeRecord());
    EXPECT_EQ(FindComponentInParents(*hand, Light::GetClassTypeRecord()), handLight);
    EXPECT_EQ(FindComponentInParents(*arm, Light::GetClassTypeRecord()), bodyLight);
    // Asking for PlainBehaviour still returns the light, so the match is not by exact class. The
    // script argument may be null.
    EXPECT_EQ(FindScriptOrComponent(*hand, PlainBehaviour::GetClassTypeRecord(), nullptr), handLight);

    // Inactive game objects are left out unless asked for; their children are still visited.
    arm->Deactivate(0);
    dynamic_array<Component*> found(kMemTempAlloc);
    // Switching Arm off also makes Hand inactive in the hierarchy, which leaves just the light on
    // Body.
    CollectComponentsInTree(*body, false, Light::GetClassTypeRecord(), found);
    EXPECT_EQ(found.size(), 1u);
    found.clear();
    CollectComponentsInTree(*body, true, Light::GetClassTypeRecord(), found);
    ASSERT_EQ(found.size(), 2u);
    // Parents come before their children: Body's light is at 0, Hand's at 1.
    EXPECT_EQ(found[1], handLight);
}

TEST_F(GameObjectQueryTest, MainCameraIsTheFirstEnabledOneTagged)
{
    Camera* disabled = static_cast<Camera*>(AddComponent(*arm, Camera::GetClassTypeRecord()));
    Camera* enabled = static_cast<Camera*>(AddComponent(*hand, Camera::GetClassTypeRecord()));
    disabled->SetEnabled(false);
    // Both camera owners get the tag that the lookup goes by. Arm is tagged first, so a lookup
    // that ignored the enabled flag could return the wrong camera.
    arm->SetTag(5);
    hand->SetTag(5);
    EXPECT_EQ(FirstEnabledMainCamera(), enabled);
    enabled->SetEnabled(false);
    EXPECT_EQ(FirstEnabledMainCamera(), nullptr);

    dynamic_array<GameObject*> tagged(kMemTempAlloc);
    // This looks at the game objects, not the cameras: both are found although both cameras are
    // disabled by now.
    CollectActiveGameObjectsWithTag(5, tagged);
    EXPECT_EQ(tagged.size(), 2u);
}

TEST_F(GameObjectQueryTest, BroadcastSkipsInactiveAndDestroyedGameObjects)
{
    RecordingComponent* bodyProbe = NewObject<RecordingComponent>();
    RecordingComponent* armProbe = NewObject<RecordingComponent>();
    RecordingComponent* handProbe = NewObject<RecordingComponent>();
    body->AddComponentInternal(bodyProbe);
    arm->AddComponentInternal(armProbe);
    hand->AddComponentInternal(handProbe);
    // A second root shows that the broadcast isn't confined to one tree.
    GameObject* other = NewGameObjectWithTransform("Other");
    other->Activate();
    RecordingComponent* otherProbe = NewObject<RecordingComponent>();
    other->AddComponentInternal(otherProbe);

    hand->Deactivate(0);
    MessageData data;
    BroadcastMessageToAllObjects(kOnLayersChanged, data);
    EXPECT_EQ(bodyProbe->layersChanged, 1);
    EXPECT_EQ(armProbe->layersChanged, 1);
    EXPECT_EQ(handProbe->layersChanged, 0);
    EXPECT_EQ(otherProbe->layersChanged, 1);
    DestroyObjectImmediateChecked(other, false);

    // Two game objects whose receivers destroy each other: whichever the walk reaches first destroys the
    // other, which is then skipped.
    static GameObject* s_Pair[2];
    s_Pair[0] = NewGameObjectWithTransform("First");
    s_Pair[1] = NewGameObjectWithTransform("Second");
    static int s_Received;
    // The handler captures nothing, so the pair and the counter are statics. They are assigned
    // here, apart from their declarations, so that a repeated run starts afresh.
    s_Received = 0;
    for (int i = 0; i < 2; ++i)
    {
        s_Pair[i]->Activate();
        RecordingComponent* probe = NewObject<RecordingComponent>();
        // The tag is the receiver's index as text, from which the handler works out its partner:
        // "0" destroys 1, and "1" destroys 0.
        probe->tag = std::to_string(i);
        probe->onMessage = [](RecordingComponent& self, MessageData&)
        {
            ++s_Received;
            const int partner = self.tag == "0" ? 1 : 0;
            DestroyObjectImmediateChecked(s_Pair[partner], false);
            // Null marks the partner as gone, so the loop after the broadcast skips it.
            s_Pair[partner] = nullptr;
        };
        s_Pair[i]->AddComponentInternal(probe);
    }
    MessageData removed(Component::GetClassTypeRecord(), nullptr);
    BroadcastMessageToAllObjects(kOnDidRemoveComponent, removed);
    EXPECT_EQ(s_Received, 1);
    for (GameObject* survivor : s_Pair)
    {
        if (survivor != nullptr)
        {
            // Index 1 is the recorder, as index 0 holds the transform. Its handler is removed
            // first, so a message sent during the destruction can't run it again with a partner
            // that is already null.
            static_cast<RecordingComponent&>(survivor->GetComponentAtIndex(1)).onMessage = nullptr;
            DestroyObjectImmediateChecked(survivor, false);
        }
    }
}

TEST(TagFromNameForScript, ReportsUnknownAndEmptyNames)
{
    TagManager* tags = NewObject<TagManager>();
    SetGameManager(kTagManager, tags);
    ProbeObject* context = NewObject<ProbeObject>();
    // No tag was defined here, so this name comes with a new tag manager.
    EXPECT_EQ(TagFromNameForScript("Player", context), 6);
    {
        LogCapture log;
        EXPECT_EQ(TagFromNameForScript("Boss", context), -1);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].message, "Tag: Boss is not defined.");
        EXPECT_EQ(log.Entries()[0].instanceID, context->GetInstanceID());
    }
    {
        LogCapture log;
        EXPECT_EQ(TagFromNameForScript("", nullptr), -1);
        // Null and empty names give the same message, hence the count of 2, and a null context is
        // accepted.
        EXPECT_EQ(TagFromNameForScript(nullptr, nullptr), -1);
        EXPECT_EQ(log.Count("Tag: tag name is null or empty."), 2);
    }
    // Destroying the manager also empties its slot, so later tests don't find a stale pointer
    // there.
    Object::DestroyAndFree(tags);
    EXPECT_FALSE(GetGameManagerIfExists(kTagManager));
    Object::DestroyAndFree(context);
}
} // namespace
