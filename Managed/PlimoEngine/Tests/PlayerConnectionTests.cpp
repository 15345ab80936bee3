/*
 * Drives PlayerConnection through its static callbacks for connecting, disconnecting and receiving
 * a message, and records what the subscribers are given. The callbacks act on the singleton, so a
 * test first calls NextInstance() to choose what object creation will return, then get_instance()
 * to adopt it, and only then adds listeners and sends. Subscriber methods append to two global
 * lists, while logging and object calls end up in GetRecorded(). SetUp resets these and the
 * singleton, so a test does not see another one's state.
 */
#include "Managed/PlimoEngine/Networking/PlayerConnection.h"
#include "Managed/PlimoEngine/Tests/RecordingBindings.h"
#include "Managed/PlimoEngine/Tests/TestScripts.h"
#include "Managed/PlimoEngine/Tests/TestSupport.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Describe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The player connection through its three engine entry points, with subscribers as runtime entries of
// its events.

using brenic::ClassOf;
using brenic::Ref;
namespace Connection = PlimoEngine::Networking::PlayerConnection;
using PlimoEngineTesting::GetRecorded;
using PlimoEngineTesting::RaisedClass;
using PlimoEngineTesting::Text;

namespace ConnectionCases
{
// Raw pointers, so a test can check that two listeners were given the very same message object.
std::vector<System::Object*> g_Messages;
std::vector<std::string> g_Players;

class Subscriber : public System::Object
{
    PLIMO_CLASS(Subscriber, System::Object)
public:
    void OnMessage(Ref<Connection::PlayerMessage> message) { g_Messages.push_back(message.GetObject()); }
    void OnConnected(int32_t player) { g_Players.push_back("connected " + std::to_string(player)); }
    void OnDisconnected(int32_t player) { g_Players.push_back("disconnected " + std::to_string(player)); }
};
} // namespace ConnectionCases

PLIMO_DESCRIBE(ConnectionCases::Subscriber, kPlimoEngineTestImage, "ConnectionCases", "Subscriber")
{
    // Subscribe finds the handlers by these names, so a method has to be registered here before it
    // can serve as a listener.
    d.Method("OnMessage", &ConnectionCases::Subscriber::OnMessage);
    d.Method("OnConnected", &ConnectionCases::Subscriber::OnConnected);
    d.Method("OnDisconnected", &ConnectionCases::Subscriber::OnDisconnected);
}

namespace
{
const char kFirstType[] = "0f8fad5b-d9cb-469f-a165-70867728950e";
const char kOtherType[] = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
const char kUnheardType[] = "00000000-0000-0000-0000-000000000001";

// The native side of a connection, as far as these tests need it. Its address goes into
// m_NativeObject, where null means that the object has been destroyed.
struct ConnectionNative
{
    void* dispatch;
    int32_t instanceID;
};

// Adds a listener as a runtime entry without using the event's own methods. The types T must fit
// both the event and the named method: int32_t for connected and disconnected, a message reference
// for a subscription's callback.
template <typename... T>
void Subscribe(Ref<PlimoEngine::Events::PlimoEventBase> event, Ref<System::Object> target, const char* method)
{
    Ref<PlimoEngine::Events::ListenerCallOf<T...>> call =
        brenic::New<PlimoEngine::Events::ListenerCallOf<T...>>();
    call->CtorWith(target, brenic::NewMethodInfo(brenic::FindMethod(target->GetClass(), method, -1)));
    event->m_CallList->m_Runtime->Add(call);
    // Set by hand, because adding to m_Runtime directly does not tell the call list that it has
    // changed.
    event->m_CallList->m_Dirty = true;
}

class PlayerConnections : public testing::Test
{
protected:
    void SetUp() override
    {
        GetRecorded().Clear();
        ConnectionCases::g_Messages.clear();
        ConnectionCases::g_Players.clear();
        // Without this, get_instance() could hand back an earlier test's connection and ignore the
        // one prepared by NextInstance().
        Connection::PlayerConnection::s_Instance = nullptr;
    }
    void TearDown() override
    {
        // The connection points at m_Native, which goes away with the fixture, so it must not stay
        // behind as the singleton.
        Connection::PlayerConnection::s_Instance = nullptr;
        GetRecorded().Clear();
    }

