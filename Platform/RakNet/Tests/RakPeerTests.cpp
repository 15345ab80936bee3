/*
 * Runs peers against one another over the loopback address and checks what each receives:
 * connection answers, messages, calls by name, shifted time stamps and pongs. A test acts on one
 * peer and then polls through WaitFor, which returns the first packet with a wanted identifier
 * byte and discards those before it. A returned packet is held by the test, which gives it back to
 * the peer it came from. The fixture starts a password-protected server and a client;
 * ConnectClient joins them and must run before a test uses clientAddress.
 */
#include "Platform/RakNet/RakPeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace RakPeerTests
{
using Clock = std::chrono::steady_clock;

// Every wait ends at its deadline.
const std::chrono::milliseconds kDeadline(10000);

// The next packet whose identifier is one of ids (others are dropped), or null at the deadline.
RakNet::Packet* WaitFor(RakNet::RakPeer& peer, std::vector<uint8_t> ids,
                        std::chrono::milliseconds limit = kDeadline)
{
    const Clock::time_point end = Clock::now() + limit;
    while (Clock::now() < end)
    {
        // Drains the whole queue before sleeping, so a burst of packets does not cost a pause for
        // each one.
        while (RakNet::Packet* packet = peer.Receive())
        {
            // The length is tested before the first byte is read, so an empty packet matches
            // nothing and is dropped.
            for (uint8_t id : ids)
                if (packet->length > 0 && packet->data[0] == id)
                    return packet;
            // A dropped packet cannot be waited for later, so ids has to name each outcome the
            // caller cares about. Waiting for 200 alone, for example, would swallow a 19 that came
            // first.
            peer.DeallocatePacket(packet);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return nullptr;
}

// The answer of a connect attempt, 0 when none came.
uint8_t AnswerTo(RakNet::RakPeer& peer)
{
    // As the tests below use them: 14 is accepted, 15 no answer from the other end, 16 already
    // connected, 18 server full, 22 banned and 23 wrong password. Listing the refusals beside the
    // success makes a wrong answer fail at once instead of at the deadline.
    RakNet::Packet* packet = WaitFor(peer, {14, 15, 16, 18, 22, 23});
    // The identifier is copied out before the packet is given back, as its data must not be read
    // afterwards.
    uint8_t id = packet ? packet->data[0] : 0;
    peer.DeallocatePacket(packet);
    return id;
}

// inet_pton stores the address in network byte order, while the port is kept in host order, as
// GetLocalPort and Connect use it.
RakNet::SystemAddress Loopback(uint16_t port)
{
    RakNet::SystemAddress address;
    inet_pton(AF_INET, "127.0.0.1", &address.binaryAddress);
    address.port = port;
    return address;
}

class RakPeerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Port 0 leaves the choice of port to the system, so runs do not collide on a fixed
        // number; the tests ask GetLocalPort for the result. The 11 below is the length of the
        // password without its terminator.
        ASSERT_TRUE(server.Startup(4, 0, "127.0.0.1"));
        server.SetMaximumIncomingConnections(4);
        server.SetIncomingPassword("open sesame", 11);
        ASSERT_NE(server.GetLocalPort(), 0);
        ASSERT_TRUE(client.Startup(2, 0, "127.0.0.1"));
    }

    // Connects the client and lets the server see it.
    void ConnectClient()
    {
        // Both ends are awaited: 14 tells the client it was accepted, 17 tells the server that
        // someone came in. Taking the 17 here also yields the client's address as the server sees
        // it.
        ASSERT_TRUE(client.Connect("127.0.0.1", server.GetLocalPort(), "open sesame", 11));
        ASSERT_EQ(AnswerTo(client), 14);
        RakNet::Packet* incoming = WaitFor(server, {17});
        ASSERT_NE(incoming, nullptr);
        EXPECT_EQ(incoming->guid, client.GetGuid());
        clientAddress = incoming->systemAddress;
        server.DeallocatePacket(incoming);
    }

    // GoogleTest builds a new fixture for each test, so connections, bans and limits do not carry
    // over from one to the next.
    RakNet::RakPeer server;
    RakNet::RakPeer client;
    RakNet::SystemAddress clientAddress;
};

TEST_F(RakPeerTest, ConnectsAcceptsDeliversAndDisconnects)
{
    ConnectClient();
    EXPECT_NE(server.GetGuid(), client.GetGuid());
    EXPECT_EQ(server.GetNumberOfConnections(), 1u);
    const RakNet::SystemAddress serverAddress = Loopback(server.GetLocalPort());
    const RakNet::PacketReliability kinds[] = {RakNet::RELIABLE_ORDERED, RakNet::RELIABLE,
                                               RakNet::UNRELIABLE_SEQUENCED};
    // Each round waits for its own message before the next is sent, so this checks delivery by
    // kind and not order between kinds. The kind travels in the second byte, which ties the packet
    // received to the round that sent it.
    for (RakNet::PacketReliability kind : kinds)
    {
        uint8_t message[3] = {200, uint8_t(kind), 7};
        ASSERT_TRUE(
            client.Send(message, sizeof(message), RakNet::HIGH_PRIORITY, kind, 0, serverAddress, false));
        RakNet::Packet* packet = WaitFor(server, {200});
        ASSERT_NE(packet, nullptr) << kind;
        ASSERT_EQ(packet->length, 3u);
        EXPECT_EQ(packet->data[1], uint8_t(kind));
        EXPECT_EQ(packet->guid, client.GetGuid());
        server.DeallocatePacket(packet);
    }
    // A broadcast from the server reaches everyone but the excluded address.
    uint8_t all[1] = {201};
    // With the broadcast flag set the address names the peer to leave out; the unassigned address
    // leaves out nobody, so the one client must hear it.
    EXPECT_TRUE(server.Send(all, 1, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0,
                            RakNet::UNASSIGNED_SYSTEM_ADDRESS, true));
    RakNet::Packet* broadcast = WaitFor(client, {201});
    EXPECT_NE(broadcast, nullptr);
    client.DeallocatePacket(broadcast);

    // The second argument asks for the other side to be told, so the server must report 19, a
    // farewell, and not 20, a lost connection. Both are awaited so that the wrong one shows up at
    // once.
    client.CloseConnection(serverAddress, true);
    RakNet::Packet* gone = WaitFor(server, {19, 20});
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->data[0], 19);
    EXPECT_EQ(gone->guid, client.GetGuid());
    server.DeallocatePacket(gone);
}

