/*
 * Checks how NetworkManager and ViewIDBatchPool keep their books on players, view IDs, buffered
 * calls and groups. LegacyManagers creates the managers, Join makes the first a server and
 * connects another, and PumpUntil steps all of them in turn on this thread until a condition
 * holds. LooseView enters a view under a chosen ID so that calls and states have something to
 * refer to. Managers share one log capture, so lines are told apart by their text or by instance
 * ID. Views are declared after the managers because they leave the manager's lists when destroyed.
 */
#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/RakPeer.h"
#include "Platform/RakNet/StringCompressor.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkMessages.h"
#include "Runtime/Networking/Legacy/NetworkView.h"
#include "Runtime/Networking/Legacy/NetworkViewIDPacking.h"
#include "Runtime/Networking/Legacy/ViewIDBatchPool.h"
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

// The manager's connections, players, dispatch, RPC routing and view IDs: managers talking over
// loopback in this process, and hand-made packets for the paths a well-behaved peer never takes.

namespace
{
// The caller owns the result and must free it with Object::DestroyAndFree. The debug level decides
// how much is logged; tests that look for single RPC lines pass 2.
NetworkManager* NewLegacyManager(int debugLevel)
{
    NetworkManager* manager = static_cast<NetworkManager*>(
        Object::CreateObjectOfType(NetworkManager::GetClassTypeRecord(), 0, kMemBaseObject));
    manager->m_DebugLevel = debugLevel;
    return manager;
}

struct LegacyManagers
{
    explicit LegacyManagers(int count, int debugLevel = 1)
    {
        for (int i = 0; i < count; ++i)
            managers.push_back(NewLegacyManager(debugLevel));
    }
    // Frees the managers without disconnecting them first. LooseViews must be gone by then, as
    // their destructor still calls into the manager.
    ~LegacyManagers()
    {
        for (NetworkManager* manager : managers)
            Object::DestroyAndFree(manager);
    }
    NetworkManager& operator[](size_t i) { return *managers[i]; }
    // Steps every manager until the condition holds; false at the deadline.
    bool PumpUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end)
        {
            // Every manager takes a step before the condition is asked. A message between two
            // clients passes through the server and may need several rounds.
            for (NetworkManager* manager : managers)
                manager->NetworkUpdate();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // Starts the first as server and connects the one at index, waiting for its set-up.
    bool Join(size_t index)
    {
        NetworkManager& server = *managers[0];
        NetworkManager& client = *managers[index];
        // The server is started only once, so a second Join adds a client to the running server
        // and its state from earlier joins stays.
        if (!server.IsServer() && server.InitializeServer(4, 0, "127.0.0.1") != 0)
            return false;
        if (client.Connect("127.0.0.1", server.GetLocalPort(), "", "127.0.0.1") != 0)
            return false;
        // Waits for both sides. The client must have become a client before its own address is
        // used to look it up in the server's player list.
        return PumpUntil([&] { return client.IsClient(); }) &&
               PumpUntil([&] { return server.GetIndexFromSystemAddress(client.GetOwnAddress()) != -1; });
    }
    std::vector<NetworkManager*> managers;
};

// Turns the engine's array into a standard vector, which the tests can compare with a list of
// expected values.
template <typename T>
std::vector<T> LegacyAsVector(const dynamic_array<T>& values)
{
    return std::vector<T>(values.begin(), values.end());
}

RakNet::SystemAddress LoopbackAddress(uint16_t port)
{
    // The address is stored in network byte order, the port as it is.
    return RakNet::SystemAddress{htonl(INADDR_LOOPBACK), port};
}

// The packet points into the caller's vector and copies nothing. The vector must be writable and
// live until the packet has been dispatched, which is why the tests give each one a name.
RakNet::Packet PacketOf(std::vector<uint8_t>& bytes, const RakNet::SystemAddress& from)
{
    RakNet::Packet packet;
    packet.systemAddress = from;
    packet.guid = 7;
    packet.data = bytes.data();
    packet.length = bytes.size();
    return packet;
}

std::vector<uint8_t> BytesOf(const RakNet::BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

// A view the manager finds by its ID, without a game object (so no script runs).
struct LooseView
{
    // The ID is set before the view is added, because the manager finds views by it. A
    // synchronization of 0 also changes the flag passed to AddNetworkView.
    LooseView(NetworkManager& manager, const NetworkViewID& id, int synchronization = 1) : owner(manager)
    {
        view = static_cast<NetworkView*>(
            Object::CreateObjectOfType(NetworkView::GetClassTypeRecord(), 0, kMemBaseObject));
        view->m_ViewID = id;
        view->m_StateSynchronization = synchronization;
        manager.AddNetworkView(*view, synchronization != 0);
        manager.AddToAllViews(*view);
    }
    // Leaves both lists before the memory is freed; otherwise the manager would keep a pointer to
    // a dead view.
    ~LooseView()
    {
        owner.RemoveNetworkView(*view);
        owner.RemoveFromAllViews(*view);
        Object::DestroyAndFree(view);
    }
    NetworkManager& owner;
    NetworkView* view;
};
} // namespace

// Follows two clients, one after the other, through the same server. It pins down the set-up log,
// how batches map to owners, and which of a player's two indices may be given out again.
TEST(LegacyNetworkManager, AClientIsSetUpWithItsIndexAndBatchesAndIndicesAreNeverReusedButInitIndicesAre)
{
    LogCapture log;
    LegacyManagers net(3);
    NetworkManager& server = net[0];
    ASSERT_TRUE(net.Join(1));
    NetworkManager& client = net[1];
    const std::string clientText = NetworkManager::AddressText(client.GetOwnAddress()).c_str();
    const std::string serverText = NetworkManager::AddressText(server.GetOwnAddress()).c_str();
    EXPECT_TRUE(log.Contains("Running as client. No player ID set yet."));
    EXPECT_TRUE(log.Contains("New connection established (" + clientText + ")"));
    EXPECT_TRUE(log.Contains("Connected to " + serverText + "\n"));
    EXPECT_TRUE(log.Contains("Sent initalization to player 1"));
    EXPECT_TRUE(log.Contains("Set player ID to 1\n"));

    EXPECT_EQ(client.GetPlayerIndex(), 1);
    EXPECT_EQ(client.GetSendGroupMask(), ~0u);
    // The client knows only the server, as player 0; the server's list in turn holds only the
    // client.
    ASSERT_EQ(client.GetPlayers().size(), 1u);
    EXPECT_EQ(client.GetPlayers()[0].playerIndex, 0);
    EXPECT_EQ(client.GetPlayers()[0].address, server.GetOwnAddress());
    // (100 - 1) / 50 + 1 batches each: the server's own two, then the client's.
    EXPECT_EQ(LegacyAsVector(server.GetBatchPool().GetBatchOwners()), (std::vector<int32_t>{0, 0, 1, 1}));
    // Batches of 50 IDs: 2 and 3 cover 100 to 199.
    EXPECT_EQ(LegacyAsVector(client.GetBatchPool().GetOwnBatches()), (std::vector<uint32_t>{2, 3}));
    EXPECT_TRUE(client.IsViewIDMine(NetworkViewID{0, 100, 0}));
    // The owner follows from the batch, ID divided by 50. ID 7 lies in batch 0, the server's; 149
    // lies in batch 2, player 1's; 200 would be in batch 4, which nobody has yet, so the server
    // answers -1.
    EXPECT_EQ(client.GetViewIDOwner(NetworkViewID{0, 7, 0}), 0);
    EXPECT_EQ(server.GetViewIDOwner(NetworkViewID{0, 149, 0}), 1);
    EXPECT_EQ(server.GetViewIDOwner(NetworkViewID{0, 200, 0}), -1);
    ASSERT_EQ(server.GetPlayers().size(), 1u);
    EXPECT_EQ(server.GetPlayers()[0].initIndex, 0);
    EXPECT_STREQ(server.GetPlayerAddress(1).c_str(), "127.0.0.1");
    EXPECT_EQ(server.GetPlayerPort(1), client.GetLocalPort());

    // The first client leaves; the next one gets index 2 but the freed init index 0.
    const RakNet::SystemAddress first = client.GetOwnAddress();
    client.Disconnect(0);
    // The server has to notice the departure before the next join, or the init index would not be
    // free yet.
    ASSERT_TRUE(net.PumpUntil([&] { return server.GetPlayers().empty(); }));
    EXPECT_TRUE(log.Contains("A client has disconnected from this server. Player ID 1, IP " +
                             std::string(NetworkManager::AddressText(first).c_str())));
    ASSERT_TRUE(net.Join(2));
    ASSERT_EQ(server.GetPlayers().size(), 1u);
    EXPECT_EQ(server.GetPlayers()[0].playerIndex, 2);
    EXPECT_EQ(server.GetPlayers()[0].initIndex, 0);
    EXPECT_EQ(net[2].GetPlayerIndex(), 2);
}

// Sets state that only makes sense while connected, on the manager and on a view, then checks that
// Disconnect clears it.
TEST(LegacyNetworkManager, DisconnectResetsEveryConnectionField)
{
    LegacyManagers net(2);
    ASSERT_TRUE(net.Join(1));
    NetworkManager& client = net[1];
    LooseView view(client, NetworkViewID{0, 1, 1});
    // Changed before the disconnect, together with the owner address and the level prefix, so that
    // the checks below see a reset and not an untouched value.
    view.view->SetInitialStateSent(3, true);
    view.view->SetOwnerAddress(client.GetOwnAddress());
    client.SetLevelPrefix(4);
    client.Disconnect(0);
    EXPECT_EQ(client.GetPeerType(), NetworkManager::kDisconnected);
    EXPECT_TRUE(client.GetPlayers().empty());
    EXPECT_TRUE(client.IsMessageQueueRunning());
    EXPECT_EQ(client.GetSendGroupMask(), 0u);
    EXPECT_EQ(client.GetLevelPrefix(), 0);
    EXPECT_EQ(client.GetServerAddress(), RakNet::UNASSIGNED_SYSTEM_ADDRESS);
    EXPECT_EQ(client.GetPlayerIndex(), -1);
    EXPECT_EQ(client.GetLocalPort(), 0);
    EXPECT_FALSE(view.view->IsInitialStateSent(3));
    // The view's owner goes back to address 0 and port 0, whereas the manager's server address
    // becomes UNASSIGNED_SYSTEM_ADDRESS.
    EXPECT_EQ(view.view->GetOwnerAddress(), (RakNet::SystemAddress{0, 0}));

    // Disconnecting again while disconnected says nothing.
    LogCapture log;
    // The capture starts after the first disconnect, so only what the second one logs would be
    // seen.
    client.Disconnect(0);
    EXPECT_TRUE(log.Entries().empty());
}

// Dispatches one-byte packets to a manager that never connected. Each must log its own text and
// nothing else, and none may change the peer type.
TEST(LegacyNetworkManager, EveryConnectionNoticeOfThePeerIsReportedAsItsText)
{
    struct Case
    {
        uint8_t id;
        const char* text;
    };
    const Case cases[] = {
        {15, "The connection request to 127.0.0.1|9 failed. Are you sure the server can be connected to?"},
        {16, "Failed to connect to 127.0.0.1|9 because this system is already connected. This can occur when the "
             "network connection is disconnected too quickly for the remote system to receive the disconnect "
             "notification, for example when using Network.Disconnect(0)."},
        {17, "New incoming connection but not a server."},
        {18, "The system we attempted to connect to is not accepting new connections."},
        {19, "The server has disconnected from the client. Most likely the server has shut down."},
        {20, "The server has disconnected from the client. Most likely the server has shut down."},
        {21, "We preset an RSA public key which does not match what the system we connected to is using."},
        {22, "We are banned from the system we attempted to connect to."},
        {23, "The remote system is using a password and has refused our connection because we did not set the "
             "correct password."},
        {26, "A packet has been tampered with in transit."},
        // A pong without a pending NAT connect only logs: no connect follows.
        {28, "Received pong from 127.0.0.1|9"},
        {99, "Unhandled message 99 from 127.0.0.1|9"},
    };
    LegacyManagers net(1);
    for (const Case& c : cases)
    {
        // A new capture for each case, so the count of one entry applies to that notice alone.
        LogCapture log;
        std::vector<uint8_t> bytes = {c.id};
        net[0].DispatchPacket(PacketOf(bytes, LoopbackAddress(9)));
        EXPECT_TRUE(log.Contains(c.text)) << int(c.id);
        EXPECT_EQ(log.Entries().size(), 1u) << int(c.id);
        EXPECT_EQ(net[0].GetPeerType(), NetworkManager::kDisconnected) << int(c.id);
    }
    // The peer's own identifier 1 and a time-stamped notice: the identifier after the stamp counts.
    LogCapture log;
    std::vector<uint8_t> internal = {1};
    net[0].DispatchPacket(PacketOf(internal, LoopbackAddress(9)));
    // After 27 come eight stamp bytes, so the identifier that counts is the tenth byte, 26. The
    // entry count of one below also shows that identifier 1 was passed over in silence.
    std::vector<uint8_t> stamped = {27, 0, 0, 0, 0, 0, 0, 0, 0, 26};
    net[0].DispatchPacket(PacketOf(stamped, LoopbackAddress(9)));
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "A packet has been tampered with in transit.");
}

