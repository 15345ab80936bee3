#include "Platform/RakNet/NatPunchthroughClient.h"
#include "Platform/RakNet/RakPeer.h"
#include "Platform/RakNet/Tests/HandshakeFlood.h"

#include <gtest/gtest.h>

#include <enet/enet.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

// What a remote system may make of a peer: it cannot speak as the peer's own layer, a flood of
// handshakes from one address cannot fill the peer, and a message past the size limit is refused.

namespace RakPeerHostileTests
{
using Clock = std::chrono::steady_clock;

// Service turns of a waiting side: each one takes what arrived and then sleeps 2 ms.
const int kPatientTurns = 5000;

RakNet::Packet* WaitFor(RakNet::RakPeer& peer, uint8_t id, int turns = kPatientTurns, int* taken = nullptr)
{
    for (int turn = 0; turn < turns; ++turn)
    {
        while (RakNet::Packet* packet = peer.Receive())
        {
            if (packet->length > 0 && packet->data[0] == id)
            {
                if (taken != nullptr)
                    *taken = turn;
                return packet;
            }
            peer.DeallocatePacket(packet);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return nullptr;
}

bool Accepted(RakNet::RakPeer& peer, int turns, int* taken = nullptr)
{
    RakNet::Packet* packet = WaitFor(peer, RakNet::ID_CONNECTION_REQUEST_ACCEPTED, turns, taken);
    peer.DeallocatePacket(packet);
    return packet != nullptr;
}

// A server on loopback with the client connected to it.
bool Join(RakNet::RakPeer& server, RakNet::RakPeer& client)
{
    if (!server.Startup(2, 0, "127.0.0.1") || !client.Startup(1, 0, "127.0.0.1"))
        return false;
    server.SetMaximumIncomingConnections(2);
    return client.Connect("127.0.0.1", server.GetLocalPort(), "", 0) && Accepted(client, kPatientTurns);
}

TEST(RakPeer, ARemoteSystemCannotSpeakAsThePeersOwnLayer)
{
    RakNet::RakPeer server, client;
    ASSERT_TRUE(Join(server, client));

    const uint8_t stamp[9] = {RakNet::ID_TIMESTAMP, 0, 0, 0, 0, 0, 0, 0, 1};
    std::vector<std::vector<uint8_t>> sent;
    // Every notice of the peer, plain and behind a time stamp.
    for (int id = RakNet::ID_CONNECTION_REQUEST_ACCEPTED; id <= 28; ++id)
    {
        if (id == RakNet::ID_TIMESTAMP)
            continue;
        sent.push_back({uint8_t(id)});
        std::vector<uint8_t> stamped(stamp, stamp + sizeof stamp);
        stamped.push_back(uint8_t(id));
        sent.push_back(stamped);
    }
    sent.push_back({RakNet::ID_NAT_PUNCHTHROUGH_SUCCEEDED, 1});
    // Messages of the engine and of the facilitator go on, time-stamped or not.
    const std::vector<std::vector<uint8_t>> kept = {
        {RakNet::ID_NAT_CONNECT_AT, 1, 2, 3},
        {RakNet::ID_TIMESTAMP, 0, 0, 0, 0, 0, 0, 0, 1, 127, 5},
        {200, 1},
    };
    sent.insert(sent.end(), kept.begin(), kept.end());
    const RakNet::SystemAddress server_address{htonl(INADDR_LOOPBACK), server.GetLocalPort()};
    for (const std::vector<uint8_t>& bytes : sent)
        ASSERT_TRUE(client.Send(bytes.data(), bytes.size(), RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED,
                                0, server_address, false));

    std::vector<uint8_t> arrived;
    for (int turn = 0; turn < kPatientTurns && (arrived.empty() || arrived.back() != 200); ++turn)
    {
        while (RakNet::Packet* packet = server.Receive())
        {
            const uint8_t id = packet->data[0] == RakNet::ID_TIMESTAMP && packet->length >= 10
                                   ? packet->data[9]
                                   : packet->data[0];
            if (id != RakNet::ID_NEW_INCOMING_CONNECTION)
                arrived.push_back(id);
            server.DeallocatePacket(packet);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const std::vector<uint8_t> expected = {RakNet::ID_NAT_CONNECT_AT, 127, 200};
    EXPECT_EQ(arrived, expected);
}

// A flood of connects from one socket (127.0.0.2) that never answers the handshake. A client at another
// address is let in at once; one at the flooding address as soon as the peer's own time-out has dropped
// the half-open handshakes, long before the transport would have.
TEST(RakPeer, AConnectFloodFromOneAddressLocksNobodyOut)
{
    const struct
    {
        const char* clientAddress;
        uint32_t timeoutMs;
    } cases[] = {{"127.0.0.1", 10000}, {"127.0.0.2", 300}};
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.clientAddress);
        RakNet::RakPeer server;
        server.SetTimeoutTime(entry.timeoutMs);
        ASSERT_TRUE(server.Startup(2, 0, "127.0.0.1"));
        server.SetMaximumIncomingConnections(2);

        HandshakeFlood flood;
        ASSERT_TRUE(flood.Start(server.GetLocalPort()));

        RakNet::RakPeer client;
        ASSERT_TRUE(client.Startup(1, 0, entry.clientAddress));
        ASSERT_TRUE(client.Connect("127.0.0.1", server.GetLocalPort(), "", 0));
        int turns = -1;
        // At once: a second of turns on an idle machine. At the flooding address: once the 300 ms time-out
        // has passed, where the transport's own would have held the flood for half a minute.
        EXPECT_TRUE(Accepted(client, entry.timeoutMs >= 1000 ? 500 : 2500, &turns)) << turns;
    }
}

TEST(RakPeer, AMessagePastTheSizeLimitIsRefusedAndOneAtItArrives)
{
    RakNet::RakPeer server, client;
    ASSERT_TRUE(Join(server, client));
    const RakNet::SystemAddress to{htonl(INADDR_LOOPBACK), server.GetLocalPort()};
    std::vector<uint8_t> big(RakNet::kMaximumMessageSize + 1, 7);
    big[0] = 201;
    EXPECT_FALSE(
        client.Send(big.data(), big.size(), RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, to, false));
    big[0] = 200;
    EXPECT_TRUE(client.Send(big.data(), big.size() - 1, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0,
                            to, false));
    RakNet::Packet* packet = WaitFor(server, 200);
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(packet->length, RakNet::kMaximumMessageSize);
    server.DeallocatePacket(packet);
}

// A sender that does not keep to the limit, speaking the transport itself: a message at the limit is
// taken, and the first fragment of one past it is refused, so that nothing is set aside for the rest of
// it and the sender never hears its fragments acknowledged.
TEST(RakPeer, AMessagePastTheSizeLimitFromARawSenderIsNeverTaken)
{
    RakNet::RakPeer server;
    ASSERT_TRUE(server.Startup(2, 0, "127.0.0.1"));
    server.SetMaximumIncomingConnections(2);
    ENetAddress local;
    ASSERT_EQ(enet_address_set_host_ip(&local, "127.0.0.1"), 0);
    local.port = 0;
    ENetHost* sender = enet_host_create(&local, 1, 4, 0, 0);
    ASSERT_NE(sender, nullptr);
    ENetAddress target = local;
    target.port = server.GetLocalPort();
    ENetPeer* peer = enet_host_connect(sender, &target, 4, 0);
    ASSERT_NE(peer, nullptr);
    // Its own time-out out of the way: unanswered fragments are what the case looks at.
    enet_peer_timeout(peer, 0, 600000, 600000);
    auto service = [&]
    {
        ENetEvent event;
        while (enet_host_service(sender, &event, 0) > 0)
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
    };
    for (int turn = 0; turn < kPatientTurns && peer->state != ENET_PEER_STATE_CONNECTED; ++turn)
    {
        service();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(peer->state, ENET_PEER_STATE_CONNECTED);
    // The peer's handshake on its control channel: a GUID and an empty password.
    const uint8_t request[] = {1, 0, 0, 0, 0, 0, 0, 0, 42, 0, 0, 0, 0};
    enet_peer_send(peer, 3, enet_packet_create(request, sizeof request, ENET_PACKET_FLAG_RELIABLE));
    auto send = [&](uint8_t id, size_t size)
    {
        std::vector<uint8_t> bytes(size, 7);
        bytes[0] = id;
        enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    };
    auto take = [&](uint8_t id, int turns)
    {
        for (int turn = 0; turn < turns; ++turn)
        {
            service();
            while (RakNet::Packet* packet = server.Receive())
            {
                const bool found = packet->length > 0 && packet->data[0] == id;
                const size_t length = packet->length;
                server.DeallocatePacket(packet);
                if (found)
                    return length;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return size_t(0);
    };
    ASSERT_NE(take(RakNet::ID_NEW_INCOMING_CONNECTION, kPatientTurns), 0u);
    send(200, RakNet::kMaximumMessageSize);
    EXPECT_EQ(take(200, kPatientTurns), RakNet::kMaximumMessageSize);
    // Every fragment of it is acknowledged in the end.
    for (int turn = 0; turn < kPatientTurns && !enet_list_empty(&peer->sentReliableCommands); ++turn)
    {
        service();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(enet_list_empty(&peer->sentReliableCommands));

    send(201, RakNet::kMaximumMessageSize + 1);
    EXPECT_EQ(take(201, 500), 0u);
    EXPECT_FALSE(enet_list_empty(&peer->sentReliableCommands));
    enet_peer_reset(peer);
    enet_host_destroy(sender);
}

// The server takes a handshake's first datagram and holds back the rest until its clock is set back, so
// the handshake it tracks started later than the clock now reads: it is not due, and goes on.
struct HoldAfterFirst
{
    std::atomic<int> seen{0};
    std::atomic<bool> holding{true};
};

bool HoldAfterFirstDatagram(void* userData)
{
    HoldAfterFirst& hold = *static_cast<HoldAfterFirst*>(userData);
    return hold.seen.fetch_add(1) > 0 && hold.holding.load();
}

TEST(RakPeer, AHandshakeTrackedLaterThanTheClockReadsIsNotTimedOut)
{
    // The hook's state outlives the peers: the server's service thread calls the hook until it stops.
    HoldAfterFirst hold;
    RakNet::RakPeer server, client;
    ASSERT_TRUE(server.Startup(2, 0, "127.0.0.1"));
    ASSERT_TRUE(client.Startup(1, 0, "127.0.0.1"));
    server.SetMaximumIncomingConnections(2);
    server.SetClockSkewForTests(3600000);
    server.SetDatagramDropHookForTests(&HoldAfterFirstDatagram, &hold);
    ASSERT_TRUE(client.Connect("127.0.0.1", server.GetLocalPort(), "", 0));
    // A second datagram (the resent connect) is seen only after the pass that tracked the first.
    for (int turn = 0; turn < kPatientTurns && hold.seen.load() < 2; ++turn)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_GE(hold.seen.load(), 2);
    server.SetClockSkewForTests(0);
    hold.holding = false;
    EXPECT_TRUE(Accepted(client, kPatientTurns));
}
} // namespace RakPeerHostileTests