TEST_F(RakPeerTest, RefusalsAnswerWhy)
{
    // A wrong password.
    ASSERT_TRUE(client.Connect("127.0.0.1", server.GetLocalPort(), "open sesamE", 11));
    EXPECT_EQ(AnswerTo(client), 23);
    ASSERT_TRUE(client.Connect("127.0.0.1", server.GetLocalPort(), "", 0));
    EXPECT_EQ(AnswerTo(client), 23);

    // The same peer twice.
    ConnectClient();
    // The first connection is still open here, which is what turns a correct password into answer
    // 16.
    ASSERT_TRUE(client.Connect("127.0.0.1", server.GetLocalPort(), "open sesame", 11));
    EXPECT_EQ(AnswerTo(client), 16);

    // A full server.
    server.SetMaximumIncomingConnections(1);
    // A third peer is needed, because the client holds the only place and would be answered 16
    // instead of 18.
    RakNet::RakPeer late;
    ASSERT_TRUE(late.Startup(1, 0, "127.0.0.1"));
    ASSERT_TRUE(late.Connect("127.0.0.1", server.GetLocalPort(), "open sesame", 11));
    EXPECT_EQ(AnswerTo(late), 18);

    // A banned address.
    server.SetMaximumIncomingConnections(4);
    // The limit was raised again first; with the server still full, 18 could hide the answer for
    // the ban.
    server.AddToBanList("127.0.0.1");
    ASSERT_TRUE(late.Connect("127.0.0.1", server.GetLocalPort(), "open sesame", 11));
    EXPECT_EQ(AnswerTo(late), 22);
    // None of the refused ever reached the server's engine.
    EXPECT_EQ(server.GetNumberOfConnections(), 1u);
}