// The same message, 20, is sent twice and only the sender differs. From the master server's
// address it is ignored; from an address outside the player list it is an error. Neither stops the
// server.
TEST(LegacyNetworkManager, AServerIgnoresTheMasterServersLostConnectionAndAStrangersDisconnectIsAnError)
{
    LegacyManagers net(1);
    NetworkManager& server = net[0];
    ASSERT_EQ(server.InitializeServer(2, 0, "127.0.0.1"), 0);
    server.m_MasterServerAddress = LoopbackAddress(23466);
    LogCapture log;
    std::vector<uint8_t> lost = {20};
    server.DispatchPacket(PacketOf(lost, server.m_MasterServerAddress));
    EXPECT_TRUE(log.Entries().empty());
    server.DispatchPacket(PacketOf(lost, LoopbackAddress(9)));
    EXPECT_TRUE(log.Contains("A client which was not in the connected player list disconnected. ???"));
    EXPECT_TRUE(server.IsServer());
}

// Sends counts that are far larger than the data behind them, once to the client and once to the
// server. Each must be rejected by its count before anything is applied.
TEST(LegacyNetworkManager, SetUpMessagesWithCountsBeyondTheirBitsAreDroppedWithTheirError)
{
    LegacyManagers net(2);
    ASSERT_TRUE(net.Join(1));
    NetworkManager& client = net[1];
    // Kept to show afterwards that the damaged message changed nothing.
    const std::vector<uint32_t> batches = LegacyAsVector(client.GetBatchPool().GetOwnBatches());

    // A player set-up from the server claiming 2^30 batches carries none of them.
    RakNet::BitStream setup;
    setup.Write(uint8_t(kIDPlayerSetup));
    setup.Write(uint32_t(1));
    setup.Write(int32_t(0));
    setup.Write(int32_t(5));
    setup.Write(int32_t(50));
    // Batch numbers are 32 bits wide, so 2^30 of them would need 2^35 bits. That product is 0 when
    // cut to 32 bits, so a length check done in 32 bits would let this count through.
    setup.Write(uint32_t(1u << 30));
    std::vector<uint8_t> bytes = BytesOf(setup);
    LogCapture log;
    // Dispatched as coming from the real server, so the message is dropped for its contents and
    // not for its sender.
    client.DispatchPacket(PacketOf(bytes, client.GetServerAddress()));
    EXPECT_TRUE(log.Contains("Received a damaged player set-up from " +
                             std::string(NetworkManager::AddressText(client.GetServerAddress()).c_str())));
    // The index stays 1 and the batches stay the same: a message that fails part of the way must
    // not leave its earlier fields behind.
    EXPECT_EQ(client.GetPlayerIndex(), 1);
    EXPECT_EQ(LegacyAsVector(client.GetBatchPool().GetOwnBatches()), batches);

    // An instantiation claiming 2^31 - 1 view IDs with none there.
    RakNet::BitStream instantiate;
    instantiate.Write(uint32_t(0));
    // Four words, as many as a GUID has, and further down seven floats, as many as a position and
    // a rotation take. The message is thus well formed up to its count.
    for (int i = 0; i < 4; ++i)
        instantiate.Write(uint32_t(i));
    instantiate.Write(uint8_t(255));
    for (int i = 0; i < 7; ++i)
        instantiate.Write(0.0f);
    instantiate.Write(uint32_t(0x7FFFFFFF));
    // Sent through the peer directly, because the manager's own Instantiate would write a matching
    // count. The server is the one that reads it and logs the error.
    ASSERT_TRUE(client.GetPeer().RPC("__RPCNetworkInstantiate", &instantiate, RakNet::HIGH_PRIORITY,
                                     RakNet::RELIABLE_ORDERED, 0, client.GetServerAddress(), false, true));
    ASSERT_TRUE(net.PumpUntil(
        [&] { return log.Contains("Network.Instantiate received non-matching number of view id's as contained in prefab"); }));
}