    // What the engine's scriptable-object creation answers next.
    Ref<Connection::PlayerConnection> NextInstance()
    {
        // This only prepares the answer: the object becomes the singleton once get_instance() has
        // to create one. Another call before that replaces the prepared object.
        Ref<Connection::PlayerConnection> made = brenic::New<Connection::PlayerConnection>();
        // Must not be null, or the getter would take the connection for a destroyed one.
        made->m_NativeObject = &m_Native;
        GetRecorded().createdInstance = made.GetObject();
        return made;
    }

    // The type is stored as given, without a check, which is how a malformed one can get in. The
    // subscriptions share m_Subscriber, so a message adds one entry to g_Messages for each
    // subscription that matches.
    Ref<Connection::MessageSubscription> AddSubscription(Ref<Connection::PlayerConnection> connection,
                                                         const char* type)
    {
        Ref<Connection::MessageSubscription> subscription = brenic::New<Connection::MessageSubscription>();
        subscription->m_MessageTypeId = Text(type);
        Subscribe<Ref<Connection::PlayerMessage>>(subscription->callback, m_Subscriber, "OnMessage");
        connection->m_Events->m_Subscriptions->Add(subscription);
        return subscription;
    }

    ConnectionNative m_Native{nullptr, 12};
    Ref<ConnectionCases::Subscriber> m_Subscriber = brenic::New<ConnectionCases::Subscriber>();
};
} // namespace

TEST_F(PlayerConnections, TheSingletonIsMadeOnFirstUseAndAgainOnceDestroyed)
{
    Ref<Connection::PlayerConnection> first = NextInstance();
    EXPECT_EQ(Connection::PlayerConnection::get_instance().Get(), first.Get());
    EXPECT_EQ(Connection::PlayerConnection::get_instance().Get(), first.Get());
    // One entry after two calls: the flags are set when the object is created, not when it is
    // looked up again.
    EXPECT_EQ(GetRecorded().objectCalls, std::vector<std::string>{"set_hideFlags 61"});
    EXPECT_EQ(first->m_ConnectedPlayers->get_Count(), 0);

    // s_Instance still refers to first here. The cleared native pointer alone makes the getter
    // create another.
    first->m_NativeObject = nullptr;
    Ref<Connection::PlayerConnection> second = NextInstance();
    EXPECT_EQ(Connection::PlayerConnection::get_instance().Get(), second.Get());
    EXPECT_EQ(GetRecorded().objectCalls.size(), 2u);

    // A creation that gives nothing fails at the hide flags.
    second->m_NativeObject = nullptr;
    GetRecorded().createdInstance = nullptr;
    EXPECT_EQ(RaisedClass([] { Connection::PlayerConnection::get_instance(); }),
              ClassOf<System::NullReferenceException>());
}

TEST_F(PlayerConnections, ConnectionsAreReportedAndADisconnectedPlayerStaysListed)
{
    Ref<Connection::PlayerConnection> connection = NextInstance();
    // Makes the prepared object the singleton, so the callbacks below report to the events
    // subscribed to here.
    Connection::PlayerConnection::get_instance();
    Subscribe<int32_t>(connection->m_Events->connected, m_Subscriber, "OnConnected");
    Subscribe<int32_t>(connection->m_Events->disconnected, m_Subscriber, "OnDisconnected");
    Connection::PlayerConnection::ConnectedCallbackInternal(5);
    Connection::PlayerConnection::ConnectedCallbackInternal(-2);
    Connection::PlayerConnection::DisconnectedCallback(5);
    EXPECT_EQ(ConnectionCases::g_Players,
              (std::vector<std::string>{"connected 5", "connected -2", "disconnected 5"}));
    // Player 5 has left but is still entry 0, so this list cannot be read as the players present
    // now. A negative identifier is listed like any other.
    ASSERT_EQ(connection->m_ConnectedPlayers->get_Count(), 2);
    EXPECT_EQ(connection->m_ConnectedPlayers->get_Item(0), 5);
    EXPECT_EQ(connection->m_ConnectedPlayers->get_Item(1), -2);
}