TEST(RakPeer, AConnectToAClosedPortFails)
{
    // A port that was just free on the loopback address: nothing answers there.
    int probe = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(probe, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port field is still zero, so bind picks a free port and getsockname reports which one it
    // was.
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    socklen_t length = sizeof(address);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    // Closed before the connect attempt, so that no socket is left to answer on that port.
    close(probe);

    RakNet::RakPeer peer;
    ASSERT_TRUE(peer.Startup(1, 0, "127.0.0.1"));
    // Well below the ten seconds that WaitFor allows, so the failure is reported before the wait
    // gives up.
    peer.SetTimeoutTime(500);
    // getsockname fills in the port in network byte order, and Connect takes it in host order.
    ASSERT_TRUE(peer.Connect("127.0.0.1", ntohs(address.sin_port), "", 0));
    EXPECT_EQ(AnswerTo(peer), 15);
}

// Atomic, so the test can switch it while the hook is in use, whichever thread calls the hook.
std::atomic<bool> g_DropEverything{false};
bool DropEverything(void*)
{
    return g_DropEverything.load();
}

TEST_F(RakPeerTest, APeerThatFallsSilentIsLost)
{
    // Short timeouts let the loss show within WaitFor's ten seconds.
    client.SetTimeoutTime(800);
    server.SetTimeoutTime(800);
    ConnectClient();
    // Dropping starts only after ConnectClient, since the handshake itself needs its datagrams.
    g_DropEverything = true;
    client.SetDatagramDropHookForTests(&DropEverything, nullptr);
    RakNet::Packet* lost = WaitFor(client, {19, 20});
    g_DropEverything = false;
    ASSERT_NE(lost, nullptr);
    // Silence must be reported as 20, the lost connection, and not as 19, which stands for a peer
    // that said goodbye.
    EXPECT_EQ(lost->data[0], 20);
    client.DeallocatePacket(lost);
    client.SetDatagramDropHookForTests(nullptr, nullptr);
}

// Counters shared between the hook, which gets them as user data, and the test, which reads
// dropped at the end.
struct EveryFourth
{
    std::atomic<unsigned> seen{0};
    std::atomic<unsigned> dropped{0};
};
bool DropEveryFourth(void* userData)
{
    EveryFourth& state = *static_cast<EveryFourth*>(userData);
    // The count is raised before the test, so calls 1 to 3 pass, call 4 is dropped, then call 8,
    // and so on.
    if (++state.seen % 4 != 0)
        return false;
    ++state.dropped;
    return true;
}

TEST_F(RakPeerTest, ReliableOrderedDeliveryOutlivesLostDatagrams)
{
    ConnectClient();
    EveryFourth loss;
    // Set after the connection stands, so the losses fall on the messages and not on the
    // handshake.
    server.SetDatagramDropHookForTests(&DropEveryFourth, &loss);
    const RakNet::SystemAddress serverAddress = Loopback(server.GetLocalPort());
    const uint32_t kCount = 200;
    for (uint32_t i = 0; i < kCount; ++i)
    {
        RakNet::BitStream message;
        message.Write(uint8_t(210));
        message.Write(i);
        ASSERT_TRUE(
            client.Send(message, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, serverAddress, false));
        // Spread over many datagrams, so that losses fall between them.
        if (i % 10 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(30000);
    uint32_t expected = 0;
    while (expected < kCount && Clock::now() < end)
    {
        RakNet::Packet* packet = WaitFor(server, {210}, std::chrono::milliseconds(30000));
        ASSERT_NE(packet, nullptr) << "after " << expected;
        RakNet::BitStream in(packet->data, packet->length);
        uint8_t id = 0;
        uint32_t index = 0;
        in.Read(id);
        in.Read(index);
        server.DeallocatePacket(packet);
        // Indices must come as 0, 1, 2 and so on without a gap, so a missing, repeated or swapped
        // message fails right here.
        ASSERT_EQ(index, expected);
        ++expected;
    }
    EXPECT_EQ(expected, kCount);
    // Without this check the test could pass with no datagram dropped, having proved nothing about
    // recovery.
    EXPECT_GT(loss.dropped.load(), 0u);
    server.SetDatagramDropHookForTests(nullptr, nullptr);
}

// What Greet saw on its latest call, and how often it ran; handed over as user data when the call
// is registered.
struct Heard
{
    int calls = 0;
    int32_t argument = 0;
    uint64_t timestamp = 0;
    uint64_t sender = 0;
};
void Greet(RakNet::RPCParameters* parameters)
{
    Heard& heard = *static_cast<Heard*>(parameters->userData);
    ++heard.calls;
    // Reads from a copy of the stream, so the read position of the caller's stream stays where it
    // was.
    RakNet::BitStream arguments = *parameters->arguments;
    arguments.Read(heard.argument);
    heard.timestamp = parameters->remoteTimestamp;
    heard.sender = parameters->senderGuid;
}

TEST_F(RakPeerTest, CallsByNameAndTimeStampsInTheReceiversClock)
{
    // The client's clock runs far ahead; the server sees the client's time stamps in its own.
    client.SetClockSkewForTests(5000000);
    ConnectClient();
    int64_t offset = 0;
    const Clock::time_point end = Clock::now() + kDeadline;
    // The offset is not known at once after connecting, so it is polled until the server has one
    // or the deadline passes.
    while (!server.GetClockOffset(clientAddress, offset) && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(server.GetClockOffset(clientAddress, offset));
    // The offset is what to add to the client's time to get the server's: if the server reads
    // 1000, the client reads 5001000, and adding -5000000 gives 1000 again.
    EXPECT_NEAR(double(offset), -5000000.0, 200.0);

    Heard heard;
    server.RegisterAsRemoteProcedureCall("Greet", &Greet, &heard);
    RakNet::BitStream arguments;
    arguments.Write(int32_t(-42));
    const RakNet::SystemAddress serverAddress = Loopback(server.GetLocalPort());
    // The last argument asks for a time stamp to travel with the call; the one to an unknown name
    // below goes without.
    ASSERT_TRUE(client.RPC("Greet", &arguments, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0,
                           serverAddress, false, true));
    // An unknown name is reported and dropped.
    ASSERT_TRUE(client.RPC("Nobody", &arguments, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0,
                           serverAddress, false, false));
    RakNet::BitStream stamped;
    stamped.Write(uint8_t(RakNet::ID_TIMESTAMP));
    stamped.Write(client.GetTime());
    stamped.Write(uint8_t(220));
    ASSERT_TRUE(
        client.Send(stamped, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, serverAddress, false));

    // This message was sent last on the same ordered channel, so once it arrives both calls ahead
    // of it have been dealt with and heard can be checked without another wait.
    RakNet::Packet* packet = WaitFor(server, {RakNet::ID_TIMESTAMP});
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(heard.calls, 1);
    EXPECT_EQ(heard.argument, -42);
    EXPECT_EQ(heard.sender, client.GetGuid());
    // An unconverted stamp would be off by about 5000000, far outside the tolerance of 1000.
    EXPECT_NEAR(double(heard.timestamp), double(server.GetTime()), 1000.0);
    RakNet::BitStream in(packet->data, packet->length);
    uint8_t id = 0;
    uint64_t time = 0;
    // The stamped packet holds the time-stamp identifier, the time, and then the message's own
    // identifier, so id is read twice and ends as 220.
    in.Read(id);
    in.Read(time);
    in.Read(id);
    EXPECT_EQ(id, 220);
    EXPECT_NEAR(double(time), double(server.GetTime()), 1000.0);
    server.DeallocatePacket(packet);
}
} // namespace RakPeerTests

namespace RakPeerTests
{
TEST(RakPeerPing, AnUnconnectedPeerAnswersAPingWithAPong)
{
    RakNet::RakPeer pinger, answerer;
    ASSERT_TRUE(pinger.Startup(1, 0, "127.0.0.1"));
    ASSERT_TRUE(answerer.Startup(1, 0, "127.0.0.1"));
    ASSERT_TRUE(pinger.Ping("127.0.0.1", answerer.GetLocalPort()));
    // 28 is the identifier of a pong.
    RakNet::Packet* pong = WaitFor(pinger, {28});
    ASSERT_NE(pong, nullptr);
    EXPECT_EQ(pong->length, 9u);
    EXPECT_EQ(pong->systemAddress, Loopback(answerer.GetLocalPort()));
    pinger.DeallocatePacket(pong);
    // The answerer saw nothing of it, and no connection was made.
    EXPECT_EQ(answerer.Receive(), nullptr);
    EXPECT_EQ(pinger.GetNumberOfConnections(), 0u);

    // Where nothing runs, nothing answers.
    const uint16_t gone = answerer.GetLocalPort();
    // The port was read beforehand, while the answerer was still running.
    answerer.Shutdown();
    ASSERT_TRUE(pinger.Ping("127.0.0.1", gone));
    // Silence can only be shown by waiting it out, so the limit is 300 ms instead of the usual ten
    // seconds.
    EXPECT_EQ(WaitFor(pinger, {28}, std::chrono::milliseconds(300)), nullptr);
    EXPECT_FALSE(pinger.Ping("not an address", 1));
}
} // namespace RakPeerTests
