/*
 * Drives NetworkManagerNat against a facilitator and a proxy running in this process, with real
 * peers on loopback. ConnectTo brings a peer to a service and swallows the acceptance, so each
 * test then reports the acceptance to the NAT part by hand. From there Pump polls the services and
 * feeds received packets to the NAT part, which answers through the callbacks that Manager
 * records. The tests read those records and the captured log. Malformed packets skip the network
 * and are handed straight to the handlers.
 */
#include "Platform/RakNet/RakPeer.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Networking/Legacy/NetworkManagerNat.h"
#include "Runtime/Networking/Legacy/NetworkMessages.h"
#include "Runtime/Networking/Testing/LegacyTestServices.h"
#include "Runtime/SceneGraph/Messages/MessageDef.h"
#include "Tools/MasterServer/MasterServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace LegacyNatProxyTests
{
using Clock = std::chrono::steady_clock;

RakNet::SystemAddress Loopback(uint16_t port)
{
    RakNet::SystemAddress address;
    inet_pton(AF_INET, "127.0.0.1", &address.binaryAddress);
    address.port = port;
    return address;
}

std::string Text(const RakNet::SystemAddress& address)
{
    char text[32];
    address.ToString(text, sizeof(text));
    return text;
}

// What the manager would be told, per system under test.
struct Manager
{
    RakNet::RakPeer peer;
    std::vector<std::pair<std::string, int>> events;
    std::vector<RakNet::SystemAddress> connects;
    std::vector<RakNet::SystemAddress> relayedPlayers;
    std::vector<std::string> relayedRPCs;
    std::vector<std::vector<uint8_t>> relayedStates;
    std::vector<RakNet::SystemAddress> left;
    // While true, the connect callback returns what the peer's Connect returns. When false it
    // reports success without opening a connection; the attempt is recorded either way.
    bool connectForReal = true;

    // Builds the callback table with this object as the user pointer. The lambdas capture nothing,
    // so they convert to plain function pointers and reach the object only through that pointer. A
    // Manager must therefore stay at its address and outlive the NetworkManagerNat made from its
    // table.
    NetworkNatCalls Calls()
    {
        NetworkNatCalls calls;
        calls.user = this;
        calls.debugLevel = 2;
        calls.connectToServer = [](void* user, const RakNet::SystemAddress& server) {
            Manager& self = *static_cast<Manager*>(user);
            // Recorded before the attempt, so a connect that fails still shows which address was
            // asked for. The connection itself uses only the port, on loopback.
            self.connects.push_back(server);
            return !self.connectForReal || self.peer.Connect("127.0.0.1", server.port, "", 0);
        };
        calls.broadcast = [](void* user, const MessageDef& message, int value) {
            static_cast<Manager*>(user)->events.emplace_back(message.name, value);
        };
        // Null means the call was taken; a text is the reason it was not. The NAT part puts that
        // text in its log line, which is how "damaged call" turns up in the forwarded-message
        // test.
        calls.receiveRelayedRPC = [](void* user, const RakNet::SystemAddress&, const uint8_t* call,
                                     size_t size) -> const char* {
            char name[64];
            RakNet::BitStream arguments;
            uint64_t stamp = 0;
            if (!RakNet::RakPeer::ParseRPC(call, size, name, arguments, stamp))
                return "damaged call";
            static_cast<Manager*>(user)->relayedRPCs.push_back(name);
            return nullptr;
        };
        calls.receiveRelayedState = [](void* user, const RakNet::SystemAddress&, const uint8_t* state, size_t size) {
            // The bytes are copied, because Pump gives the packet back right after the handler
            // returns while the tests look at the state later.
            static_cast<Manager*>(user)->relayedStates.emplace_back(state, state + size);
        };
        calls.registerRelayedPlayer = [](void* user, const RakNet::SystemAddress& client) {
            static_cast<Manager*>(user)->relayedPlayers.push_back(client);
        };
        calls.removeRelayedPlayer = [](void* user, const RakNet::SystemAddress& client) {
            static_cast<Manager*>(user)->left.push_back(client);
            // A fixed player number, not a lookup. The log line about a leaving proxied client is
            // expected to show it as "Player ID 1".
            return int32_t(1);
        };
        return calls;
    }
};

// Services polled and each manager's packets handed to its part, until done or 5 s.
bool Pump(std::vector<LegacyTestService*> services,
          std::vector<std::pair<Manager*, NetworkManagerNat*>> managers, const std::function<bool()>& done,
          std::chrono::milliseconds limit = std::chrono::milliseconds(5000))
{
    // The deadline is tested only between rounds, and the condition is not asked again once it has
    // passed. A condition that becomes true during the last sleep can thus still end as a failure.
    const auto end = Clock::now() + limit;
    while (Clock::now() < end)
    {
        // Services go first in each round, so that what they send now may already be picked up by
        // the managers below.
        for (LegacyTestService* service : services)
            service->Poll();
        for (auto& [manager, nat] : managers)
            while (RakNet::Packet* packet = manager->peer.Receive())
            {
                // The NAT handler has first refusal: false means the packet is not its own, and
                // only then does the proxy handler see it. The proxy handler's answer is ignored,
                // so packets that neither wants, such as plain connection notices, are dropped
                // here.
                if (!nat->HandleNatPacket(manager->peer, *packet))
                    nat->HandleProxyPacket(manager->peer, *packet, true);
                // Must come after both handlers, since they read the packet's data in place.
                manager->peer.DeallocatePacket(packet);
            }
        // Asked once per round after all queues are drained. The condition may do work of its own;
        // the proxy test uses it to empty the client's queue.
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Connects the peer to port, waiting for the acceptance (which it swallows).
bool ConnectTo(RakNet::RakPeer& peer, uint16_t port, std::vector<LegacyTestService*> services)
{
    if (!peer.Connect("127.0.0.1", port, "", 0))
        return false;
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < end)
    {
        for (LegacyTestService* service : services)
            service->Poll();
        while (RakNet::Packet* packet = peer.Receive())
        {
            // The length is checked before the first byte is read, and the result is kept in a
            // variable because the packet is freed before it is used.
            const bool accepted = packet->length > 0 && packet->data[0] == RakNet::ID_CONNECTION_REQUEST_ACCEPTED;
            peer.DeallocatePacket(packet);
            // Returns at once, leaving later packets in the queue for Pump. Packets that came
            // before the acceptance are discarded.
            if (accepted)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A refusal is not recognised as such; it is discarded like other packets and the wait runs to
    // its end.
    return false;
}

bool StartPeer(Manager& manager)
{
    if (!manager.peer.Startup(8, 0, "127.0.0.1"))
        return false;
    // RakNet peers take no incoming connections until told how many. Servers need this for the
    // client that connects after a punch-through.
    manager.peer.SetMaximumIncomingConnections(8);
    return true;
}

// Each table row runs with its own facilitator, peers and log. The row's mode makes the
// facilitator succeed, lose the target or fail, and the row names the log lines and the script
// event that must follow.
TEST(LegacyNat, PunchthroughConnectsToTheTargetOrReportsWhyNot)
{
    const struct
    {
        LegacyMasterServer::FacilitatorMode mode;
        bool knownTarget;
        // The value expected with OnFailedToConnect. Zero marks the successful row, where no event
        // may be sent and a connect is expected instead.
        int event;
        const char* clientLine;
        // Null where the server is not expected to log anything about the attempt.
        const char* serverLine;
    } cases[] = {
        {LegacyMasterServer::kPunchthroughSucceeds, true, 0, "Successfully performed NAT punchthrough to %server\n",
         "Successfully accepted NAT punchthrough connection from %client\n"},
        {LegacyMasterServer::kPunchthroughSucceeds, false, 69, "NAT target 77 not connected to NAT facilitator %f\n",
         nullptr},
        {LegacyMasterServer::kPunchthroughLosesTarget, true, 71, "Connection to target %target lost\n", nullptr},
        {LegacyMasterServer::kPunchthroughFails, true, 73, "Initiating NAT punchthrough attempt to target %target failed\n",
         "Receiving NAT punchthrough attempt from target %clientguid failed\n"},
    };
    for (const auto& entry : cases)
    {
        LogCapture log;
        LegacyServiceLimits limits;
        LegacyMasterServer facilitator(limits);
        facilitator.SetFacilitatorMode(entry.mode);
        ASSERT_TRUE(facilitator.Start(0));
        Manager server, client;
        ASSERT_TRUE(StartPeer(server));
        ASSERT_TRUE(StartPeer(client));
        NetworkManagerNat serverNat(server.Calls()), clientNat(client.Calls());
        for (NetworkManagerNat* nat : {&serverNat, &clientNat})
        {
            nat->m_UseNat = true;
            nat->m_Facilitator = Loopback(facilitator.GetPort());
        }
        // The server registers first, so that the facilitator already knows its GUID when the
        // client asks for it. ConnectTo has swallowed the acceptance, hence the direct call to
        // OnFacilitatorAccepted, with true for the server and false for the client.
        ASSERT_TRUE(ConnectTo(server.peer, facilitator.GetPort(), {&facilitator}));
        serverNat.OnFacilitatorAccepted(server.peer, true);
        ASSERT_TRUE(ConnectTo(client.peer, facilitator.GetPort(), {&facilitator}));
        // Set before OnFacilitatorAccepted, which starts the request for this target. In the
        // unknown-target row 77 is used instead of the server's GUID, and the expected log line
        // names it.
        clientNat.m_NatTargetGuid = entry.knownTarget ? server.peer.GetGuid() : 77;
        clientNat.OnFacilitatorAccepted(client.peer, false);

        auto lineFor = [&](const char* pattern) {
            std::string line = pattern;
            // Order matters: %clientguid stands before %client. The other way round, the %client
            // step would match the front of %clientguid and leave an address with "guid" behind
            // it. Only the first occurrence of each name is replaced.
            const std::pair<std::string, std::string> names[] = {
                {"%server", Text(Loopback(server.peer.GetLocalPort()))},
                {"%clientguid", std::to_string(client.peer.GetGuid())},
                {"%client", Text(Loopback(client.peer.GetLocalPort()))},
                {"%target", std::to_string(server.peer.GetGuid())},
                {"%f", Text(Loopback(facilitator.GetPort()))}};
            for (const auto& [name, value] : names)
                if (line.find(name) != std::string::npos)
                    line.replace(line.find(name), name.size(), value);
            return line;
        };
        const std::string clientLine = lineFor(entry.clientLine);
        ASSERT_TRUE(Pump({&facilitator}, {{&server, &serverNat}, {&client, &clientNat}},
                         [&] { return log.Contains(clientLine); }))
            << clientLine;
        // Required only when the target is known; for the unknown target the expression is true
        // whatever the log holds.
        EXPECT_TRUE(log.Contains(lineFor("Doing NAT punch through to %target using %f\n")) || !entry.knownTarget);
        if (entry.serverLine != nullptr)
        {
            const std::string serverLine = lineFor(entry.serverLine);
            // Pumped separately, because the server may hear of the outcome some rounds after the
            // client has logged its own line.
            EXPECT_TRUE(Pump({&facilitator}, {{&server, &serverNat}, {&client, &clientNat}},
                             [&] { return log.Contains(serverLine); }))
                << serverLine;
        }
        if (entry.event == 0)
        {
            // The client connects to where the facilitator said the server is.
            ASSERT_EQ(client.connects.size(), 1u);
            EXPECT_EQ(client.connects[0], Loopback(server.peer.GetLocalPort()));
            // The recorded connect was a real one, so the connection itself must also come about.
            EXPECT_TRUE(Pump({&facilitator}, {{&server, &serverNat}, {&client, &clientNat}},
                             [&] { return client.peer.IsConnected(Loopback(server.peer.GetLocalPort())); }));
            EXPECT_TRUE(client.events.empty());
        }
        else
        {
            // Comparing the whole list also shows that the failure was reported exactly once.
            const std::vector<std::pair<std::string, int>> expected = {{"OnFailedToConnect", entry.event}};
            EXPECT_EQ(client.events, expected);
            EXPECT_TRUE(client.connects.empty());
            // The side that did not ask hears of a failure but tells its scripts nothing.
            EXPECT_TRUE(server.events.empty());
        }
    }
}

// No network is involved: the peer is never started and the packets are built in memory. Each one
// is claimed by the handler, reported as unhandled, and has no effect on events or connects.
TEST(LegacyNat, PacketsTooShortForTheirFieldsAreUnhandled)
{
    LogCapture log;
    Manager manager;
    NetworkManagerNat nat(manager.Calls());
    // From the facilitator, with a punch-through asked for: only their length is wrong.
    nat.m_Facilitator = Loopback(4000);
    nat.m_PunchthroughPending = true;
    // Each entry starts with a message number and ends too early. The lengths differ so that
    // different reads fail; 73, for instance, is tried with nothing behind it and with three
    // bytes.
    const std::vector<std::vector<uint8_t>> shortPackets = {
        {74}, {69, 0, 0, 0}, {71}, {73}, {73, 0x80, 0, 0}, {72, 0, 0, 0, 0, 0, 0, 0, 9, 1, 2}};
    // Copied on purpose: the list is const, while the packet needs a pointer to writable bytes.
    for (std::vector<uint8_t> bytes : shortPackets)
    {
        // Without this, the second entry starting with 73 could pass on the line logged for the
        // first.
        log.Clear();
        RakNet::Packet packet;
        packet.systemAddress = Loopback(4000);
        packet.data = bytes.data();
        packet.length = bytes.size();
        EXPECT_TRUE(nat.HandleNatPacket(manager.peer, packet));
        EXPECT_TRUE(log.Contains("Unhandled message " + std::to_string(int(bytes[0])) + " from 127.0.0.1|4000"))
            << int(bytes[0]);
    }
    EXPECT_TRUE(manager.events.empty());
    EXPECT_TRUE(manager.connects.empty());
    // A pong while nothing is pending is the manager's.
    std::vector<uint8_t> pong = {28, 0, 0, 0, 0, 0, 0, 0, 1};
    RakNet::Packet packet;
    packet.data = pong.data();
    packet.length = pong.size();
    // The punch-through flag set above is still on, yet it does not make the NAT part claim a
    // pong.
    EXPECT_FALSE(nat.HandleNatPacket(manager.peer, packet));
}

// Seconds as seen by the NAT part in the next test, which moves them by hand instead of waiting.
double s_NatNow = 100.0;
double NatNow()
{
    return s_NatNow;
}

// The clock is replaced for all NetworkManagerNat objects, since the setter is static, and is
// taken out again at the end. The pending flag decides whether the timeout check does anything: a
// pong clears it, and so does the timeout.
TEST(LegacyNat, TheInternalFallbackConnectsToTheFirstPongOrGivesUpAfterFiveSeconds)
{
    LogCapture log;
    s_NatNow = 100.0;
    NetworkManagerNat::SetClockForTests(&NatNow);
    Manager client, target;
    ASSERT_TRUE(StartPeer(client));
    ASSERT_TRUE(StartPeer(target));
    NetworkManagerNat nat(client.Calls());

    // The target answers at 127.0.0.1; a second address nobody holds stays silent.
    dynamic_array<core::string> addresses(kMemNetwork);
    addresses.push_back(core::string("127.0.0.1"));
    addresses.push_back(core::string("127.0.0.2"));
    nat.ConnectInternally(client.peer, addresses, target.peer.GetLocalPort());
    EXPECT_TRUE(nat.m_NatConnectPending);
    // Only the client is pumped. The target's peer has to answer pings by itself, without anyone
    // calling Receive on it.
    ASSERT_TRUE(Pump({}, {{&client, &nat}}, [&] { return !client.connects.empty(); }));
    EXPECT_FALSE(nat.m_NatConnectPending);
    EXPECT_EQ(client.connects[0], Loopback(target.peer.GetLocalPort()));
    // Ten seconds is beyond the limit, but the pong has already cleared the pending flag, so the
    // check must stay silent.
    s_NatNow += 10;
    nat.CheckNatConnectTimeout();
    EXPECT_TRUE(client.events.empty());

    // Nobody answers: after 5 s, and not before, the connect fails with -5.
    const uint16_t gone = target.peer.GetLocalPort();
    target.peer.Shutdown();
    client.connects.clear();
    nat.ConnectInternally(client.peer, addresses, gone);
    // The second attempt began at 110. At 115 exactly five seconds have passed and it is still
    // pending; at 115.5 it fails. The limit is thus exceeded, not merely reached, before the
    // failure is reported.
    s_NatNow += 5;
    nat.CheckNatConnectTimeout();
    EXPECT_TRUE(nat.m_NatConnectPending);
    s_NatNow += 0.5;
    nat.CheckNatConnectTimeout();
    EXPECT_FALSE(nat.m_NatConnectPending);
    EXPECT_TRUE(log.Contains("Unable to connect internally to NAT target(s), no response."));
    const std::vector<std::pair<std::string, int>> expected = {{"OnFailedToConnect", -5}};
    EXPECT_EQ(client.events, expected);
    EXPECT_TRUE(client.connects.empty());
    NetworkManagerNat::SetClockForTests(nullptr);
}

TEST(LegacyNat, ANewFacilitatorIsConnectedOnlyWhenTheOldOneWas)
{
    LogCapture log;
    LegacyServiceLimits limits;
    LegacyMasterServer first(limits), second(limits);
    ASSERT_TRUE(first.Start(0));
    ASSERT_TRUE(second.Start(0));
    Manager server;
    ASSERT_TRUE(StartPeer(server));
    NetworkManagerNat nat(server.Calls());
    nat.m_Facilitator = Loopback(first.GetPort());
    ASSERT_TRUE(ConnectTo(server.peer, first.GetPort(), {&first}));
    // Called while the first facilitator is still connected. The old address has to be kept in
    // m_PreviousFacilitator and the new one takes its place.
    nat.ChangeFacilitator(server.peer, Loopback(second.GetPort()));
    EXPECT_EQ(nat.m_PreviousFacilitator, Loopback(first.GetPort()));
    EXPECT_EQ(nat.m_Facilitator, Loopback(second.GetPort()));
    // Either a fresh connection to the second facilitator or one that already stands counts. Both
    // services are polled, as the peer has had a connection with the first.
    EXPECT_TRUE(ConnectTo(server.peer, second.GetPort(), {&first, &second}) ||
                server.peer.IsConnected(Loopback(second.GetPort())));
}

// A server behind the proxy and a client reaching it through the proxy.
class LegacyProxyTest : public ::testing::Test
{
protected:
    // Takes a server through its whole proxy set-up and returns once the first event is in,
    // whether that is a relay port or the lack of one. refusePort chooses between the two. It
    // returns void because the ASSERT macros leave with a plain return.
    void StartServer(bool refusePort)
    {
        proxy = std::make_unique<LegacyProxyServer>(limits, refusePort);
        ASSERT_TRUE(proxy->Start(0));
        ASSERT_TRUE(StartPeer(server));
        serverNat = std::make_unique<NetworkManagerNat>(server.Calls());
        serverNat->m_UseProxy = true;
        ASSERT_TRUE(ConnectTo(server.peer, proxy->GetPort(), {proxy.get()}));
        serverNat->OnProxyAccepted(server.peer, Loopback(proxy->GetPort()), 7);
        ASSERT_TRUE(Pump({proxy.get()}, {{&server, serverNat.get()}}, [&] { return !server.events.empty(); }));
    }

    LegacyServiceLimits limits;
    std::unique_ptr<LegacyProxyServer> proxy;
    Manager server, client;
    // Declared after the Managers so that it is destroyed before them; its callback table points
    // into server.
    std::unique_ptr<NetworkManagerNat> serverNat;
    LogCapture log;
};

TEST_F(LegacyProxyTest, TheRelayPortIsAnnouncedOrItsLackReported)
{
    StartServer(false);
    const std::vector<std::pair<std::string, int>> relayed = {{"OnServerInitialized", -2}};
    EXPECT_EQ(server.events, relayed);
    // The relay uses the proxy's own port here, so clients reach the server at the address they
    // use for the proxy.
    EXPECT_EQ(serverNat->m_RelayPort, proxy->GetPort());
    EXPECT_TRUE(log.Contains("Sending init req. to proxy server at " + Text(Loopback(proxy->GetPort()))));
    EXPECT_TRUE(log.Contains("Proxy version 1"));
    EXPECT_TRUE(log.Contains("Successfully initialized relay service from proxy server. Using port " +
                             std::to_string(proxy->GetPort()) + "."));
}

TEST_F(LegacyProxyTest, RelayPortZeroGivesMinusOne)
{
    StartServer(true);
    const std::vector<std::pair<std::string, int>> refused = {{"OnServerInitialized", -1}};
    EXPECT_EQ(server.events, refused);
    EXPECT_EQ(serverNat->m_RelayPort, 0);
    EXPECT_TRUE(log.Contains("Failed to initialize relay service from proxy server. No available ports reported."));
}

// One session from hello to goodbye. The steps build on each other: the hello ties the client to
// the server, and only then can calls, states and the final leave message be relayed under the
// client's address.
TEST_F(LegacyProxyTest, AClientsHelloCallsStateAndLeavingReachTheServer)
{
    StartServer(false);
    ASSERT_TRUE(StartPeer(client));
    NetworkManagerNat clientNat(client.Calls());
    clientNat.m_UseProxy = true;
    clientNat.m_ProxyAddress = Loopback(proxy->GetPort());
    ASSERT_TRUE(ConnectTo(client.peer, proxy->GetPort(), {proxy.get()}));
    const RakNet::SystemAddress clientAddress = Loopback(client.peer.GetLocalPort());
    // The hello goes over the connection to the proxy and names the server by its address. The
    // client's own manager is not pumped in this test.
    ASSERT_TRUE(clientNat.SendProxyClientHello(client.peer, Loopback(server.peer.GetLocalPort()), core::string("")));
    ASSERT_TRUE(Pump({proxy.get()}, {{&server, serverNat.get()}}, [&] { return !server.relayedPlayers.empty(); }));
    EXPECT_EQ(server.relayedPlayers[0], clientAddress);

    // An RPC, time-stamped as RPCs are.
    RakNet::BitStream arguments;
    arguments.Write(uint32_t(5));
    // Addressed to the proxy, not to the server. The server's callback parses the relayed bytes
    // again and records the name.
    ASSERT_TRUE(client.peer.RPC("PlimoProxiedCall", &arguments, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0,
                                Loopback(proxy->GetPort()), false, true));
    ASSERT_TRUE(Pump({proxy.get()}, {{&server, serverNat.get()}}, [&] { return !server.relayedRPCs.empty(); }));
    EXPECT_EQ(server.relayedRPCs[0], "PlimoProxiedCall");

    // A state message behind the proxy starts with 133, which the proxy takes off.
    RakNet::BitStream state;
    WriteStateMessageHeader(state, true, 1234, false, NetworkViewID{0, 9, 1});
    state.Write(uint32_t(0xABCD));
    const uint8_t* stateBytes = state.GetData();
    EXPECT_EQ(stateBytes[0], 133);
    ASSERT_TRUE(client.peer.Send(stateBytes + 0, state.GetNumberOfBytesUsed(), RakNet::HIGH_PRIORITY,
                                 RakNet::RELIABLE_ORDERED, 0, Loopback(proxy->GetPort()), false));
    ASSERT_TRUE(Pump({proxy.get()}, {{&server, serverNat.get()}}, [&] { return !server.relayedStates.empty(); }));
    // With 133 gone, the message starts with 27, followed by eight bytes of time stamp at indices
    // 1 to 8. The state message's own number, 127, is therefore found at index 9.
    EXPECT_EQ(server.relayedStates[0][0], 27);
    EXPECT_EQ(server.relayedStates[0][9], 127);
    EXPECT_TRUE(log.Contains("State update from client " + Text(clientAddress) + ", through proxy"));

    // The server's messages to the client go through the proxy.
    RakNet::BitStream forward;
    const uint8_t toClient[] = {200, 1, 2, 3};
    // Wraps the four bytes with the client's address and port, which tell the proxy where to pass
    // them on.
    WriteProxyForward(forward, clientAddress.binaryAddress, clientAddress.port, toClient, sizeof(toClient));
    ASSERT_TRUE(server.peer.Send(forward, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0,
                                 Loopback(proxy->GetPort()), false));
    bool arrived = false;
    // No manager is listed, so Pump does not take the client's packets; the condition empties the
    // queue itself. The flag keeps its value once set, and the length of four shows that the
    // wrapping was removed.
    ASSERT_TRUE(Pump({proxy.get()}, {}, [&] {
        while (RakNet::Packet* packet = client.peer.Receive())
        {
            arrived = arrived || (packet->length == 4 && packet->data[0] == 200 && packet->data[3] == 3);
            client.peer.DeallocatePacket(packet);
        }
        return arrived;
    }));

    // The client leaves.
    client.peer.CloseConnection(Loopback(proxy->GetPort()), true);
    ASSERT_TRUE(Pump({proxy.get()}, {{&server, serverNat.get()}}, [&] { return !server.left.empty(); }));
    EXPECT_EQ(server.left[0], clientAddress);
    EXPECT_TRUE(log.Contains("A proxied client has disconnected from this server. Player ID 1, IP " +
                             Text(clientAddress)));
}

// Works on its own manager without a running proxy. Packets that appear to come from the proxy
// must be claimed each time, with a log line telling what was wrong with them.
TEST_F(LegacyProxyTest, ForwardedMessagesCutShortOrUnknownAreReported)
{
    Manager manager;
    NetworkManagerNat nat(manager.Calls());
    nat.m_UseProxy = true;
    nat.m_ProxyAddress = Loopback(4000);
    // Behind 135 come six bytes, then the relayed message. Entries that end too early are reported
    // under the outer number; the one with 99 in seventh place is complete but unknown, so the
    // inner number is named. The last reaches the RPC callback, whose text is logged.
    const struct
    {
        std::vector<uint8_t> bytes;
        const char* line;
    } cases[] = {
        {{135, 0x80, 0xFF, 0xFF, 0xFE, 0x0F}, "Unhandled message 135 from 127.0.0.1|4000"},
        {{135, 0x80, 0xFF, 0xFF, 0xFE, 0x0F, 0xA0, 27, 0, 0}, "Unhandled message 135 from 127.0.0.1|4000"},
        {{136, 0, 0, 0, 1, 0}, "Unhandled message 136 from 127.0.0.1|4000"},
        {{135, 0x80, 0xFF, 0xFF, 0xFE, 0x0F, 0xA0, 131, 0, 0}, "Unhandled message 135 from 127.0.0.1|4000"},
        {{135, 0x80, 0xFF, 0xFF, 0xFE, 0x0F, 0xA0, 99}, "Unhandled relayed message 99 from 127.0.0.1|4000"},
        {{135, 0x80, 0xFF, 0xFF, 0xFE, 0x0F, 0xA0, 11, 1}, "Error receiving proxy RPC: damaged call"},
    };
    for (auto entry : cases)
    {
        // Several entries expect the same line, so each needs an empty log.
        log.Clear();
        RakNet::Packet packet;
        packet.systemAddress = Loopback(4000);
        packet.data = entry.bytes.data();
        packet.length = entry.bytes.size();
        EXPECT_TRUE(nat.HandleProxyPacket(manager.peer, packet, true));
        EXPECT_TRUE(log.Contains(entry.line)) << entry.line;
    }
    EXPECT_TRUE(manager.relayedPlayers.empty());
    EXPECT_TRUE(manager.events.empty());

    // Without proxy support the server says so and sends nothing; no host name, no proxy address.
    log.Clear();
    nat.m_UseProxy = false;
    nat.OnProxyAccepted(manager.peer, Loopback(4000), 7);
    EXPECT_TRUE(log.Contains("Connected to proxy server but proxy support not enabled."));
    nat.m_ProxyAddress = RakNet::SystemAddress();
    EXPECT_FALSE(nat.ResolveProxy());
    EXPECT_TRUE(log.Contains("Cannot resolve proxy address, make sure you are connected to the internet before "
                             "connecting to a server."));
}
} // namespace LegacyNatProxyTests
