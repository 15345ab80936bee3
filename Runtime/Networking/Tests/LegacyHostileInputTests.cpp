#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/NatPunchthroughClient.h"
#include "Platform/RakNet/RakPeer.h"
#include "Platform/RakNet/Tests/HandshakeFlood.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkMessages.h"
#include "Runtime/Networking/Legacy/NetworkView.h"
#include "Runtime/Networking/Legacy/NetworkViewIDPacking.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// A joined server and client, and a third system connected to the server that sends what a hostile peer
// would: messages only the proxy, the facilitator or the peer layer may say, and a flood of handshakes.
// Waits are counted in turns of the managers' frame step (2 ms apart), generous for a busy machine.

namespace LegacyHostileInputTests
{
const int kTurns = 5000;

NetworkManager* NewManager(int debugLevel)
{
    NetworkManager* manager = static_cast<NetworkManager*>(
        Object::CreateObjectOfType(NetworkManager::GetClassTypeRecord(), 0, kMemBaseObject));
    manager->m_DebugLevel = debugLevel;
    return manager;
}

// Whether any line holds the text.
bool Mentions(const LogCapture& log, const std::string& part)
{
    for (const LogCapture::Entry& entry : log.Entries())
        if (entry.message.find(part) != std::string::npos)
            return true;
    return false;
}

std::string Text(const RakNet::SystemAddress& address)
{
    return NetworkManager::AddressText(address).c_str();
}

RakNet::SystemAddress Loopback(uint16_t port)
{
    return RakNet::SystemAddress{htonl(INADDR_LOOPBACK), port};
}

struct Joined
{
    Joined()
    {
        server = NewManager(2);
        client = NewManager(2);
    }
    ~Joined()
    {
        attacker.Shutdown();
        Object::DestroyAndFree(client);
        Object::DestroyAndFree(server);
    }
    // Steps both managers (and drains the attacker) until done; the turns it took, -1 past the limit.
    int PumpUntil(const std::function<bool()>& done, int turns = kTurns)
    {
        for (int turn = 0; turn < turns; ++turn)
        {
            server->NetworkUpdate();
            client->NetworkUpdate();
            if (attacker.IsActive())
                while (RakNet::Packet* packet = attacker.Receive())
                    attacker.DeallocatePacket(packet);
            if (done())
                return turn;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return -1;
    }
    bool Join(int connections = 2)
    {
        if (server->InitializeServer(connections, 0, "127.0.0.1") != 0 ||
            client->Connect("127.0.0.1", server->GetLocalPort(), "", "127.0.0.1") != 0)
            return false;
        return PumpUntil([&] { return client->IsClient() && server->GetPlayerCount() == 1; }) >= 0;
    }
    // The attacker, connected to the server at the peer level only: it never asks to be a player.
    bool ConnectAttacker()
    {
        if (!attacker.Startup(1, 0, "127.0.0.1") ||
            !attacker.Connect("127.0.0.1", server->GetLocalPort(), "", 0))
            return false;
        attackerAddress = Loopback(attacker.GetLocalPort());
        return PumpUntil(
                   [&] {
                       return log.Contains("New connection established (" + Text(attackerAddress) + ")");
                   }) >= 0;
    }
    // Sends the messages in order, then one of an unknown identifier: once that is reported, every one
    // before it was handled.
    bool Send(const std::vector<RakNet::BitStream*>& messages)
    {
        for (const RakNet::BitStream* message : messages)
            if (!attacker.Send(*message, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0,
                               Loopback(server->GetLocalPort()), false))
                return false;
        const uint8_t last = 250;
        if (!attacker.Send(&last, 1, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0,
                           Loopback(server->GetLocalPort()), false))
            return false;
        return PumpUntil(
                   [&] { return log.Contains("Unhandled message 250 from " + Text(attackerAddress)); }) >= 0;
    }

    NetworkManager* server;
    NetworkManager* client;
    RakNet::RakPeer attacker;
    RakNet::SystemAddress attackerAddress;
    LogCapture log;
};

void WriteForwarded(RakNet::BitStream& stream, const RakNet::SystemAddress& client,
                    const RakNet::BitStream& inner)
{
    stream.Write(uint8_t(kIDProxyForwarded));
    stream.WriteSystemAddress(client.binaryAddress, client.port);
    stream.WriteBytes(inner.GetData(), inner.GetNumberOfBytesUsed());
}

// A client speaking as the proxy, on a server without proxy and on one behind another proxy: it cannot
// remove a player, register one, move another player's object or set the relay port.
TEST(LegacyHostileInput, AClientCannotSpeakAsTheProxy)
{
    for (bool behindProxy : {false, true})
    {
        SCOPED_TRACE(behindProxy);
        Joined net;
        ASSERT_TRUE(net.Join());
        if (behindProxy)
        {
            net.server->m_Nat.m_UseProxy = true;
            net.server->m_Nat.m_ProxyAddress = Loopback(9);
        }
        ASSERT_TRUE(net.ConnectAttacker());
        const RakNet::SystemAddress victim = net.client->GetOwnAddress();
        // The victim's object on the server: an ID from the victim's batches.
        NetworkView* view = static_cast<NetworkView*>(
            Object::CreateObjectOfType(NetworkView::GetClassTypeRecord(), 0, kMemBaseObject));
        view->m_ViewID = NetworkViewID{0, 100, 0};
        net.server->AddNetworkView(*view, true);
        ASSERT_EQ(net.server->GetViewIDOwner(view->m_ViewID), 1);

        RakNet::BitStream leave, join, state, inner[3], relay;
        inner[0].Write(uint8_t(RakNet::ID_DISCONNECTION_NOTIFICATION));
        WriteForwarded(leave, victim, inner[0]);
        inner[1].Write(uint8_t(kIDPlayerSetupRequest));
        inner[1].Write(uint32_t(1));
        inner[1].Write(uint32_t(1));
        WriteForwarded(join, Loopback(4321), inner[1]);
        WriteStateMessageHeader(inner[2], false, 0, true, view->m_ViewID);
        inner[2].Write(uint32_t(0));
        WriteForwarded(state, victim, inner[2]);
        relay.Write(uint8_t(kIDProxyServerHello));
        relay.Write(uint32_t(1));
        relay.Write(uint16_t(4242));
        ASSERT_TRUE(net.Send({&leave, &join, &state, &relay}));

        ASSERT_EQ(net.server->GetPlayerCount(), 1);
        EXPECT_EQ(net.server->GetPlayers()[0].address, victim);
        EXPECT_FALSE(net.server->GetPlayers()[0].disconnected);
        EXPECT_EQ(net.server->m_Nat.m_RelayPort, 0);
        const std::string from = Text(net.attackerAddress);
        EXPECT_EQ(net.log.Count("Unhandled message 135 from " + from), 3);
        EXPECT_EQ(net.log.Count("Unhandled message 136 from " + from), 1);
        for (const char* line : {"A proxied client has disconnected", "Registering new proxied client",
                                 "State update from client", "observed object no longer exists",
                                 "Successfully initialized relay service"})
            EXPECT_FALSE(Mentions(net.log, line)) << line;
        net.server->RemoveNetworkView(*view);
        Object::DestroyAndFree(view);
    }
}

// Notices of the peer layer and of the facilitator sent by a connected system as its data: none of them
// removes a player, makes the server a client, moves its server address or fails a connect.
TEST(LegacyHostileInput, AConnectedSystemCannotSpeakAsThePeerOrTheFacilitator)
{
    Joined net;
    ASSERT_TRUE(net.Join());
    ASSERT_TRUE(net.ConnectAttacker());
    std::vector<RakNet::BitStream> messages(10);
    const uint8_t notices[] = {RakNet::ID_DISCONNECTION_NOTIFICATION,
                               RakNet::ID_CONNECTION_REQUEST_ACCEPTED,
                               RakNet::ID_NO_FREE_INCOMING_CONNECTIONS,
                               21,
                               RakNet::ID_CONNECTION_BANNED,
                               RakNet::ID_INVALID_PASSWORD,
                               RakNet::ID_CONNECTION_LOST};
    size_t count = 0;
    for (uint8_t id : notices)
        messages[count++].Write(id);
    // Behind a time stamp, as a time-stamped message would carry it.
    messages[count].Write(uint8_t(RakNet::ID_TIMESTAMP));
    messages[count].Write(uint64_t(1));
    messages[count++].Write(uint8_t(RakNet::ID_DISCONNECTION_NOTIFICATION));
    messages[count].Write(uint8_t(RakNet::ID_NAT_PUNCHTHROUGH_SUCCEEDED));
    messages[count++].Write(uint8_t(1));
    // A connect-at naming a third system, as if this server had asked for a punch-through.
    messages[count].Write(uint8_t(RakNet::ID_NAT_CONNECT_AT));
    messages[count].Write(uint64_t(5));
    messages[count].WriteSystemAddress(htonl(INADDR_LOOPBACK), 9);
    messages[count++].Write(uint8_t(1));
    std::vector<RakNet::BitStream*> sent;
    for (RakNet::BitStream& message : messages)
        sent.push_back(&message);
    ASSERT_TRUE(net.Send(sent));

    EXPECT_TRUE(net.server->IsServer());
    ASSERT_EQ(net.server->GetPlayerCount(), 1);
    EXPECT_EQ(net.server->GetPlayers()[0].address, net.client->GetOwnAddress());
    EXPECT_EQ(net.server->GetServerAddress(), RakNet::UNASSIGNED_SYSTEM_ADDRESS);
    const std::string from = Text(net.attackerAddress);
    // The peer passed on only the connect-at, which the server takes from nobody but its facilitator.
    EXPECT_TRUE(net.log.Contains("Unhandled message 72 from " + from));
    EXPECT_FALSE(Mentions(net.log, "Unhandled message 74"));
    for (const std::string& line :
         {std::string("Connected to ") + from, std::string("A client has disconnected from this server"),
          std::string("A client which was not in the connected player list"),
          std::string("Successfully performed NAT punchthrough"),
          std::string("not accepting new connections"), std::string("We are banned"),
          std::string("RSA public key"), std::string("refused our connection")})
        EXPECT_FALSE(Mentions(net.log, line)) << line;
    // The client is still served.
    EXPECT_TRUE(net.client->IsClient());
}

// 300 handshakes from one socket at 127.0.0.2 that never go on: a client set up right after them is set
// up as quickly as without them.
TEST(LegacyHostileInput, AConnectFloodFromOneAddressDoesNotHoldAClientOut)
{
    Joined net;
    ASSERT_EQ(net.server->InitializeServer(2, 0, "127.0.0.1"), 0);
    HandshakeFlood flood;
    ASSERT_TRUE(flood.Start(net.server->GetLocalPort()));

    ASSERT_EQ(net.client->Connect("127.0.0.1", net.server->GetLocalPort(), "", "127.0.0.1"), 0);
    // About a second on an idle machine; without room kept free the client would wait out the flood.
    const int turns = net.PumpUntil([&] { return net.client->IsClient(); }, 500);
    EXPECT_GE(turns, 0);
    EXPECT_EQ(net.server->GetPlayerCount(), 1);
}

// A client answering the server as its one target: the server runs the call instead of relaying it to
// itself as player 0.
TEST(LegacyHostileInput, AClientsCallToTheServerAsItsOneTargetRunsThere)
{
    Joined net;
    ASSERT_TRUE(net.Join());
    const NetworkViewID scene{0, 1, 1};
    NetworkView* views[2];
    NetworkManager* managers[2] = {net.server, net.client};
    for (int i = 0; i < 2; ++i)
    {
        views[i] = static_cast<NetworkView*>(
            Object::CreateObjectOfType(NetworkView::GetClassTypeRecord(), 0, kMemBaseObject));
        views[i]->m_ViewID = scene;
        managers[i]->AddNetworkView(*views[i], true);
        managers[i]->RegisterRPCName("Hello");
    }
    ASSERT_TRUE(
        net.client->SendRPC(*views[1], "Hello", kRPCSpecificPlayer, net.server->GetPlayerIndex(), nullptr));
    const std::string received = "Received RPC 'Hello'- mode 3 - sender " + Text(net.client->GetOwnAddress());
    EXPECT_GE(net.PumpUntil([&] { return net.log.Contains(received); }), 0);
    EXPECT_FALSE(Mentions(net.log, "Couldn't relay RPC call 'Hello'"));
    for (int i = 0; i < 2; ++i)
    {
        managers[i]->RemoveNetworkView(*views[i]);
        Object::DestroyAndFree(views[i]);
    }
}

// The proxy's GUID stands for a server behind it; an RPC name nobody registered is the dispatcher's error.
TEST(LegacyHostileInput, TheProxysGuidAndAnUnknownCallAreReported)
{
    Joined net;
    ASSERT_TRUE(net.Join());
    net.server->m_Nat.m_UseProxy = true;
    EXPECT_STREQ(net.server->GetPlayerGUID(kNetworkPlayerSelfAsServer).c_str(), "0");
    net.server->m_Nat.m_ProxyGuid = 123456789;
    EXPECT_STREQ(net.server->GetPlayerGUID(kNetworkPlayerSelfAsServer).c_str(), "123456789");
    net.server->m_Nat.m_UseProxy = false;

    ASSERT_TRUE(net.client->GetPeer().RPC("Nobody", nullptr, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED,
                                          0, net.client->GetServerAddress(), false, true));
    EXPECT_GE(net.PumpUntil([&] { return net.log.Contains("no remote procedure call of that name"); }), 0);
    bool error = false;
    for (const LogCapture::Entry& entry : net.log.Entries())
        error |=
            entry.message == "no remote procedure call of that name" && (entry.mode & kLogModeError) != 0;
    EXPECT_TRUE(error);
}
// A server behind a proxy it cannot reach, with a player behind the proxy and one reached directly: every
// send to the player behind it goes to the proxy, says so and reports its failure as the proxied path's.
struct ProxiedServer
{
    ProxiedServer()
    {
        EXPECT_EQ(server.InitializeServer(4, 0, "127.0.0.1"), 0);
        server.m_Nat.m_UseProxy = true;
        server.m_Nat.m_ProxyAddress = proxy;
        server.m_Nat.m_RelayPort = 4242;
        gameObject = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        transform = static_cast<Transform*>(
            Object::CreateObjectOfType(Transform::GetClassTypeRecord(), 0, kMemBaseObject));
        transform->ResetDefaults();
        gameObject->AddComponentInternal(transform);
        view = static_cast<NetworkView*>(
            Object::CreateObjectOfType(NetworkView::GetClassTypeRecord(), 0, kMemBaseObject));
        gameObject->AddComponentInternal(view);
        view->m_Observed = PPtr<Component>(transform->GetInstanceID());
        view->m_ViewID = NetworkViewID{0, 1, 1};
        server.AddNetworkView(*view, true);
        RelayedJoin(behind);
        RakNet::BitStream request;
        WritePlayerSetupRequest(request);
        Dispatch(request, direct);
    }
    ~ProxiedServer()
    {
        server.RemoveNetworkView(*view);
        DestroyGameObjectHierarchy(*gameObject);
    }
    void Dispatch(const RakNet::BitStream& message, const RakNet::SystemAddress& from)
    {
        std::vector<uint8_t> bytes(message.GetData(), message.GetData() + message.GetNumberOfBytesUsed());
        RakNet::Packet packet;
        packet.systemAddress = from;
        packet.guid = 7;
        packet.data = bytes.data();
        packet.length = bytes.size();
        server.DispatchPacket(packet);
    }
    void RelayedJoin(const RakNet::SystemAddress& client)
    {
        RakNet::BitStream inner, forwarded;
        inner.Write(uint8_t(kIDPlayerSetupRequest));
        inner.Write(uint32_t(1));
        inner.Write(uint32_t(1));
        WriteForwarded(forwarded, client, inner);
        Dispatch(forwarded, proxy);
    }
    // The direct player's call to the view in the mode, for the target when one is named.
    void Call(int mode, int32_t target)
    {
        RakNet::BitStream arguments, rpc;
        WritePackedViewID(arguments, view->m_ViewID);
        arguments.WriteField(uint32_t(mode), 3);
        if (mode == kRPCSpecificPlayer)
        {
            arguments.Write(true);
            arguments.Write(uint32_t(target));
        }
        server.GetPeer().WriteRPC(rpc, "Hello", &arguments, true);
        Dispatch(rpc, direct);
    }

