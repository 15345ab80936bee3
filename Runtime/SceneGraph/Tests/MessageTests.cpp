/*
 * Checks how message definitions become numbered rows of a dispatch table and how sends reach
 * components through that table. The first tests read the global table; the next two build small
 * tables over a private list, where each definition joins the list when constructed and Initialize
 * then numbers them. The fixture tests send through a real game object and read counters on the
 * receiving components. Handlers must be registered before BuildSupportedBits, because callback
 * queries are answered from its result.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Tests/TestObjects.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
TEST(Messages, BuiltinMessagesAreNumberedFastFirstThenByName)
{
    const MessageDispatchTable& table = GetMessageHandler();
    // Fast messages take indexes 0 to 11 in name order and the rest follow from 12 in name order.
    // ForceRecreateCollider sorts before OnAnimatorIK by name, yet lands at 12 because it is not
    // fast.
    EXPECT_EQ(table.GetMessageCount(), 67);
    EXPECT_EQ(table.GetFastMessageCount(), 12);
    const char* expected[] = {"OnAnimatorIK",          "OnAnimatorMove",       "OnCollisionEnter",
                              "OnCollisionEnter2D",    "OnCollisionExit",      "OnCollisionExit2D",
                              "OnCollisionStay",       "OnCollisionStay2D",    "OnDidVelocityChange",
                              "OnTransformChanged",    "OnTriggerStay",        "OnWillRenderObject",
                              "ForceRecreateCollider", "OnAnimatorMoveBuiltin"};
    for (int i = 0; i < 14; ++i)
        EXPECT_STREQ(table.GetMessageByIndex(i)->name, expected[i]) << i;
    // The number is written into the definition object itself, so senders can use the constant
    // without a lookup by name.
    EXPECT_EQ(kOnTransformChanged.messageIndex, 9);
    // With 67 messages the valid indexes are 0 to 66, so 67 is the first one past the end; both
    // sides give null.
    EXPECT_EQ(table.GetMessageByIndex(67), nullptr);
    EXPECT_EQ(table.GetMessageByIndex(-1), nullptr);
}

TEST(Messages, ParameterTypesOfMissingClassesShareOnePlaceholderPerName)
{
    // These compare pointers: two messages naming the same class must share one record, or the
    // conflict check would see different parameter types.
    EXPECT_EQ(kOnCompositeColliderAdded.parameterType, kOnCompositeColliderRemoved.parameterType);
    EXPECT_EQ(kOnTriggerEnter2D.parameterType, kOnTriggerStay2D.parameterType);
    EXPECT_NE(kOnTriggerEnter2D.parameterType, kOnJointBreak2D.parameterType);
    ASSERT_NE(kOnTriggerEnter2D.parameterType, nullptr);
    // The placeholder is a real record but an unregistered one, so a non-null parameter type does
    // not prove that the class exists.
    EXPECT_FALSE(kOnTriggerEnter2D.parameterType->IsRegistered());
    EXPECT_EQ(kOnDidAddComponent.parameterType, Component::GetClassTypeRecord());
    EXPECT_EQ(kOnTransformChanged.parameterType, &BuiltinValueTypes::Int);
    EXPECT_STREQ(kOnPlayerConnected.parameterClassName, "NetworkPlayer");
}

// A table over a message list of its own, for numbering and conflict cases.
struct LocalMessages
{
    MessageList list{kMemTest};
};

TEST(Messages, ConflictingDefinitionsAreReportedAndKept)
{
    LocalMessages local;
    // Each pair shares a name and differs in one respect only: parameter type, then options, then
    // parameter class name. That ties each logged text to one kind of conflict.
    MessageDef a(local.list, "OnSame", 1, &BuiltinValueTypes::Int);
    MessageDef b(local.list, "OnSame", 1, &BuiltinValueTypes::Float);
    MessageDef c(local.list, "OnOptions", 1);
    MessageDef d(local.list, "OnOptions", 8);
    MessageDef e(local.list, "OnClassName", 1, &BuiltinValueTypes::Int, "NetworkPlayer");
    MessageDef f(local.list, "OnClassName", 1, &BuiltinValueTypes::Int, "MasterServerEvent");
    LogCapture log;
    MessageDispatchTable table;
    table.Initialize(&GetTypeRegistry(), Object::GetClassTypeRecord(), &local.list);
    EXPECT_EQ(
        log.Count("There are conflicting definitions of the message: OnSame. The parameter of one message "
                  "has to be the same across all definitions of that message."),
        1);
    EXPECT_EQ(log.Count("There are conflicting definitions of the message: OnClassName. The parameter of one "
                        "message has to be the same across all definitions of that message."),
              1);
    EXPECT_EQ(log.Count("There are conflicting options of the message: OnOptions"), 1);
    // A conflict is only reported; all six definitions stay in the list.
    EXPECT_EQ(local.list.size(), 6u);
    EXPECT_EQ(d.messageIndex, 0); // the only fast one
    EXPECT_EQ(table.GetFastMessageCount(), 1);
}

TEST(Messages, HandlerWithADifferentParameterTypeIsReportedAndUnused)
{
    LocalMessages local;
    MessageDef message(local.list, "OnTyped", 0, &BuiltinValueTypes::Int);
    MessageDispatchTable table;
    table.Initialize(&GetTypeRegistry(), Object::GetClassTypeRecord(), &local.list);
    // The mismatch goes in here, Float against the message's Int, but the report is expected from
    // BuildSupportedBits, which is why the log capture starts just before that call.
    table.RegisterClassCallback(
        RecordingComponent::GetClassTypeRecord(), message, [](Object*, int, MessageData&) {},
        &BuiltinValueTypes::Float);
    LogCapture log;
    table.BuildSupportedBits();
    // The type index depends on the registered classes, so the text is built at run time. The
    // handler's type comes first and the message's type second.
    const std::string text =
        "The message: OnTyped in the class with type index: " +
        std::to_string(RecordingComponent::GetClassTypeRecord()->runtimeTypeIndex) +
        " uses a parameter type that is different from the message's parameter type: float != int.";
    EXPECT_TRUE(log.Contains(text));
    // Index 0 is the only message in this table. The handler was registered, yet the supported bit
    // stays clear, so it counts as absent.
    EXPECT_FALSE(table.HasMessageCallback(RecordingComponent::GetClassTypeRecord()->runtimeTypeIndex, 0));
    // Derived classes inherit the same mismatching handler.
    EXPECT_FALSE(
        table.HasMessageCallback(DerivedRecordingComponent::GetClassTypeRecord()->runtimeTypeIndex, 0));
}

struct MessageFixture : testing::Test
{
    // Built anew for each test. Components still attached at the end are left to TearDown; a test
    // that detaches one must destroy it itself.
    GameObject* gameObject = NewGameObjectWithTransform("messages");
    void TearDown() override { DestroyGameObject(gameObject); }
    template <typename T>
    T* Add()
    {
        T* component = NewObject<T>();
        gameObject->AddComponentInternal(component);
        return component;
    }
};

TEST_F(MessageFixture, DerivedClassesInheritHandlersUnlessTheyRegisterTheirOwn)
{
    RecordingComponent* base = Add<RecordingComponent>();
    DerivedRecordingComponent* derived = Add<DerivedRecordingComponent>();
    OverridingComponent* overriding = Add<OverridingComponent>();
    gameObject->SetLayer(3);
    EXPECT_EQ(base->layersChanged, 1);
    EXPECT_EQ(derived->layersChanged, 1);
    // The inherited counter stays at 0 because a class's own handler replaces the base handler
    // instead of running after it.
    EXPECT_EQ(overriding->layersChanged, 0);
    EXPECT_EQ(overriding->ownLayersChanged, 1);

    // The override replaced one message only: removal still reaches the inherited handler.
    gameObject->RemoveComponentAtIndex(gameObject->GetComponentIndex(base));
    EXPECT_EQ(overriding->removedSeen, std::vector<Object*>{base});
    EXPECT_EQ(derived->removedSeen, std::vector<Object*>{base});
    // The removed component is not told of its own removal; only those that remain are.
    EXPECT_TRUE(base->removedSeen.empty());
    Object::DestroyAndFree(base);
}

TEST_F(MessageFixture, ScriptComponentsGetOnlyMessagesMeantForScripts)
{
    ScriptLikeComponent* script = Add<ScriptLikeComponent>();
    MessageData none;
    gameObject->SendMessageToComponents(kOnBecameVisible, none); // option bit 0
    gameObject->SendMessageToComponents(kOnLayersChanged, none); // no option bit 0
    MessageData value;
    // OnTransformChanged is declared with an Int parameter, so the data must carry an int to
    // match.
    value.SetInt(1);
    gameObject->SendMessageToComponents(kOnTransformChanged, value); // fast, option 8 only
    // The whole vector is compared, so this also rules out a second delivery.
    EXPECT_EQ(script->received, std::vector<std::string>{"OnBecameVisible"});

    EXPECT_TRUE(gameObject->WillHandleMessage(kOnBecameVisible, none));
    // The script is asked at query time, so its answer can change the result without any new
    // registration.
    script->answersQuery = false;
    EXPECT_FALSE(gameObject->WillHandleMessage(kOnBecameVisible, none));
    EXPECT_FALSE(gameObject->WillHandleMessage(kOnLayersChanged, none));
    Add<RecordingComponent>();
    // One component with a native handler is enough to turn the answer to true.
    EXPECT_TRUE(gameObject->WillHandleMessage(kOnLayersChanged, none));
}

TEST_F(MessageFixture, SendingWhileDisallowedWarnsOncePerSendAndStillDelivers)
{
    RecordingComponent* first = Add<RecordingComponent>();
    // Two receivers tell a warning per send (1) from a warning per delivery (2).
    RecordingComponent* second = Add<RecordingComponent>();
    LogCapture log;
    // The new bit is added to the current mask, so restrictions already in force stay in force
    // during the send.
    const uint32_t previous =
        SetDisallowedCallsMask(GetDisallowedCallsMask() | kDisallowSendMessageToGameObject);
    MessageData none;
    gameObject->SendMessageToComponents(kOnLayersChanged, none);
    // Restored before the checks, since the mask would otherwise carry over into later code.
    SetDisallowedCallsMask(previous);
    EXPECT_EQ(log.Count("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate"), 1);
    EXPECT_TRUE(
        log.Contains("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate", 512));
    EXPECT_EQ(first->layersChanged, 1);
    EXPECT_EQ(second->layersChanged, 1);
}

TEST_F(MessageFixture, SendMessageToObjectUsesTheObjectsOwnClassRow)
{
    RecordingComponent* component = Add<RecordingComponent>();
    MessageData none;
    GetMessageHandler().SendMessageToObject(component, kOnLayersChanged, none);
    GetMessageHandler().SendMessageToObject(component, kOnBecameVisible, none);
    EXPECT_EQ(component->layersChanged, 1);
    // 2047 is the all-ones type index that an object has before registration, so no class handler
    // may be found under it.
    EXPECT_FALSE(GetMessageHandler().HasMessageCallback(2047, kOnLayersChanged.messageIndex));
}
} // namespace