// Covers both ends of the supply of view IDs: a batch from a wrong sender is refused, and taking
// an ID below the minimum asks the server for one more batch.
TEST(LegacyNetworkManager, BatchesComeOnlyFromTheServerAndAreAskedForWhenFewerThanTheMinimumRemain)
{
    LegacyManagers net(2);
    ASSERT_TRUE(net.Join(1));
    NetworkManager& client = net[1];
    LogCapture log;
    RakNet::BitStream batch;
    batch.Write(uint32_t(9));
    // The sender is port 9 on loopback, not the server this client is connected to. The handler is
    // called directly, with the client as the last member.
    RakNet::RPCParameters stranger = {"__RPCReceiveViewIDBatch", &batch, LoopbackAddress(9), 7, 0, &client};
    NetworkManager::RPCReceiveViewIDBatch(&stranger);
    EXPECT_TRUE(log.Contains("Failed receiving RPC batch index"));
    EXPECT_EQ(client.GetBatchPool().GetOwnBatches().size(), 2u);

    // 100 IDs are there; the first taken leaves 99, below the minimum: one batch is asked for.
    const NetworkViewID first = client.AllocateViewID();
    // The first ID of batch 2: 2 * 50 = 100.
    EXPECT_EQ(first, (NetworkViewID{0, 100, 0}));
    EXPECT_EQ(client.GetBatchPool().m_Requested, 1u);
    EXPECT_EQ(client.AllocateViewID(), (NetworkViewID{0, 101, 0}));
    // Now 98 IDs are left, again below 100, but a batch is already on its way and no second one is
    // asked for.
    EXPECT_EQ(client.GetBatchPool().m_Requested, 1u);
    ASSERT_TRUE(net.PumpUntil([&] { return client.GetBatchPool().GetOwnBatches().size() == 3; }));
    // Batches 0 to 3 went out during the set-up, so the next is 4, covering 200 to 249. That is
    // why the server now names player 1 as owner of ID 200.
    EXPECT_EQ(client.GetBatchPool().GetOwnBatches()[2], 4u);
    // The arrival settles the request, so a later shortage can ask again.
    EXPECT_EQ(client.GetBatchPool().m_Requested, 0u);
    EXPECT_EQ(net[0].GetViewIDOwner(NetworkViewID{0, 200, 0}), 1);
}

