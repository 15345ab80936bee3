/*
 * Sends RPC arguments and network view state through script classes and engine components, then
 * checks what arrived, what was logged and what was refused. The scripts report by appending lines
 * to one shared list, which both fixtures clear before and after a case, so a case can compare the
 * list as an exact call order. RPC cases fill a bit stream and hand it to a game object holding
 * two scripts. View cases mostly pack one view's state and unpack it into another within the same
 * process, while the last one connects two managers over the loopback address. Engine modules that
 * a case replaces with a recording one are put back before its first assertion on the result,
 * because a failed assertion leaves the test at once.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Classes/Tests/Bindings/BindingTestScripts.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/ScriptingAttributes.h"
#include "Managed/PlimoEngine/Networking/LegacyNetworking.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"
#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/StringCompressor.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Modules/IAnimationStateNetworkProvider.h"
#include "Runtime/Core/Modules/IPhysics.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/Networking/NetworkScripting.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingExceptions.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Networking/Legacy/DeltaStatePacker.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkMessages.h"
#include "Runtime/Networking/Legacy/NetworkView.h"
#include "Runtime/Networking/Legacy/NetworkViewIDPacking.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <thread>
#include <cstdio>
#include <string>
#include <vector>

// The scripting side of the legacy multiplayer layer on the engine started as the player starts it:
// which scripts an arriving RPC runs on and with which arguments, the serialise message, and the network
// view's own operations with each observed kind.

using brenic::Ref;
namespace PE = PlimoEngine;

namespace LegacyNetworkScriptTests
{
// Holds one line per script call, in call order. It is global because the engine creates the
// scripts and calls them, so they have no reference to the running fixture.
std::vector<std::string> g_Heard;

// The script added first to the receiving object, so a search by name meets it before RPCSecond.
// Both of its method names exist in RPCSecond as well, which lets a case see whether the search
// stopped here or went on.
class RPCFirst : public PE::MonoBehaviour
{
    PLIMO_CLASS(RPCFirst, PE::MonoBehaviour)
public:
    void Throwing()
    {
        // Recorded before the raise, so the list shows that the method was entered even though it
        // never returns normally.
        g_Heard.push_back("First.Throwing");
        brenic::RaiseNew(brenic::ClassOf<System::InvalidOperationException>(), "rpc failed");
    }
    void Unmarked() { g_Heard.push_back("First.Unmarked"); }
};

// The script added second. Hello, Counts and Names exist only here, so a call to one of them has
// to get past RPCFirst, which lacks the name.
class RPCSecond : public PE::MonoBehaviour
{
    PLIMO_CLASS(RPCSecond, PE::MonoBehaviour)
public:
    // The value and the text are read from the stream in parameter order. The info argument is not
    // in the stream: it is built from the sender, view ID and time given to InvokeRPC.
    void Hello(int32_t value, Ref<System::String> text, PE::NetworkMessageInfo info)
    {
        char line[160];
        std::snprintf(line, sizeof line, "Second.Hello %d %s sender %d time %.3f view %d", int(value),
                      brenic::Strings::ToUtf8(text).c_str(), int(info.m_Sender.m_Index), info.m_TimeStamp,
                      int(info.m_ViewID.m_Id));
        g_Heard.push_back(line);
    }
    void Throwing() { g_Heard.push_back("Second.Throwing"); }
    void Unmarked() { g_Heard.push_back("Second.Unmarked"); }
    // Prints the elements the array really received, so a wrong count, a wrong order or swapped
    // bytes changes the line.
    void Counts(Ref<brenic::Array<int32_t>> counts)
    {
        std::string line = "Second.Counts";
        for (int32_t i = 0; i < counts->GetLength(); ++i)
            line += " " + std::to_string(counts->Data()[i]);
        g_Heard.push_back(line);
    }
    // A string array has no conversion from the stream, so this body is not expected to run. It
    // still records a line so that an unwanted call would show.
    void Names(Ref<brenic::Array<Ref<System::String>>>) { g_Heard.push_back("Second.Names"); }
};

// State through the serialise message: a float and an int, logged as they are read.
class StateScript : public PE::MonoBehaviour
{
    PLIMO_CLASS(StateScript, PE::MonoBehaviour)
public:
    float speed;
    int32_t lives;

private:
    // One method serves both directions: each Serialize call writes the field when sending and
    // overwrites it when reading. The order of the two calls is therefore the layout of the data,
    // and changing it changes both sides together.
    void OnSerializeNetworkView(Ref<PE::BitStream> stream, PE::NetworkMessageInfo info)
    {
        stream->Serialize(speed);
        stream->Serialize(lives);
        // Only the reading side records a line, and only after both fields are filled, so a round
        // trip leaves exactly one entry.
        if (stream->get_isReading())
        {
            char line[96];
            std::snprintf(line, sizeof line, "State.Read %.2f %d sender %d", double(speed), int(lives),
                          int(info.m_Sender.m_Index));
            g_Heard.push_back(line);
        }
    }
};

// Adds the script through the same binding that managed code calls, and returns the managed
// object, not the native component. Callers that need the component's instance ID get it through
// the cached native pointer.
ScriptingObjectPtr AddNetworkScript(GameObject& gameObject, ScriptingClassPtr klass)
{
    auto add = BINDING("PlimoEngine.GameObject::Internal_AddComponentWithType(System.Type)",
                       ScriptingObjectPtr (*)(ScriptingObjectPtr, System::Type*));
    return add(Wrapper(&gameObject), reinterpret_cast<System::Type*>(ScriptingClassGetSystemTypeObject(klass)));
}

// One game object with both scripts on it. The order of the two AddNetworkScript calls matters:
// the cases expect RPCFirst to be tried before RPCSecond.
struct RPCReceivers : testing::Test
{
    void SetUp() override
    {
        g_Heard.clear();
        // Saved before the override so that TearDown can restore it. RPCFirst raises on purpose,
        // and the case needs the call to carry on to the next script afterwards.
        m_Fatal = Scripting::AreScriptExceptionsFatal();
        Scripting::OverrideFatalScriptExceptions(false);
        AddNetworkScript(gameObject, brenic::ClassOf<RPCFirst>());
        AddNetworkScript(gameObject, brenic::ClassOf<RPCSecond>());
    }
    void TearDown() override
    {
        DestroyImmediate(&gameObject);
        Scripting::OverrideFatalScriptExceptions(m_Fatal);
        g_Heard.clear();
    }
    // Calls with fixed information: sender 3, view number 6 with level prefix 0, time 1.5. These
    // are the values Hello prints as "sender 3 time 1.500 view 6".
    bool Invoke(const char* name, RakNet::BitStream& stream)
    {
        return InvokeRPC(gameObject, name, stream, 3, NetworkViewID{0, 6, 1}, 1.5);
    }

    // Created with the fixture object, before SetUp runs. GoogleTest builds a new fixture for each
    // case, so scripts do not pile up on one object. The reference must not be used once TearDown
    // has destroyed the object.
    GameObject& gameObject = NewGameObject("Receivers");
    bool m_Fatal = false;
};

TEST_F(RPCReceivers, TheFirstScriptWithTheMethodRunsItWithItsArgumentsAndTheCallsInformation)
{
    RakNet::BitStream stream;
    // Arguments go in by the order of Hello's parameters, first the int, then the string in
    // RakNet's compressed form. Swapping the two writes would make the reader decode the wrong
    // bits.
    stream.Write(int32_t(7));
    RakNet::StringCompressor::EncodeString("hi", 2, stream);
    LogCapture log;
    EXPECT_TRUE(Invoke("Hello", stream));
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"Second.Hello 7 hi sender 3 time 1.500 view 6"}));
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(RPCReceivers, AThrowingScriptLeavesTheCallToTheNextAndAnUnmarkedMethodStopsIt)
{
    RakNet::BitStream none;
    LogCapture log;
    // True because RPCSecond completed the call after RPCFirst raised. The exception is not
    // reported to the caller as a failure.
    EXPECT_TRUE(Invoke("Throwing", none));
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"First.Throwing", "Second.Throwing"}));
    // The log may hold the exception itself, so the case does not ask for an empty log. It only
    // rules out the message that no script has the method.
    for (const LogCapture::Entry& entry : log.Entries())
        EXPECT_EQ(entry.message.find("does not exist"), std::string::npos) << entry.message;

    g_Heard.clear();
    log.Clear();
    // RPCSecond has an Unmarked that does carry the attribute, yet the call fails and nothing is
    // recorded: the first script with the name decides, and a missing attribute there ends the
    // search.
    EXPECT_FALSE(Invoke("Unmarked", none));
    EXPECT_TRUE(g_Heard.empty());
    EXPECT_TRUE(log.Contains("RPC call failed because the function 'Unmarked' in 'RPCFirst' does not have the RPC "
                             "attribute. You need to add the RPC attribute in front of the function declaration"));

    log.Clear();
    EXPECT_FALSE(Invoke("Nobody", none));
    EXPECT_TRUE(
        log.Contains("RPC call failed because the function 'Nobody' does not exist in any script attached to'Receivers'"));
}

TEST_F(RPCReceivers, ArrayParametersTakeTheirCountAndStringArraysDoNotConvert)
{
    RakNet::BitStream counts;
    counts.Write(uint32_t(3));
    for (int32_t value : {4, -5, 6})
        counts.Write(value);
    // Bytes of the elements as they are, in the receiver's order.
    RakNet::BitStream raw;
    // A 32-bit count of 3, then three elements of 4 bytes: 16 bytes in all. WriteBytes copies the
    // ints as they lie in memory, where Write may reorder their bytes.
    raw.Write(uint32_t(3));
    for (int32_t value : {4, -5, 6})
        raw.WriteBytes(&value, sizeof value);
    EXPECT_TRUE(Invoke("Counts", raw));
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"Second.Counts 4 -5 6"}));
    // Nothing may be left over. Unread bits would mean that the count or the element size was
    // taken wrongly, and any parameter after the array would then start at the wrong place.
    EXPECT_EQ(raw.GetNumberOfUnreadBits(), 0u);

    // The count is what the stream claims to hold. The loop below writes just one 4-byte element
    // after it, whatever the count says.
    struct Case
    {
        const char* method;
        uint32_t count;
    };
    // A count beyond the bits there are is a mismatch too, not an allocation.
    const Case mismatches[] = {{"Names", 1}, {"Counts", 0x40000000u}, {"Counts", 4}};
    // Names fails on its type although its count is small. Counts with 4 needs 16 bytes and finds
    // 4. Counts with 0x40000000 would need 2^32 bytes, a product that wraps to 0 in 32-bit
    // arithmetic, so a size check done in 32 bits would let it pass.
    for (const Case& c : mismatches)
    {
        g_Heard.clear();
        RakNet::BitStream stream;
        stream.Write(c.count);
        stream.Write(int32_t(1));
        LogCapture log;
        EXPECT_FALSE(Invoke(c.method, stream)) << c.method << " " << c.count;
        EXPECT_TRUE(g_Heard.empty()) << c.method;
        EXPECT_TRUE(log.Contains(std::string("Failed to invoke arriving RPC method because the parameters didn't match "
                                             "the function declaration. '") +
                                 c.method + "' of 'RPCSecond'."))
            << c.method << " " << c.count;
    }
}

// A manager in the loaded manager's place, and a game object with a transform, a network view and what
// the case adds; both freed and the previous manager put back at the end.
struct NetworkViewCase : testing::Test
{
    void SetUp() override
    {
        g_Heard.clear();
        // Kept so that TearDown can put it back: the manager slot is global to the engine and
        // outlives this case.
        previous = GetGameManager(kNetworkManager);
        manager = static_cast<NetworkManager*>(
            Object::CreateObjectOfType(NetworkManager::GetClassTypeRecord(), 0, kMemBaseObject));
        manager->m_DebugLevel = 1;
        SetGameManager(kNetworkManager, manager);
    }
    void TearDown() override
    {
        // The order matters. The game objects go first, while the manager their views belong to is
        // still installed and alive. The previous manager is then put back before this one is
        // freed, so the global slot never points to a freed object.
        for (GameObject* gameObject : made)
            DestroyImmediate(gameObject);
        SetGameManager(kNetworkManager, previous);
        Object::DestroyAndFree(manager);
        g_Heard.clear();
    }
    // Makes a game object with a view and records it for TearDown, so cases do not delete it
    // themselves. The caller then chooses what the view observes, through ResetFromContext or by
    // setting m_Observed.
    NetworkView& ViewOn(const char* name)
    {
        GameObject& gameObject = NewGameObject(name);
        made.push_back(&gameObject);
        return *static_cast<NetworkView*>(AddComponent(gameObject, NetworkView::GetClassTypeRecord()));
    }
    // Packs the sender's state and reads it into the receiver, as the manager does for a reliable view.
    bool RoundTrip(NetworkView& sender, NetworkView& receiver)
    {
        RakNet::BitStream stream;
        dynamic_array<uint8_t> sent(kMemTempAlloc);
        // False means the sender had nothing it could pack. The receiver is then left untouched.
        if (!sender.PackState(stream, nullptr, &sent, kIDViewStateFull))
            return false;
        ParsedNetworkMessage parsed;
        // EXPECT is used because ASSERT returns without a value, which does not compile in a
        // function that returns bool.
        EXPECT_TRUE(ParseNetworkMessage(stream.GetData(), stream.GetNumberOfBytesUsed(), parsed));
        EXPECT_EQ(parsed.id, kIDViewStateFull);
        EXPECT_EQ(parsed.viewID, sender.GetViewID());
        RakNet::BitStream in(stream.GetData(), stream.GetNumberOfBytesUsed());
        // Skips the message header, which ParseNetworkMessage has already read, so UnpackState
        // starts at the observed object's own data.
        in.SetReadOffset(parsed.payloadOffset);
        dynamic_array<uint8_t> received(kMemTempAlloc);
        // The final 4 is the sender's index. It reaches the script's message information, which is
        // why StateScript's line ends in "sender 4".
        return receiver.UnpackState(in, nullptr, &received, 2.0, 4);
    }

    Object* previous = nullptr;
    NetworkManager* manager = nullptr;
    // The game objects this fixture must destroy, in order of creation.
    std::vector<GameObject*> made;
};

TEST_F(NetworkViewCase, AViewObservesItsTransformAndCarriesItsLocalValues)
{
    NetworkView& sender = ViewOn("Sender");
    NetworkView& receiver = ViewOn("Receiver");
    sender.ResetFromContext();
    receiver.ResetFromContext();
    Transform& from = TransformOf(sender.GetGameObject());
    // With only a transform beside the view, ResetFromContext picks that transform. The round trip
    // below relies on it, so a failure here ends the case.
    ASSERT_EQ(sender.GetObserved(), &from);
    // The quaternion has unit length, 0.36 + 0.64 = 1, so normalising it on the way would not
    // change its values beyond rounding.
    from.SetLocalTRS(Vector3f(1, 2, 3), Quaternionf(0, 0.6f, 0, 0.8f), Vector3f(2, 2, 2));
    ASSERT_TRUE(RoundTrip(sender, receiver));
    const Transform& to = TransformOf(receiver.GetGameObject());
    EXPECT_EQ(to.GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_FLOAT_EQ(to.GetLocalRotation().y, 0.6f);
    EXPECT_FLOAT_EQ(to.GetLocalRotation().w, 0.8f);
    EXPECT_EQ(to.GetLocalScale(), Vector3f(2, 2, 2));
}

TEST_F(NetworkViewCase, AScriptsSerialiseMessageWritesAndReadsItsState)
{
    NetworkView& sender = ViewOn("Sender");
    NetworkView& receiver = ViewOn("Receiver");
    ScriptingObjectPtr writer = LegacyNetworkScriptTests::AddNetworkScript(sender.GetGameObject(), brenic::ClassOf<StateScript>());
    ScriptingObjectPtr reader = LegacyNetworkScriptTests::AddNetworkScript(receiver.GetGameObject(), brenic::ClassOf<StateScript>());
    // The managed object is the StateScript instance itself, so the test can set and read its
    // fields directly.
    StateScript* state = reinterpret_cast<StateScript*>(writer);
    state->speed = 3.5f;
    state->lives = 2;
    // The observed component is stored by instance ID, which belongs to the native component and
    // not to the managed object, hence the step through the cached native pointer.
    sender.m_Observed = PPtr<Component>(static_cast<Object*>(Scripting::GetCachedNativePointer(writer))->GetInstanceID());
    receiver.m_Observed =
        PPtr<Component>(static_cast<Object*>(Scripting::GetCachedNativePointer(reader))->GetInstanceID());
    ASSERT_TRUE(RoundTrip(sender, receiver));
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"State.Read 3.50 2 sender 4"}));
    EXPECT_EQ(reinterpret_cast<StateScript*>(reader)->lives, 2);
}

namespace
{
// Three animation states, recorded as they are set.
struct RecordingAnimationStates : IAnimationStateNetworkProvider
{
    int32_t GetStateCount(Object&) override { return 3; }
    void GetStates(Object&, AnimationStateNetworkRecord* records, int32_t count) override
    {
        // Gives each state its own values: enabled 1, 0, 1, weights 0, 0.25, 0.5 and times 1, 2,
        // 3. A dropped or swapped record therefore shows up in the checks.
        for (int32_t i = 0; i < count; ++i)
            records[i] = AnimationStateNetworkRecord{uint8_t(i != 1), {0, 0, 0}, 0.25f * float(i), 1.0f + float(i)};
    }
    void SetStates(Object&, const AnimationStateNetworkRecord* records, int32_t count) override
    {
        // Copies the records, because the array belongs to the caller and need not outlive this
        // call.
        set.assign(records, records + count);
    }
    std::vector<AnimationStateNetworkRecord> set;
};
} // namespace

TEST_F(NetworkViewCase, AnimationStatesGoThroughTheProviderAndWithoutItNothingIsSent)
{
    NetworkView& sender = ViewOn("Sender");
    NetworkView& receiver = ViewOn("Receiver");
    Component* animation = AddComponentByClassName(sender.GetGameObject(), "Animation");
    Component* other = AddComponentByClassName(receiver.GetGameObject(), "Animation");
    ASSERT_NE(animation, nullptr);
    ASSERT_NE(other, nullptr);
    sender.m_Observed = PPtr<Component>(animation->GetInstanceID());
    receiver.m_Observed = PPtr<Component>(other->GetInstanceID());
    IAnimationStateNetworkProvider* installed = GetIAnimationStateNetworkProvider();
    RecordingAnimationStates states;
    SetIAnimationStateNetworkProvider(&states);
    const bool carried = RoundTrip(sender, receiver);
    // With no provider there is nothing to read the states from, so PackState has to return false
    // for the same view that was packed a moment ago.
    SetIAnimationStateNetworkProvider(nullptr);
    RakNet::BitStream stream;
    const bool withoutProvider = sender.PackState(stream, nullptr, nullptr, kIDViewStateFull);
    // Must come before the assertions. An early return would otherwise leave the engine without
    // its own provider for the cases that follow.
    SetIAnimationStateNetworkProvider(installed);
    ASSERT_TRUE(carried);
    ASSERT_EQ(states.set.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(states.set[i].enabled, i != 1 ? 1 : 0) << i;
        EXPECT_FLOAT_EQ(states.set[i].weight, 0.25f * float(i)) << i;
        EXPECT_FLOAT_EQ(states.set[i].time, 1.0f + float(i)) << i;
    }
    EXPECT_FALSE(withoutProvider);
}

TEST_F(NetworkViewCase, AnObservedColliderIsNotSupported)
{
    NetworkView& view = ViewOn("Boxed");
    Component* box = AddComponentByClassName(view.GetGameObject(), "BoxCollider");
    ASSERT_NE(box, nullptr);
    view.m_Observed = PPtr<Component>(box->GetInstanceID());
    LogCapture log;
    RakNet::BitStream stream;
    EXPECT_FALSE(view.PackState(stream, nullptr, nullptr, kIDViewStateFull));
    EXPECT_TRUE(log.Contains("Network View synchronization of  BoxCollider is not supported. Pack the state manually "
                             "from a script."));
    // A state that arrives for it is refused with the receiving side's line.
    RakNet::BitStream in;
    // Puts 32 bits in the stream, so the refusal comes from the class of the observed component
    // and not from an empty stream.
    in.Write(uint32_t(0));
    EXPECT_FALSE(view.UnpackState(in, nullptr, nullptr, 1.0, 1));
    EXPECT_TRUE(log.Contains("Network View synchronization error. Received packet but the observed class is not "
                             "supported as a synchronization type"));
}

TEST_F(NetworkViewCase, AnAssignedIDsOwnerGivesTheViewItsAddress)
{
    // Port 0 lets the system choose a free port, so the case does not collide with other programs.
    // A result of 0 means the server started.
    ASSERT_EQ(manager->InitializeServer(2, 0, "127.0.0.1"), 0);
    NetworkView& view = ViewOn("Owned");
    // The server's own batch, a batch of no one yet.
    view.SetViewID(NetworkViewID{0, 5, 0});
    EXPECT_EQ(view.GetOwnerAddress(), manager->GetOwnAddress());
    view.SetViewID(NetworkViewID{0, 5000, 0});
    EXPECT_EQ(view.GetOwnerAddress(), RakNet::UNASSIGNED_SYSTEM_ADDRESS);
    // A scene ID belongs to the server.
    view.SetViewID(NetworkViewID{0, 3, 1});
    EXPECT_EQ(view.GetOwnerAddress(), manager->GetOwnAddress());
    // The view has had three IDs by now. The manager must find it under the current one.
    EXPECT_EQ(manager->FindNetworkView(NetworkViewID{0, 3, 1}), &view);
    manager->Disconnect(0);
    // Disconnected, the own index is -1: an ID owned by player 0 is someone else's, so 0.
    view.SetViewID(NetworkViewID{0, 4, 1});
    EXPECT_EQ(view.GetOwnerAddress(), (RakNet::SystemAddress{0, 0}));
}

TEST_F(NetworkViewCase, ScopeGrowsInScopeAndLoadingGivesSceneIDsTheLevelPrefix)
{
    NetworkView& view = ViewOn("Scoped");
    // Setting index 7 makes room for indices 0 to 7, hence a size of 8.
    view.SetScope(7, false);
    ASSERT_EQ(view.GetScopeSize(), 8u);
    LogCapture log;
    // Asking about an index past the end changes the view: the list grows to 41 entries and the
    // new ones count as in scope. Index 20 was filled on the way and is in scope too, while 7
    // keeps the false it was given.
    EXPECT_TRUE(view.IsInScope(40));
    EXPECT_EQ(view.GetScopeSize(), 41u);
    EXPECT_TRUE(view.IsInScope(20));
    EXPECT_FALSE(view.IsInScope(7));
    EXPECT_TRUE(log.Contains("New scope index 40 is now in scope for AllocatedID: 0"));

    manager->SetLevelPrefix(3);
    // Written straight to the field, so any prefix seen later comes from PostLoad. The default
    // mode leaves it at 0, and loading from a file turns {0, 9, 1} into {3, 9, 1}. The last number
    // marks a scene ID; with 0 there, as in the allocated ID below, the prefix stays 0.
    view.m_ViewID = NetworkViewID{0, 9, 1};
    view.PostLoad(kPostLoadDefault);
    EXPECT_EQ(view.GetViewID().levelPrefix, 0u);
    view.PostLoad(kPostLoadFromFile);
    EXPECT_EQ(view.GetViewID(), (NetworkViewID{3, 9, 1}));
    view.m_ViewID = NetworkViewID{0, 9, 0};
    view.PostLoad(kPostLoadFromFile);
    EXPECT_EQ(view.GetViewID().levelPrefix, 0u);
}

namespace
{
// A body state handed out and recorded as it is set back; the rest of the interface keeps its defaults
// for the short while it is installed.
struct RecordingBodies : IPhysics
{
    void GetRigidBodyState(Object*, Vector3f& position, Quaternionf& rotation, Vector3f& velocity,
                           Vector3f& angularVelocity) override
    {
        // Fixed values that differ between the four parts, so a part stored in the wrong place is
        // noticed. The rotation has unit length, 0.36 + 0.64 = 1.
        position = Vector3f(1, 2, 3);
        rotation = Quaternionf(0, 0, 0.6f, 0.8f);
        velocity = Vector3f(0, -9, 0);
        angularVelocity = Vector3f(0.5f, 0, 0);
    }
    void SetRigidBodyState(Object* body, const Vector3f& position, const Quaternionf& rotation,
                           const Vector3f& velocity, const Vector3f& angularVelocity) override
    {
        setOn = body;
        // Keeps the three position values and just those other components that GetRigidBodyState
        // sets to something other than zero, seven numbers in all.
        set = {position.x, position.y, position.z, rotation.z, rotation.w, velocity.y, angularVelocity.x};
    }
    Object* setOn = nullptr;
    std::vector<float> set;
};
} // namespace

TEST_F(NetworkViewCase, ARigidbodysStateGoesThroughThePhysicsInterface)
{
    NetworkView& sender = ViewOn("Sender");
    NetworkView& receiver = ViewOn("Receiver");
    Component* body = AddComponentByClassName(sender.GetGameObject(), "Rigidbody");
    Component* other = AddComponentByClassName(receiver.GetGameObject(), "Rigidbody");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(other, nullptr);
    sender.m_Observed = PPtr<Component>(body->GetInstanceID());
    receiver.m_Observed = PPtr<Component>(other->GetInstanceID());
    IPhysics* installed = GetIPhysics();
    RecordingBodies bodies;
    // Installed after both bodies have been added, so creating them still goes through the
    // engine's own physics. Only the round trip meets the recording one.
    SetIPhysics(&bodies);
    const bool carried = RoundTrip(sender, receiver);
    // Put back before the first assertion on the result: bodies is a local, and leaving early
    // would keep a pointer to it installed after it is gone.
    SetIPhysics(installed);
    ASSERT_TRUE(carried);
    // Checks the target as well as the values: the state must be set on the receiver's body, not
    // on the sender's.
    EXPECT_EQ(bodies.setOn, other);
    EXPECT_EQ(bodies.set, (std::vector<float>{1, 2, 3, 0.6f, 0.8f, -9, 0.5f}));
}

namespace
{
// The time the serving manager sees. It moves only when the case assigns to it, so send intervals
// do not depend on how fast the test runs.
double s_StateClock = 0.0;
double StateClock()
{
    return s_StateClock;
}

size_t CountStarting(const LogCapture& log, const std::string& start)
{
    size_t count = 0;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. The short prefix "Sending generic" counts both initial states and updates; a longer
    // one narrows it to one kind.
    for (const LogCapture::Entry& entry : log.Entries())
        count += entry.message.rfind(start, 0) == 0 ? 1 : 0;
    return count;
}
} // namespace

// The loaded manager serves; a second manager of the case's own connects and owns the receiving view.
TEST_F(NetworkViewCase, StateGoesOutEachIntervalToPlayersOnlyAndUpdatesApplyAfterTheFullState)
{
    manager->m_DebugLevel = 2;
    manager->SetClockForTests(&StateClock);
    s_StateClock = 0.0;
    // This manager is never put in the global slot, so the fixture does not know of it and the
    // case has to free it at the end.
    NetworkManager* client = static_cast<NetworkManager*>(
        Object::CreateObjectOfType(NetworkManager::GetClassTypeRecord(), 0, kMemBaseObject));
    client->m_DebugLevel = 1;
    ASSERT_EQ(manager->InitializeServer(2, 0, "127.0.0.1"), 0);

    NetworkView& reliable = ViewOn("Reliable");
    reliable.ResetFromContext();
    reliable.SetViewID(NetworkViewID{0, 1, 1});
    NetworkView& unreliable = ViewOn("Unreliable");
    unreliable.ResetFromContext();
    unreliable.m_StateSynchronization = NetworkView::kUnreliable;
    unreliable.SetViewID(NetworkViewID{0, 2, 1});
    NetworkView& mirror = ViewOn("Mirror");
    mirror.ResetFromContext();
    // The mirror takes the same ID as the reliable view. It is removed from the serving manager
    // and added to the client, so each manager has one view for that ID and the client's messages
    // land on the mirror.
    mirror.m_ViewID = NetworkViewID{0, 1, 1};
    manager->RemoveNetworkView(mirror);
    client->AddNetworkView(mirror, true);
    TransformOf(reliable.GetGameObject()).SetLocalPosition(Vector3f(4, 5, 6));

    LogCapture log;
    // No players: nothing goes however long the interval.
    s_StateClock = 100.0;
    manager->SendStates();
    EXPECT_EQ(CountStarting(log, "Sending generic"), 0u);

    // Group 0 is off while the client joins, so the pumping sends nothing yet.
    manager->SetSendingEnabled(-1, 0, false);
    ASSERT_EQ(client->Connect("127.0.0.1", manager->GetLocalPort(), "", "127.0.0.1"), 0);
    // Updates both managers in turn on this thread, for at most five seconds of real time. The
    // serving manager's clock stands still meanwhile, so no send interval passes here. The
    // condition is tested once more at the end, so one met by the last update still counts.
    auto pump = [&](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end && !done())
        {
            manager->NetworkUpdate();
            client->NetworkUpdate();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    };
    // Both ends are checked because they learn of the connection at different moments.
    ASSERT_TRUE(pump([&] { return client->IsClient() && manager->GetPlayerCount() == 1; }));
    manager->SetSendingEnabled(-1, 0, true);

    // An update for a reliable view before its full state is ignored.
    RakNet::BitStream early;
    WriteStateMessageHeader(early, false, 0, false, NetworkViewID{0, 1, 1});
    early.Write(true);
    RakNet::Packet packet;
    // The packet is built by hand and given the server's address, so the client treats it as
    // coming from the server. It points into the buffer of early, which must live until
    // DispatchPacket returns.
    packet.systemAddress = client->GetServerAddress();
    packet.data = const_cast<uint8_t*>(early.GetData());
    packet.length = early.GetNumberOfBytesUsed();
    client->DispatchPacket(packet);
    EXPECT_TRUE(log.Contains("Received state update for view ID SceneID: 1 Level Prefix: 0 but no initial state has "
                             "ever been sent. Ignoring message.\n"));

    log.Clear();
    s_StateClock += 1.0;
    manager->SendStates();
    // Two, because each view sends its full state first, whether reliable or not. The client has
    // no view for ID 2, so only the reliable one can be seen to arrive, in the mirror.
    EXPECT_EQ(CountStarting(log, "Sending generic initial state update, broadcast on"), 2u);
    const Transform& mirrored = TransformOf(mirror.GetGameObject());
    ASSERT_TRUE(pump([&] { return mirrored.GetLocalPosition() == Vector3f(4, 5, 6); }));

    // Within the interval nothing goes; after it, the unchanged unreliable view sends and the reliable one
    // does not, until its transform moves.
    log.Clear();
    s_StateClock += 0.01;
    manager->SendStates();
    EXPECT_EQ(CountStarting(log, "Sending generic"), 0u);
    s_StateClock += 1.0;
    manager->SendStates();
    EXPECT_TRUE(log.Contains("Sending generic state update, broadcast on, view ID 'SceneID: 2 Level Prefix: 0'\n"));
    // Together with the line above this shows that the reliable view stayed silent: the single
    // message was the unreliable view's.
    EXPECT_EQ(CountStarting(log, "Sending generic"), 1u);
    // Only x changes, from 4 to 7. The mirror must still end at (7, 5, 6), so the update has to
    // leave y and z as the full state set them.
    TransformOf(reliable.GetGameObject()).SetLocalPosition(Vector3f(7, 5, 6));
    s_StateClock += 1.0;
    manager->SendStates();
    EXPECT_TRUE(log.Contains("Sending generic state update, broadcast on, view ID 'SceneID: 1 Level Prefix: 0'\n"));
    ASSERT_TRUE(pump([&] { return mirrored.GetLocalPosition() == Vector3f(7, 5, 6); }));

    // The mirror outlives the client, since the fixture destroys it later. It has to leave the
    // client's list before the client is freed.
    client->RemoveNetworkView(mirror);
    client->Disconnect(0);
    Object::DestroyAndFree(client);
}
} // namespace LegacyNetworkScriptTests

using namespace LegacyNetworkScriptTests;

PLIMO_DESCRIBE(RPCFirst, kBindingTestImage, "BindingTests", "RPCFirst")
{
    d.Method("Throwing", &RPCFirst::Throwing).Attr<PE::RPC>();
    // Left without the attribute on purpose. The case about unmarked methods depends on this line
    // differing from the one for RPCSecond.
    d.Method("Unmarked", &RPCFirst::Unmarked);
}

PLIMO_DESCRIBE(RPCSecond, kBindingTestImage, "BindingTests", "RPCSecond")
{
    // The strings are the names an arriving call is matched against. All five methods carry the
    // attribute, so when a call to this script fails, the cause is its parameters and not a
    // missing mark.
    d.Method("Hello", &RPCSecond::Hello).Attr<PE::RPC>();
    d.Method("Throwing", &RPCSecond::Throwing).Attr<PE::RPC>();
    d.Method("Unmarked", &RPCSecond::Unmarked).Attr<PE::RPC>();
    d.Method("Counts", &RPCSecond::Counts).Attr<PE::RPC>();
    d.Method("Names", &RPCSecond::Names).Attr<PE::RPC>();
}

PLIMO_DESCRIBE(StateScript, kBindingTestImage, "BindingTests", "StateScript")
{
    d.Field("speed", &StateScript::speed, brenic::kFieldPublic);
    d.Field("lives", &StateScript::lives, brenic::kFieldPublic);
}