TEST_F(PlayerConnections, MessagesReachTheSubscriptionsOfTheirType)
{
    Ref<Connection::PlayerConnection> connection = NextInstance();
    Connection::PlayerConnection::get_instance();
    AddSubscription(connection, kFirstType);
    AddSubscription(connection, kOtherType);
    AddSubscription(connection, kFirstType);

    // Both subscriptions of the type get the one message; the sender is cut to 32 bits.
    unsigned char bytes[] = {1, 2, 3};
    // 0x100000007 is 2^32 + 7, so its low 32 bits give player 7. The first and third subscriptions
    // match and the one between them is passed over, which makes two entries.
    Connection::PlayerConnection::MessageCallbackInternal(bytes, sizeof bytes, 0x100000007ull,
                                                          Text(kFirstType));
    ASSERT_EQ(ConnectionCases::g_Messages.size(), 2u);
    EXPECT_EQ(ConnectionCases::g_Messages[0], ConnectionCases::g_Messages[1]);
    Connection::PlayerMessage* message =
        static_cast<Connection::PlayerMessage*>(ConnectionCases::g_Messages[0]);
    EXPECT_EQ(message->playerId, 7);
    ASSERT_TRUE(message->data);
    // Fatal, since element 2 is read next.
    ASSERT_EQ(message->data->GetLength(), 3);
    EXPECT_EQ(message->data->Data()[2], 3);
    // The payload is a copy.
    bytes[2] = 9;
    EXPECT_EQ(message->data->Data()[2], 3);

    // An empty message reaches them with no payload.
    ConnectionCases::g_Messages.clear();
    // A null pointer with size 0 is valid input. The payload is then null and not an empty array,
    // so a listener has to test it before use.
    Connection::PlayerConnection::MessageCallbackInternal(nullptr, 0, 1, Text(kOtherType));
    ASSERT_EQ(ConnectionCases::g_Messages.size(), 1u);
    EXPECT_FALSE(static_cast<Connection::PlayerMessage*>(ConnectionCases::g_Messages[0])->data);

    // A type nobody subscribed to logs one error and calls nothing.
    ConnectionCases::g_Messages.clear();
    Connection::PlayerConnection::MessageCallbackInternal(nullptr, 0, 1, Text(kUnheardType));
    EXPECT_TRUE(ConnectionCases::g_Messages.empty());
    // The log was last cleared in SetUp, so a size of 1 also shows that the delivered messages
    // logged nothing.
    ASSERT_EQ(GetRecorded().logged.size(), 1u);
    EXPECT_NE(GetRecorded().logged[0].find(kUnheardType), std::string::npos) << GetRecorded().logged[0];
}

TEST_F(PlayerConnections, MalformedIdentifiersAndOversizedPayloadsRaise)
{
    Ref<Connection::PlayerConnection> connection = NextInstance();
    Connection::PlayerConnection::get_instance();
    AddSubscription(connection, kFirstType);
    // Text that is no identifier raises; it is not treated as a type without subscribers, which
    // would only be logged.
    EXPECT_EQ(RaisedClass(
                  [] { Connection::PlayerConnection::MessageCallbackInternal(nullptr, 0, 1, Text("nope")); }),
              ClassOf<System::FormatException>());
    // Sizes past the largest array raise before anything is read from the (here absent) data.
    for (uint64_t size : {0x7FFFFFC8ull, 0x80000000ull, 0x8000000000000000ull, ~0ull})
        EXPECT_EQ(RaisedClass(
                      [&] {
                          // The size has to be judged as a full 64-bit value. 0x7FFFFFC8 still
                          // fits an int32_t, so a sign check alone would let it through, and
                          // 0x8000000000000000 cut to 32 bits would be 0 and look like an empty
                          // message.
                          Connection::PlayerConnection::MessageCallbackInternal(nullptr, size, 1,
                                                                                Text(kFirstType));
                      }),
                  ClassOf<System::OverflowException>())
            << size;
    // A malformed stored type raises while the subscriptions are searched.
    AddSubscription(connection, "not a guid");
    // The first stored type is well formed but does not match, so the search goes on to the
    // malformed one and raises there. A message can therefore fail because of an entry that was
    // meant for some other type.
    EXPECT_EQ(
        RaisedClass(
            [] { Connection::PlayerConnection::MessageCallbackInternal(nullptr, 0, 1, Text(kOtherType)); }),
        ClassOf<System::FormatException>());
    // Holds for all the calls above: none of them got as far as the subscriber.
    EXPECT_TRUE(ConnectionCases::g_Messages.empty());
}
