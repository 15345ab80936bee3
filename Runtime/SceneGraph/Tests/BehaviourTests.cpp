#include "Runtime/SceneGraph/Tests/TestEngineClasses.h"
#include "Runtime/SceneGraph/Tests/TestObjects.h"

#include <gtest/gtest.h>

namespace
{
class BehaviourTest : public testing::Test
{
protected:
    void SetUp() override
    {
        TestEventLog().clear();
        gameObject = NewGameObjectWithTransform("Host");
        gameObject->Activate();
    }
    void TearDown() override
    {
        DestroyGameObject(gameObject);
        TestEventLog().clear();
    }

    RecordingBehaviour* Add(const char* name, int32_t order = 0, GameObject* host = nullptr)
    {
        RecordingBehaviour* behaviour = NewObject<RecordingBehaviour>();
        behaviour->name = name;
        behaviour->executionOrder = order;
        (host != nullptr ? host : gameObject)->AddComponentInternal(behaviour);
        return behaviour;
    }

    static std::vector<std::string> Frame()
    {
        TestEventLog().clear();
        BehaviourManagerInstance().Update();
        return TestEventLog();
    }

    GameObject* gameObject = nullptr;
};

typedef std::vector<std::string> Events;

TEST_F(BehaviourTest, RegistrationFollowsEnabledAndActiveState)
{
    RecordingBehaviour* behaviour = Add("a");
    EXPECT_TRUE(behaviour->IsActiveAndEnabled());
    EXPECT_EQ(behaviour->registerCalls, 1);

    // Setting the value already held calls neither hook.
    behaviour->SetEnabled(true);
    EXPECT_EQ(behaviour->registerCalls, 1);
    EXPECT_EQ(behaviour->unregisterCalls, 0);

    behaviour->SetEnabled(false);
    EXPECT_FALSE(behaviour->IsActiveAndEnabled());
    EXPECT_EQ(Frame(), Events{});
    behaviour->SetEnabled(false);
    EXPECT_EQ(behaviour->unregisterCalls, 1);

    // Enabled on an inactive game object: unregistered until the game object is activated.
    gameObject->Deactivate(0);
    behaviour->SetEnabled(true);
    EXPECT_FALSE(behaviour->IsActiveAndEnabled());
    gameObject->Activate();
    EXPECT_TRUE(behaviour->IsActiveAndEnabled());
    EXPECT_EQ(Frame(), Events{"a:Update"});

    gameObject->Deactivate(0);
    EXPECT_FALSE(behaviour->IsActiveAndEnabled());
    EXPECT_EQ(Frame(), Events{});
    gameObject->Activate();
}

TEST_F(BehaviourTest, BehaviourWithoutGameObjectCountsAsInactive)
{
    RecordingBehaviour* behaviour = NewObject<RecordingBehaviour>();
    behaviour->SetEnabled(false);
    behaviour->SetEnabled(true);
    EXPECT_EQ(behaviour->registerCalls, 0);
    Object::DestroyAndFree(behaviour);
}

TEST_F(BehaviourTest, PassesRunInExecutionOrderThenRegistrationOrder)
{
    Add("late", 0);
    Add("early", -100);
    Add("last", 50);
    Add("late2", 0);
    EXPECT_EQ(Frame(), (Events{"early:Update", "late:Update", "late2:Update", "last:Update"}));

    TestEventLog().clear();
    FixedBehaviourManagerInstance().Update();
    LateBehaviourManagerInstance().Update();
    EXPECT_EQ(TestEventLog(),
              (Events{"early:FixedUpdate", "late:FixedUpdate", "late2:FixedUpdate", "last:FixedUpdate",
                      "early:LateUpdate", "late:LateUpdate", "late2:LateUpdate", "last:LateUpdate"}));
}

TEST_F(BehaviourTest, ChangesDuringAPass)
{
    RecordingBehaviour* first = Add("first");
    RecordingBehaviour* second = Add("second");
    RecordingBehaviour* third = Add("third");
    RecordingBehaviour* added = nullptr;

    // Disabling a later behaviour of the same bucket: not called this frame.
    first->onUpdate = [&](RecordingBehaviour&) { second->SetEnabled(false); };
    EXPECT_EQ(Frame(), (Events{"first:Update", "third:Update"}));

    // Enabled during another's Update: first called next frame, at the end of its bucket, even when its
    // bucket comes later in this pass.
    first->onUpdate = [&](RecordingBehaviour&)
    {
        second->SetEnabled(true);
        added = Add("new", 10);
    };
    EXPECT_EQ(Frame(), (Events{"first:Update", "third:Update"}));
    first->onUpdate = nullptr;
    EXPECT_EQ(Frame(), (Events{"first:Update", "third:Update", "second:Update", "new:Update"}));

    // Disabled and re-enabled before its turn: skipped this pass, then runs last in its bucket.
    first->onUpdate = [&](RecordingBehaviour&)
    {
        third->SetEnabled(false);
        third->SetEnabled(true);
    };
    EXPECT_EQ(Frame(), (Events{"first:Update", "second:Update", "new:Update"}));
    first->onUpdate = nullptr;
    EXPECT_EQ(Frame(), (Events{"first:Update", "second:Update", "third:Update", "new:Update"}));

    // A behaviour that disables itself is not called again.
    second->onUpdate = [](RecordingBehaviour& self) { self.SetEnabled(false); };
    EXPECT_EQ(Frame(), (Events{"first:Update", "second:Update", "third:Update", "new:Update"}));
    EXPECT_EQ(Frame(), (Events{"first:Update", "third:Update", "new:Update"}));
    (void)added;
}

TEST_F(BehaviourTest, UpdateManagerIsNeverRunByTheOthers)
{
    // Nothing enlists with it through the behaviours; its pass calls what was put there by hand.
    RecordingBehaviour* behaviour = NewObject<RecordingBehaviour>();
    behaviour->name = "manual";
    UpdateManager manager;
    BehaviourListNode node;
    node.owner = behaviour;
    manager.Enlist(&node, 0);
    EXPECT_EQ(Frame(), Events{});
    TestEventLog().clear();
    manager.Update();
    EXPECT_EQ(TestEventLog(), Events{"manual:Update"});
    node.RemoveFromList();
    Object::DestroyAndFree(behaviour);
}
} // namespace