    Joined joined;
    NetworkManager& server = *joined.server;
    LogCapture& log = joined.log;
    const RakNet::SystemAddress proxy = Loopback(9);
    const RakNet::SystemAddress behind = Loopback(40001);
    const RakNet::SystemAddress direct = Loopback(7);
    GameObject* gameObject;
    Transform* transform;
    NetworkView* view;
};

TEST(LegacyHostileInput, TheProxiedCallsReportTheirSendsAndFailures)
{
    ProxiedServer net;
    NetworkManager& server = net.server;
    server.RegisterRPCName("Hello");
    ASSERT_EQ(server.GetPlayerCount(), 2);
    ASSERT_TRUE(server.GetPlayers()[0].relayed);

    net.Call(kRPCAll | kRPCBuffered, -1);
    EXPECT_TRUE(net.log.Contains("Couldn't send RPC function 'Hello' through proxy\n"));
    net.RelayedJoin(Loopback(40002));
    EXPECT_TRUE(net.log.Contains("Couldn't send buffered RPCs to proxied client"));
    net.Call(kRPCSpecificPlayer, 1);
    EXPECT_TRUE(
        net.log.Contains("Server sending proxied relay specific target RPC 'Hello' to " + Text(net.behind)));
    EXPECT_TRUE(net.log.Contains("Couldn't relay RPC call 'Hello'"));
}

// A player leaves by the notice of the path it came by: the proxy's for a player behind it, the peer's for
// one connected directly. Either notice naming the other kind of player removes nobody.
TEST(LegacyHostileInput, APlayerLeavesOnlyByTheNoticeOfItsOwnPath)
{
    ProxiedServer net;
    ASSERT_EQ(net.server.GetPlayerCount(), 2);
    const struct
    {
        bool throughProxy;
        RakNet::SystemAddress address;
        // The player index that goes, -1 for none.
        int32_t gone;
    } cases[] = {
        {true, net.direct, -1},
        {false, net.behind, -1},
        {true, net.behind, 1},
        {false, net.direct, 2},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(std::to_string(entry.throughProxy) + Text(entry.address));
        net.log.Clear();
        const int32_t before = net.server.GetPlayerCount();
        RakNet::BitStream notice, forwarded;
        notice.Write(uint8_t(RakNet::ID_DISCONNECTION_NOTIFICATION));
        if (entry.throughProxy)
        {
            WriteForwarded(forwarded, entry.address, notice);
            net.Dispatch(forwarded, net.proxy);
        }
        else
            net.Dispatch(notice, entry.address);
        if (entry.gone < 0)
        {
            EXPECT_EQ(net.server.GetPlayerCount(), before);
            EXPECT_TRUE(
                net.log.Contains("A client which was not in the connected player list disconnected. ???"));
            continue;
        }
        EXPECT_EQ(net.server.GetPlayerCount(), before - 1);
        EXPECT_EQ(net.server.GetPlayer(entry.gone), nullptr);
        EXPECT_FALSE(Mentions(net.log, "not in the connected player list"));
    }
}

double s_StateNow = 0.0;
double StateNow()
{
    return s_StateNow;
}

// The full state and then an update of a view that moved: the player behind the proxy is sent each through
// the proxy with the proxied path's lines, the direct one directly with the plain failures.
TEST(LegacyHostileInput, TheProxiedStateSendsReportTheirSendsAndFailures)
{
    ProxiedServer net;
    NetworkManager& server = net.server;
    ASSERT_EQ(server.GetPlayerCount(), 2);
    server.SetClockForTests(&StateNow);
    const std::string destination = "through proxy, destination is " + Text(net.behind);
    const struct
    {
        const char* sending;
        const char* relayedFailure;
        const char* directFailure;
    } passes[] = {
        {"Sending initial state relay message ", "Failed to send relayed initial update",
         "Failed to send initial update"},
        {"Sending state update relay message ", "Failed to send relayed state update",
         "Failed to send state update"},
    };
    for (const auto& pass : passes)
    {
        SCOPED_TRACE(pass.sending);
        net.log.Clear();
        s_StateNow += 1.0;
        net.transform->SetLocalPosition(Vector3f(s_StateNow, 0.0f, 0.0f));
        server.SendStates();
        EXPECT_EQ(net.log.Count(pass.sending + destination), 1);
        EXPECT_EQ(net.log.Count(pass.relayedFailure), 1);
        EXPECT_EQ(net.log.Count(pass.directFailure), 1);
        // Only the player behind the proxy is sent through it.
        EXPECT_FALSE(Mentions(net.log, Text(net.direct)));
    }
}
} // namespace LegacyHostileInputTests