// Tests the pool alone, without managers. A server's pool knows the owner of each batch it gave
// out; a client's pool knows only its own batches and names the server, player 0, for the rest.
TEST(ViewIDBatchPool, OwnersOnTheServerAndOnAClient)
{
    ViewIDBatchPool server;
    server.Initialize(50, 100, 0, 0);
    server.AllocateBatchForPlayer(0);
    // The second batch of this pool, number 1, so player 3 owns 50 to 99.
    server.AllocateBatchForPlayer(3);
    ViewIDBatchPool client;
    client.Initialize(50, 100, 0, 3);
    client.AddBatch(1);
    ViewIDBatchPool unbatched;
    // With a batch size of 0 there is nothing to divide by. The pool then has a single owner for
    // every allocated ID in the table, whether 0 or 123456.
    unbatched.Initialize(0, 100, 0, 0);
    unbatched.AllocateBatchForPlayer(5);
    struct Case
    {
        // A reference, so the three pools above must live as long as the table.
        const ViewIDBatchPool& pool;
        NetworkViewID id;
        int32_t owner;
    };
    // ID 60 belongs to player 3 as an allocated ID, but with type 1, a scene ID, it belongs to the
    // server whatever its batch. ID 100 would be in batch 2, which was never given out: the
    // server's pool says -1.
    const Case cases[] = {
        {server, {0, 10, 0}, 0},   {server, {0, 60, 0}, 3},     {server, {0, 100, 0}, -1},
        {server, {0, 60, 1}, 0},   {client, {0, 60, 0}, 3},     {client, {0, 10, 0}, 0},
        {client, {0, 500, 0}, 0},  {unbatched, {0, 0, 0}, 5},   {unbatched, {0, 123456, 0}, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pool.GetOwner(c.id), c.owner) << c.id.id << " type " << c.id.type;
    EXPECT_TRUE(client.IsMine(NetworkViewID{0, 99, 0}));
    uint32_t id = 0;
    ASSERT_TRUE(client.TakeID(id));
    // Batch 1 starts at 50, and taking that ID leaves 49 of its 50.
    EXPECT_EQ(id, 50u);
    EXPECT_EQ(client.GetAvailable(), 49u);
}

// Debug level 2 is needed here, since the test follows calls through their "Received RPC" lines.
// The sender in such a line is the neighbour that delivered the call, so a relayed call shows the
// server's address.
TEST(LegacyNetworkManager, BufferedCallsReachLaterPlayersAndTargetedCallsOnlyTheirPlayer)
{
    LogCapture log;
    LegacyManagers net(3, 2);
    NetworkManager& server = net[0];
    ASSERT_TRUE(net.Join(1));
    const NetworkViewID scene{0, 1, 1};
    // The third manager gets its view before it joins, so that the buffered call finds one on
    // arrival. The array elements are built in place, not copied, so each view is registered and
    // removed once.
    LooseView views[3] = {LooseView(net[0], scene), LooseView(net[1], scene), LooseView(net[2], scene)};
    for (size_t i = 0; i < 3; ++i)
        net[i].RegisterRPCName("Ping");

    RakNet::BitStream arguments;
    arguments.Write(int32_t(5));
    ASSERT_TRUE(net[1].SendRPC(*views[1].view, "Ping", kRPCAll | kRPCBuffered, -1, &arguments));
    // The call travels from client to server first; only its arrival there puts it in the buffer.
    ASSERT_TRUE(net.PumpUntil([&] { return server.GetBufferedRPCs().size() == 1; }));
    EXPECT_TRUE(log.Contains("Added RPC 'Ping' to buffer."));
    EXPECT_EQ(server.GetBufferedRPCs()[0]->sender, 1);
    EXPECT_EQ(server.GetBufferedRPCs()[0]->viewID, scene);

    // The later player gets the buffered call with its set-up.
    ASSERT_TRUE(net.Join(2));
    const std::string fromServer = NetworkManager::AddressText(server.GetOwnAddress()).c_str();
    // Player 1 made the call, but player 2 gets it from the server's buffer and therefore sees the
    // server as its sender.
    ASSERT_TRUE(net.PumpUntil([&] { return log.Contains("Received RPC 'Ping'- mode 2 - sender " + fromServer); }));

    // A call for player 2 alone is relayed by the server and runs nowhere else.
    log.Clear();
    ASSERT_TRUE(net[1].SendRPC(*views[1].view, "Ping", kRPCSpecificPlayer, 2, &arguments));
    const std::string fromFirst = NetworkManager::AddressText(net[1].GetOwnAddress()).c_str();
    ASSERT_TRUE(net.PumpUntil([&] { return log.Contains("Received RPC 'Ping'- mode 3 - sender " + fromServer); }));
    // One line from the first client is the server receiving the call in order to relay it; one
    // line from the server is player 2 receiving it.
    EXPECT_EQ(log.Count("Received RPC 'Ping'- mode 3 - sender " + fromFirst), 1);
    EXPECT_EQ(log.Count("Received RPC 'Ping'- mode 3 - sender " + fromServer), 1);
    // The server passed it on to player 2 alone: the sender hears nothing back, and it is not buffered.
    for (const LogCapture::Entry& entry : log.Entries())
        if (entry.instanceID == net[1].GetInstanceID())
            EXPECT_EQ(entry.message.find("Received RPC"), std::string::npos) << entry.message;
    EXPECT_EQ(server.GetBufferedRPCs().size(), 1u);
}

// The buffer starts with three calls: player 1's on view a, player 1's on view b and the server's
// on view a. Each row removes by player, view and group mask together, and left is what must
// remain.
TEST(LegacyNetworkManager, RemovingBufferedCallsByPlayerViewAndGroup)
{
    struct Case
    {
        int32_t player;
        NetworkViewID view;
        uint32_t mask;
        size_t left;
    };
    const NetworkViewID a{0, 1, 1};
    const NetworkViewID b{0, 2, 1};
    // Player -1 and a default view ID match all calls. The first row thus empties the buffer;
    // player 1 alone leaves the server's call; view a alone leaves the one on b; player 1 with
    // view b leaves two. A mask for group 3 matches none of them, and neither does player 2.
    const Case cases[] = {
        {-1, NetworkViewID(), ~0u, 0}, {1, NetworkViewID(), ~0u, 1}, {-1, a, ~0u, 1},
        {-1, NetworkViewID(), 1u << 3, 3}, {1, b, ~0u, 2}, {2, NetworkViewID(), 1u << 0, 3},
    };
    for (const Case& c : cases)
    {
        // Removal empties the buffer in some rows, so each row gets its own connected pair.
        LegacyManagers net(2);
        ASSERT_TRUE(net.Join(1));
        LooseView va(net[1], a), vb(net[1], b), sa(net[0], a), sb(net[0], b);
        net[0].RegisterRPCName("Ping");
        // Player 1 buffers one call on each view; the server one on view a.
        ASSERT_TRUE(net[1].SendRPC(*va.view, "Ping", kRPCOthers | kRPCBuffered, -1, nullptr));
        ASSERT_TRUE(net[1].SendRPC(*vb.view, "Ping", kRPCOthers | kRPCBuffered, -1, nullptr));
        // Both client calls must have arrived before the server adds its own; the server's call is
        // in the buffer as soon as SendRPC returns.
        ASSERT_TRUE(net.PumpUntil([&] { return net[0].GetBufferedRPCs().size() == 2; }));
        ASSERT_TRUE(net[0].SendRPC(*sa.view, "Ping", kRPCOthers | kRPCBuffered, -1, nullptr));
        ASSERT_EQ(net[0].GetBufferedRPCs().size(), 3u);
        LogCapture log;
        net[0].RemoveBufferedRPCs(c.player, c.view, c.mask);
        EXPECT_EQ(net[0].GetBufferedRPCs().size(), c.left) << c.player << " " << c.view.id << " " << c.mask;
        // The number removed is logged even when it is 0, as in the rows that leave all three.
        EXPECT_TRUE(log.Contains(std::to_string(3 - c.left) + " RPC function were removed with RemoveRPC"));
    }
}

// The buffer holds one call from each side. The client may ask for any player's calls to be
// removed, and the server decides whose request counts.
TEST(LegacyNetworkManager, AClientsRemoveRequestCountsOnlyForItsOwnCalls)
{
    LegacyManagers net(2);
    ASSERT_TRUE(net.Join(1));
    const NetworkViewID a{0, 1, 1};
    LooseView client(net[1], a), server(net[0], a);
    net[0].RegisterRPCName("Ping");
    ASSERT_TRUE(net[1].SendRPC(*client.view, "Ping", kRPCOthers | kRPCBuffered, -1, nullptr));
    ASSERT_TRUE(net.PumpUntil([&] { return net[0].GetBufferedRPCs().size() == 1; }));
    ASSERT_TRUE(net[0].SendRPC(*server.view, "Ping", kRPCOthers | kRPCBuffered, -1, nullptr));
    // Asking for the server's calls (player 0) is ignored; for its own they go.
    net[1].RemoveBufferedRPCs(0, NetworkViewID(), ~0u);
    // Both the ignored and the honoured request would bring the count from two to one, so the
    // sender of the remaining call is checked below to tell them apart.
    net[1].RemoveBufferedRPCs(1, NetworkViewID(), ~0u);
    ASSERT_TRUE(net.PumpUntil([&] { return net[0].GetBufferedRPCs().size() == 1; }));
    EXPECT_EQ(net[0].GetBufferedRPCs()[0]->sender, 0);
}

// Moves the connection settings away from their defaults, calls the quit hook and expects the
// defaults back along with a finished disconnect.
TEST(LegacyNetworkManager, TheQuitHookDisconnectsAndPutsTheConnectionSettingsBack)
{
    LegacyManagers net(2);
    ASSERT_TRUE(net.Join(1));
    NetworkManager& client = net[1];
    // This and the assignments after it give values that differ from those expected later, so an
    // unchanged field would be noticed.
    client.SetMaxConnections(7);
    client.m_Nat.m_Facilitator.port = 1;
    client.m_ConnTesterAddress.port = 2;
    client.m_ConnTesterStatus = 3;
    client.m_Nat.m_ProxyAddress.port = 4;
    client.m_Nat.m_UseProxy = true;
    client.m_Nat.m_ProxyPassword = "secret";
    client.NetworkOnApplicationQuit();
    EXPECT_EQ(client.GetPeerType(), NetworkManager::kDisconnected);
    EXPECT_EQ(client.GetLocalPort(), 0);
    EXPECT_EQ(client.GetMinimumAllocatableViewIDs(), 100u);
    EXPECT_EQ(client.GetMaxConnections(), 0);
    // Only the ports were altered above, and only they are checked; each address has its own
    // default port.
    EXPECT_EQ(client.m_Nat.m_Facilitator.port, 50005);
    EXPECT_EQ(client.m_ConnTesterAddress.port, 10737);
    EXPECT_EQ(client.m_ConnTesterStatus, -1);
    EXPECT_EQ(client.m_Nat.m_ProxyAddress.port, 10746);
    EXPECT_FALSE(client.m_Nat.m_UseProxy);
    EXPECT_TRUE(client.m_Nat.m_ProxyPassword.empty());
    // The server hears the goodbye, not a time-out.
    ASSERT_TRUE(net.PumpUntil([&] { return net[0].GetPlayers().empty(); }));
}

// ValidateSceneViewID returns the ID a view should have and leaves the view's own ID alone, so the
// rows do not influence each other and several can be given the same free ID.
TEST(LegacyNetworkManager, ASceneViewIDAlreadyTakenBecomesTheNextFreeOne)
{
    LegacyManagers net(1);
    // The first view to register ID 4 keeps it; copy asks for the same one later and has to move.
    // The largest scene ID present is 9, which makes 10 the next free one.
    LooseView first(net[0], NetworkViewID{0, 4, 1});
    LooseView other(net[0], NetworkViewID{0, 9, 1});
    LooseView copy(net[0], NetworkViewID{0, 4, 1});
    LooseView allocated(net[0], NetworkViewID{0, 4, 0});
    struct Case
    {
        const NetworkView* view;
        NetworkViewID asked;
        NetworkViewID given;
    };
    const Case cases[] = {
        // The second of a pair gets one more than the largest scene ID.
        {copy.view, {0, 4, 1}, {0, 10, 1}},
        {other.view, {0, 9, 1}, {0, 9, 1}},
        // Another prefix is another ID; id 0 and allocated IDs are no scene IDs.
        {copy.view, {2, 4, 1}, {2, 4, 1}},
        {allocated.view, {0, 0, 1}, {0, 10, 1}},
        {allocated.view, {0, 4, 0}, {0, 10, 1}},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(net[0].ValidateSceneViewID(*c.view, c.asked), c.given) << c.asked.id << " " << c.asked.levelPrefix;
        // Must agree both ways: the line appears when the ID was changed and is absent when it was
        // kept.
        EXPECT_EQ(log.Contains("Fixing invalid scene view ID " + std::string(NetworkViewIDToString(c.asked).c_str())),
                  c.asked != c.given);
    }
}

// Looks at the three places where a group can be shut: calls arriving at the server, states
// arriving at a client, and the scope that decides what is sent to a player.
TEST(LegacyNetworkManager, AGroupSwitchedOffForReceivingDropsItsCallsAndStates)
{
    LegacyManagers net(2, 1);
    ASSERT_TRUE(net.Join(1));
    NetworkManager& server = net[0];
    NetworkManager& client = net[1];
    const NetworkViewID scene{0, 1, 1};
    LooseView onServer(server, scene), onClient(client, scene);
    // Set on both sides, because each manager looks at the group of its own view.
    onServer.view->SetGroup(3);
    onClient.view->SetGroup(3);
    server.RegisterRPCName("Ping");
    // The arguments are the player, the group and the new setting: nothing from player 1 is taken
    // for group 3.
    server.SetReceivingEnabled(1, 3, false);
    ASSERT_TRUE(client.SendRPC(*onClient.view, "Ping", kRPCOthers | kRPCBuffered, -1, nullptr));
    // A call on another group's view still arrives, so the first one had its chance to.
    LooseView open(server, NetworkViewID{0, 2, 1}), openClient(client, NetworkViewID{0, 2, 1});
    ASSERT_TRUE(client.SendRPC(*openClient.view, "Ping", kRPCOthers | kRPCBuffered, -1, nullptr));
    ASSERT_TRUE(net.PumpUntil([&] { return !server.GetBufferedRPCs().empty(); }));
    // One call and not two: the first was dropped on arrival and did not enter the buffer either.
    ASSERT_EQ(server.GetBufferedRPCs().size(), 1u);
    EXPECT_EQ(server.GetBufferedRPCs()[0]->viewID, (NetworkViewID{0, 2, 1}));

    // A state message for the group from that player is dropped before it is read.
    client.SetReceivingEnabled(0, 3, false);
    LogCapture log;
    RakNet::BitStream state;
    // Only a header, with no state behind it. The message can be dropped from the view ID alone,
    // which leads to the group.
    WriteStateMessageHeader(state, false, 0, true, scene);
    std::vector<uint8_t> bytes = BytesOf(state);
    client.DispatchPacket(PacketOf(bytes, client.GetServerAddress()));
    EXPECT_TRUE(log.Contains("Received state update for view 'SceneID: 1 Level Prefix: 0' and ignored it because the "
                             "channel 3 is disabled.\n"));
    // A dropped message must not count as the initial state.
    EXPECT_FALSE(onClient.view->HasReceivedInitialState());
    // A scope the server takes a player out of gets no state, and a send switch does the same.
    EXPECT_TRUE(server.IsPlayerInGroupScope(client.GetOwnAddress(), 3));
    server.SetSendingEnabled(1, 3, false);
    EXPECT_FALSE(server.IsPlayerInGroupScope(client.GetOwnAddress(), 3));
    // The switch works per group, so group 2 stays in scope.
    EXPECT_TRUE(server.IsPlayerInGroupScope(client.GetOwnAddress(), 2));
}

// A client instantiates a mapped prefab with a network view: the server makes it with the client's view
// ID, buffers the call for later players, and removing the client's buffered calls removes it too.
TEST(LegacyNetworkManager, AnInstantiationIsMadeOnTheServerBufferedAndRemovedWithItsPlayersCalls)
{
    // Level 2, because the error check near the end reads the whole log.
    LegacyManagers net(2, 2);
    ASSERT_TRUE(net.Join(1));
    NetworkManager& server = net[0];
    NetworkManager& client = net[1];
    GameObject* prefab = static_cast<GameObject*>(
        Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    prefab->SetName("Crate");
    Transform* transform = static_cast<Transform*>(
        Object::CreateObjectOfType(Transform::GetClassTypeRecord(), 0, kMemBaseObject));
    // CreateObjectOfType does not set the transform up for use, so its defaults are applied before
    // it joins the object.
    transform->ResetDefaults();
    prefab->AddComponentInternal(transform);
    prefab->AddComponentInternal(static_cast<Component*>(
        Object::CreateObjectOfType(NetworkView::GetClassTypeRecord(), 0, kMemBaseObject)));
    const GUID asset = {{0x11, 0x22, 0x33, 0x44}};
    // Both managers map the same GUID to the same prefab, since they share one process. Only the
    // GUID has to match between sender and receiver.
    server.AddAssetPrefab(asset, prefab->GetInstanceID());
    client.AddAssetPrefab(asset, prefab->GetInstanceID());
    // Active, as a loaded prefab is stored, so that its copies are.
    prefab->Activate();
    // The server's views find their manager as the loaded one.
    Object* const previous = GetGameManager(kNetworkManager);
    // The loaded manager is a process-wide slot. The earlier one is put back at the end, so that
    // later tests do not find a destroyed manager there.
    SetGameManager(kNetworkManager, &server);

    LogCapture log;
    // Returns the client's own copy straight away; the server makes its copy when the call
    // arrives.
    Object* mine = client.Instantiate(asset, Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), 0);
    ASSERT_NE(mine, nullptr);
    ASSERT_TRUE(net.PumpUntil([&] { return server.GetBufferedRPCs().size() == 1; }));
    const BufferedRPC& buffered = *server.GetBufferedRPCs()[0];
    EXPECT_STREQ(buffered.name.c_str(), "__RPCNetworkInstantiate");
    EXPECT_EQ(buffered.sender, 1);
    // The call is buffered under no particular view, so it is removed through its player and not
    // through a view ID.
    EXPECT_EQ(buffered.viewID, NetworkViewID());
    // The server's copy has the client's first free ID, from its first batch. (In this one process the
    // client's own copy finds the loaded manager too: look past it.)
    GameObject* made = nullptr;
    // The lambda runs once and hands back a plain vector, which keeps the temporarily allocated
    // array inside it.
    for (int32_t id : [] {
             dynamic_array<int32_t> ids(kMemTempAlloc);
             Object::FindInstanceIDsOfType(NetworkView::GetClassTypeRecord(), ids);
             return std::vector<int32_t>(ids.begin(), ids.end());
         }())
    {
        NetworkView* view = static_cast<NetworkView*>(Object::IDToPointer(id));
        // ID 100 is the first of batch 2, the client's. Both copies could carry it, so the
        // client's own object is left out.
        if (view->GetViewID() == NetworkViewID{0, 100, 0} && view->GetGameObjectPtr() != mine)
            made = view->GetGameObjectPtr();
    }
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->QueryComponent<Transform>()->GetLocalPosition(), Vector3f(1, 2, 3));
    for (const LogCapture::Entry& entry : log.Entries())
        EXPECT_EQ(entry.mode & kLogModeError, 0) << entry.message;

    // Takes the call out of the buffer, so later players will not get it. The objects already made
    // are untouched and are destroyed by hand below.
    server.RemoveBufferedRPCs(1, NetworkViewID(), ~0u);
    EXPECT_TRUE(server.GetBufferedRPCs().empty());
    EXPECT_TRUE(log.Contains("1 RPC function were removed with RemoveRPC"));

    // The copies leave the loaded manager's lists as they go.
    DestroyGameObjectHierarchy(*made);
    DestroyGameObjectHierarchy(*static_cast<GameObject*>(mine));
    DestroyGameObjectHierarchy(*prefab);
    // Comes after the three destructions, as the views take themselves out of the loaded manager's
    // lists when destroyed.
    SetGameManager(kNetworkManager, previous);
}
