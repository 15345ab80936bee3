/*
 * Starts a session as server or client, drains received packets once per frame and turns each into
 * a state change, a message to the game or a call on another handler. NetworkUpdate gives packets
 * that are not from the master server to DispatchPacket, which switches on the identifier and
 * passes NAT and proxy traffic to m_Nat. A client sends a set-up request once accepted and becomes
 * kClient when the server's answer arrives in ClientSetup. On the server, direct and relayed
 * players both end up in RegisterPlayer, the relayed ones through the callbacks from MakeNatCalls.
 * m_Players, m_InitIndices and m_Pool are shared by these steps.
 */
#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/RakPeer.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Networking/Legacy/MasterServerInterface.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkMessages.h"
#include "Runtime/Networking/Legacy/NetworkView.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"

#include <arpa/inet.h>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <thread>

// Starting and ending connections, the frame step and the dispatcher of the peer's and the engine's
// connection messages.

namespace
{
// Loopback stands for "every interface" as the own address.
RakNet::SystemAddress BoundAddressFor(const char* bindAddress)
{
    RakNet::SystemAddress address{htonl(INADDR_LOOPBACK), 0};
    in_addr parsed;
    if (bindAddress != nullptr && bindAddress[0] != '\0' && inet_pton(AF_INET, bindAddress, &parsed) == 1 &&
        parsed.s_addr != htonl(INADDR_ANY))
        address.binaryAddress = parsed.s_addr;
    return address;
}

// A time stamp takes one identifier byte and eight bytes of time, so the real identifier sits at
// offset 9. A 10-byte stamped packet therefore yields data[9], while a 9-byte one is too short and
// yields ID_TIMESTAMP itself.
uint8_t PacketIdentifier(const RakNet::Packet& packet)
{
    if (packet.length == 0)
        return 0;
    if (packet.data[0] == RakNet::ID_TIMESTAMP && packet.length >= 10)
        return packet.data[9];
    return packet.data[0];
}
} // namespace

// Fails without touching the peer when it is already active, so a second start cannot change the
// settings of a running session.
bool NetworkManager::StartPeer(int connections, uint16_t port, const char* bindAddress)
{
    if (m_Peer->IsActive())
        return false;
    m_Peer->SetTimeoutTime(m_TimeoutMilliseconds);
    // A negative count becomes 0 before the cast, since uint16_t(-1) would ask for 65535
    // connections.
    if (!m_Peer->Startup(uint16_t(connections < 0 ? 0 : connections), port, bindAddress))
        return false;
    // Recorded only after a successful start, so a failed attempt keeps the former value.
    m_BoundAddress = BoundAddressFor(bindAddress);
    return true;
}

// Returns 0 on success and -1 when a session exists or the peer does not start; StartPeer is not
// even called unless the type is kDisconnected. Trouble with the proxy further down is logged but
// still returns 0, and the server runs on without a relay.
int NetworkManager::InitializeServer(int connections, uint16_t port, const char* bindAddress)
{
    if (m_PeerType != kDisconnected || !StartPeer(connections, port, bindAddress))
    {
        NetError("Failed to initialize network interface. Is the listen port already in use?");
        return -1;
    }
    m_MaxConnections = connections;
    m_Peer->SetMaximumIncomingConnections(uint16_t(connections < 0 ? 0 : connections));
    // The role and index are in place before kOnServerInitialized goes out, so its handlers see a
    // running server. Index 0 is the server's own; clients get theirs from ++m_PlayerCounter.
    m_PeerType = kServer;
    m_PlayerIndex = 0;
    m_SendGroupMask = ~0u;
    m_Pool.Initialize(m_Pool.GetBatchSize(), m_MinimumAllocatableViewIDs, 0, 0);
    // The server's own views come from batches it hands itself.
    const uint32_t batches = m_Pool.GetBatchSize() != 0 ? (m_MinimumAllocatableViewIDs - 1) / m_Pool.GetBatchSize() + 1 : 1;
    // The count is a division rounded up: a minimum of 120 IDs in batches of 50 gives (120 - 1) /
    // 50 + 1 = 3 batches, and a minimum of 100 gives 2. A batch size of 0 gives one batch and
    // avoids the division.
    for (uint32_t i = 0; i < batches; ++i)
    {
        const uint32_t batch = m_Pool.AllocateBatchForPlayer(0);
        // The batch number times the batch size is the first ID of the range: batch 3 of size 50
        // covers 150 to 199.
        m_Pool.AddFreeRange(batch * m_Pool.GetBatchSize(), m_Pool.GetBatchSize());
    }
    for (NetworkView* view : m_AllViews)
        view->SetOwnerAddress(GetOwnAddress());
    NetInfo("Running as server. Player ID is 0.");
    // The value 0 reports the plain start. With a proxy the same message comes again when the
    // proxy answers: -2 once a relay port was granted, -1 when none was available.
    Broadcast(kOnServerInitialized, 0, true);
    // Behind the proxy the server asks it for a relay once it has accepted us.
    if (m_Nat.m_UseProxy && m_Nat.ResolveProxy())
    {
        char proxy[64];
        m_Nat.m_ProxyAddress.ToString(proxy, sizeof proxy, false);
        // This only sends the request. The proxy's acceptance arrives later as a packet, and
        // ConnectionAccepted then asks for the relay.
        if (!m_Peer->Connect(proxy, m_Nat.m_ProxyAddress.port, m_Nat.m_ProxyPassword.c_str(),
                             m_Nat.m_ProxyPassword.size()))
            NetError("Failed to connect to proxy server at %s\n", AddressText(m_Nat.m_ProxyAddress).c_str());
    }
    return 0;
}

// A client needs one connection and passes port 0, which lets the system choose a local port. The
// type stays kDisconnected until ClientSetup runs; in the meantime it is the active check in
// StartPeer that turns down a second call.
int NetworkManager::Connect(const char* address, uint16_t port, const char* password, const char* bindAddress)
{
    if (m_PeerType != kDisconnected || !StartPeer(1, 0, bindAddress))
    {
        NetError("Failed to initialize network interface. Is the listen port already in use?");
        return -1;
    }
    return ConnectToServer(address, port, password);
}

// Needs an active peer, because m_Nat also calls it through connectToServer when the peer is long
// running. Returns 0 when a request went out, -2 for trouble with the proxy and -3 when the peer
// refused a direct request. A 0 does not mean connected: the outcome arrives as a packet.
int NetworkManager::ConnectToServer(const char* address, uint16_t port, const char* password)
{
    const size_t passwordLength = password != nullptr ? std::strlen(password) : 0;
    m_Nat.m_Punchthrough.Detach();
    if (m_Nat.m_UseProxy)
    {
        if (!m_Nat.ResolveProxy())
            return -2;
        char proxy[64];
        m_Nat.m_ProxyAddress.ToString(proxy, sizeof proxy, false);
        const core::string proxyText = AddressText(m_Nat.m_ProxyAddress);
        if (!m_Peer->Connect(proxy, m_Nat.m_ProxyAddress.port, m_Nat.m_ProxyPassword.c_str(),
                             m_Nat.m_ProxyPassword.size()))
        {
            NetError("Failed to connect to proxy server at %s\n", proxyText.c_str());
            return -2;
        }
        NetInfo("Sent connect request to proxy at %s\n", proxyText.c_str());
        in_addr parsed;
        // The peer connects to the proxy here, so the real target is kept aside until
        // ConnectionAccepted names it in the hello. Only a numeric IPv4 address is taken.
        if (address != nullptr && inet_pton(AF_INET, address, &parsed) == 1)
            m_ServerAddress = RakNet::SystemAddress{parsed.s_addr, port};
        if (passwordLength != 0)
            m_ServerPassword = core::string(password, kMemNetwork);
        NetInfo("Running as client. No player ID set yet.");
        return 0;
    }
    if (!m_Peer->Connect(address, port, password != nullptr ? password : "", passwordLength))
    {
        NetError("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing "
                 "connections.");
        return -3;
    }
    // When m_Nat calls back, password points into m_ServerPassword itself. A complete new string
    // is built before the assignment, so the text is still intact while it is read.
    if (passwordLength != 0)
        m_ServerPassword = core::string(password, kMemNetwork);
    NetInfo("Running as client. No player ID set yet.");
    return 0;
}

// One frame step in a fixed order: timeouts and pollers, then received packets, then outgoing
// states. The pollers run even without an active peer, and sending states needs an active peer but
// not a running message queue.
void NetworkManager::NetworkUpdate()
{
    m_Nat.SetDebugLevel(m_DebugLevel);
    m_Nat.CheckNatConnectTimeout();
    if (m_ConnTester != nullptr)
        m_ConnTesterStatus = m_ConnTester->Update();
    m_PingQueue.Update();
    // While the queue is stopped nothing is received, so packets wait in the peer until it runs
    // again.
    if (m_MessageQueueRunning && m_Peer->IsActive())
    {
        while (RakNet::Packet* packet = m_Peer->Receive())
        {
            // Master server traffic is split off before the identifier is looked at. Otherwise its
            // refusals and disconnects would be taken for those of the game server.
            MasterServerInterface* master = GetMasterServerInterface();
            if (master != nullptr && IsFromMasterServer(packet->systemAddress))
                master->ProcessPacket(*packet);
            else
                DispatchPacket(*packet);
            // The packet goes back to the peer here, so a handler must copy whatever it wants to
            // keep.
            m_Peer->DeallocatePacket(packet);
            // A handler may have stopped the queue or shut the peer down, so both are checked
            // again before the next Receive.
            if (!m_MessageQueueRunning || !m_Peer->IsActive())
                break;
        }
    }
    // This also covers a peer that was shut down by a handler in the loop above.
    if (!m_Peer->IsActive())
        return;
    SendStates();
    std::this_thread::yield();
}

// The identifier is the one behind any time stamp, but handlers receive the whole packet, stamp
// included, and have to skip it themselves.
void NetworkManager::DispatchPacket(const RakNet::Packet& packet)
{
    const uint8_t id = PacketIdentifier(packet);
    const core::string sender = AddressText(packet.systemAddress);
    switch (id)
    {
    case 1:
        return;
    case RakNet::ID_RPC:
        // A null result means success. The error text goes through "%s" so that a percent sign in
        // it is not read as a format.
        if (const char* error =
                m_Peer->RunRPCFrom(packet.data, packet.length, packet.systemAddress, packet.guid))
            NetError("%s", error);
        return;
    case RakNet::ID_CONNECTION_REQUEST_ACCEPTED:
        ConnectionAccepted(packet);
        return;
    case RakNet::ID_CONNECTION_ATTEMPT_FAILED:
        NetError("The connection request to %s failed. Are you sure the server can be connected to?", sender.c_str());
        FailedToConnect(id);
        return;
    case RakNet::ID_ALREADY_CONNECTED:
        NetError("Failed to connect to %s because this system is already connected. This can occur when the network "
                 "connection is disconnected too quickly for the remote system to receive the disconnect "
                 "notification, for example when using Network.Disconnect(0).",
                 sender.c_str());
        FailedToConnect(id);
        return;
    case RakNet::ID_NEW_INCOMING_CONNECTION:
        // The tester reached us: the public address takes connections.
        if (packet.systemAddress == m_ConnTesterAddress)
        {
            m_ConnTesterStatus = kConnectionTestPublicIPIsConnectable;
            if (m_ConnTester != nullptr)
                m_ConnTester->ConnectedBack();
            return;
        }
        // No player is registered at this point. That waits for the set-up request, which reaches
        // NewPlayer.
        if (IsServer())
        {
            NetInfo("New connection established (%s)", sender.c_str());
            return;
        }
        m_Peer->CloseConnection(packet.systemAddress, true);
        NetError("New incoming connection but not a server.");
        return;
    case RakNet::ID_NO_FREE_INCOMING_CONNECTIONS:
        NetError("The system we attempted to connect to is not accepting new connections.");
        FailedToConnect(id);
        return;
    case RakNet::ID_DISCONNECTION_NOTIFICATION:
    case RakNet::ID_CONNECTION_LOST:
        // The identifier travels along as the value of the broadcast, which lets the game tell an
        // orderly goodbye from a lost connection.
        ConnectionClosed(packet, id);
        return;
    case 21:
        NetError("We preset an RSA public key which does not match what the system we connected to is using.");
        FailedToConnect(id);
        return;
    case RakNet::ID_CONNECTION_BANNED:
        NetError("We are banned from the system we attempted to connect to.");
        FailedToConnect(id);
        return;
    case RakNet::ID_INVALID_PASSWORD:
        if (packet.systemAddress == m_Nat.m_ProxyAddress)
            NetError("The proxy server is using a password and has refused our connection because we did not set it "
                     "correctly.");
        else
            NetError("The remote system is using a password and has refused our connection because we did not set "
                     "the correct password.");
        FailedToConnect(id);
        return;
    case 26:
        NetError("A packet has been tampered with in transit.");
        return;
    case RakNet::ID_PONG:
        NetInfo("Received pong from %s", sender.c_str());
        // After the log line a pong goes on to m_Nat, which is waiting for one when it has pinged
        // internal addresses.
        [[fallthrough]];
    case RakNet::ID_NAT_TARGET_NOT_CONNECTED:
    case RakNet::ID_NAT_TARGET_CONNECTION_LOST:
    case RakNet::ID_NAT_PUNCHTHROUGH_FAILED:
    case RakNet::ID_NAT_PUNCHTHROUGH_SUCCEEDED:
    case RakNet::ID_NAT_CONNECT_AT:
    {
        m_Nat.SetDebugLevel(m_DebugLevel);
        // The handler takes a non-const packet and may have it translated in place, hence the copy
        // of the const one.
        RakNet::Packet copy = packet;
        m_Nat.HandleNatPacket(*m_Peer, copy);
        return;
    }
    case kIDProxyForwarded:
    case kIDProxyServerHello:
    {
        m_Nat.SetDebugLevel(m_DebugLevel);
        RakNet::Packet copy = packet;
        if (!m_Nat.HandleProxyPacket(*m_Peer, copy, IsServer()))
            NetError("Unhandled message %d from %s", int(id), sender.c_str());
        return;
    }
    case kIDViewStateUpdate:
    case kIDViewStateFull:
        // ReceiveViewState reads from m_Scratch, so the bytes of the previous update must be
        // dropped before these are written. The relayed path in MakeNatCalls fills the same buffer
        // in the same way.
        m_Scratch.Reset();
        m_Scratch.WriteBytes(packet.data, packet.length);
        ReceiveViewState(packet.systemAddress);
        return;
    // The role is checked inside the handlers: ClientSetup ignores the message on a server, and
    // NewPlayer ignores a request anywhere else.
    case kIDPlayerSetup:
        ClientSetup(packet);
        return;
    case kIDBufferedRPCRemove:
        ApplyBufferedRPCRemove(packet);
        return;
    case kIDPlayerSetupRequest:
        NewPlayer(packet);
        return;
    default:
        NetError("Unhandled message %d from %s", int(id), sender.c_str());
        return;
    }
}

// The code is the identifier of the packet that ended the attempt, so the game learns the reason.
void NetworkManager::FailedToConnect(int code)
{
    Broadcast(kOnFailedToConnect, code, true);
}

// The same identifier comes from the facilitator, the proxy and the game server, so the sender's
// address decides. What matches neither service branch is treated as the way to the game server,
// and a set-up request goes out.
void NetworkManager::ConnectionAccepted(const RakNet::Packet& packet)
{
    const core::string sender = AddressText(packet.systemAddress);
    m_Nat.SetDebugLevel(m_DebugLevel);
    if (packet.systemAddress == m_Nat.m_Facilitator)
    {
        if (IsServer())
        {
            NetInfo("Connected to facilitator at %s\n", sender.c_str());
            return;
        }
        // With NAT in use this is only the first stage. The connection to the server itself is
        // requested after the punchthrough has succeeded.
        if (m_Nat.m_UseNat)
        {
            m_Nat.OnFacilitatorAccepted(*m_Peer, false);
            return;
        }
    }
    if (IsServer() && packet.systemAddress == m_Nat.m_ProxyAddress)
    {
        m_Nat.OnProxyAccepted(*m_Peer, packet.systemAddress, packet.guid);
        return;
    }
    bool sent;
    // The sender is the proxy in this case, so m_ServerAddress must keep the real server that
    // ConnectToServer stored. The hello tells the proxy where to relay.
    if (m_Nat.m_UseProxy)
    {
        const core::string server = AddressText(m_ServerAddress);
        NetInfo("Sending init req. to %s, relayed through proxy", server.c_str());
        sent = m_Nat.SendProxyClientHello(*m_Peer, m_ServerAddress, m_ServerPassword);
    }
    else
    {
        RakNet::BitStream request;
        WritePlayerSetupRequest(request);
        // Taken from the packet rather than from what the caller typed, because ClientSetup
        // compares the sender of the answer with it.
        m_ServerAddress = packet.systemAddress;
        sent = m_Peer->Send(request, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, m_ServerAddress, false);
    }
    if (!sent)
        NetError("Failed to send client init to server.");
    NetInfo("Connected to %s\n", sender.c_str());
}

// Service connections are sorted out first. Whatever falls through is taken for a player when
// running as server, and for the server itself otherwise, so a new kind of service needs its check
// above those.
void NetworkManager::ConnectionClosed(const RakNet::Packet& packet, uint8_t id)
{
    const RakNet::SystemAddress& from = packet.systemAddress;
    if (IsFromMasterServer(from) || (from == m_Nat.m_PreviousFacilitator && IsServer()) || from == m_ConnTesterAddress)
        return;
    // The server restores this connection on its own. Players are not affected, so nothing is
    // broadcast.
    if (from == m_Nat.m_Facilitator && IsServer())
    {
        char host[64];
        from.ToString(host, sizeof host, false);
        if (m_Peer->Connect(host, from.port, "", 0))
            NetInfo("Connection lost to NAT facilitator, reconnecting.\n");
        else
            NetError("Failed to reconnect to NAT facilitator at %s\n", AddressText(from).c_str());
        return;
    }
    if (from == m_Nat.m_ProxyAddress)
    {
        NetFull("Lost connection to proxy server at %s", AddressText(from).c_str());
        if (IsClient())
            Broadcast(kOnDisconnectedFromServer, id, true);
        return;
    }
    if (IsServer())
    {
        NetInfo("A client has disconnected from this server. Player ID %d, IP %s", GetIndexFromSystemAddress(from),
                AddressText(from).c_str());
        // The false selects a direct player. Relayed ones are removed when the proxy reports them,
        // through removeRelayedPlayer.
        RemovePlayer(from, false);
        return;
    }
    NetInfo("The server has disconnected from the client. Most likely the server has shut down.");
    // The broadcast precedes the reset, so its handlers still find the old role and player table.
    Broadcast(kOnDisconnectedFromServer, id, true);
    m_PeerType = kDisconnected;
    m_Players.clear();
}

// Hands out the lowest free slot, so the list grows only when no slot is free. With {true, false,
// true} it returns 1 and sets reused; with {true, true} it appends, returns 2 and leaves reused
// false.
int32_t NetworkManager::TakeInitIndex(bool& reused)
{
    for (size_t i = 0; i < m_InitIndices.size(); ++i)
        if (!m_InitIndices[i])
        {
            m_InitIndices[i] = true;
            reused = true;
            return int32_t(i);
        }
    reused = false;
    m_InitIndices.push_back(true);
    return int32_t(m_InitIndices.size() - 1);
}

// A reused slot may still be marked as having received a view's initial state from the time of its
// former player. Clearing the mark lets the newcomer get that state too; a freshly appended slot
// has no former player.
void NetworkManager::SetPlayerScopeOnViews(int32_t initIndex, bool reused)
{
    for (NetworkView* view : m_AllViews)
    {
        if (reused)
            view->SetInitialStateSent(initIndex, false);
        view->SetScope(initIndex, true);
    }
}

// A damaged request is logged and dropped before any of its fields is used, and the connection
// stays open. The parsed value is the client's protocol version.
void NetworkManager::NewPlayer(const RakNet::Packet& packet)
{
    if (!IsServer())
        return;
    ParsedNetworkMessage message;
    if (!ParseNetworkMessage(packet.data, packet.length, message))
    {
        NetError("Received a damaged player set-up request from %s", AddressText(packet.systemAddress).c_str());
        return;
    }
    RegisterPlayer(packet.systemAddress, packet.guid, message.value, false);
}

// Shared by direct and relayed players. The slot and view scope come first, then the table entry,
// the batches, the set-up message, the buffered RPCs and last the broadcast. The set-up goes ahead
// of the RPCs because it tells the client its index and its view ID batches.
void NetworkManager::RegisterPlayer(const RakNet::SystemAddress& address, uint64_t guid, uint32_t version,
                                    bool relayed)
{
    // A set-up request from a player already set up is not a new player.
    if (GetPlayer(address) != nullptr)
        return;
    // The player index comes from a running counter and is not handed back when the player leaves.
    // The init index below is a slot that RemovePlayer frees for the next one.
    const int32_t index = ++m_PlayerCounter;
    NetFull("Network protocol version %d connected", int(version));
    bool reused = false;
    const int32_t initIndex = TakeInitIndex(reused);
    SetPlayerScopeOnViews(initIndex, reused);

    ConnectedPlayer player;
    player.playerIndex = index;
    player.initIndex = initIndex;
    player.address = address;
    player.relayed = relayed;
    char guidText[32];
    // The GUID is kept as decimal text, the form ConnectWithNat reads. A relayed player is
    // registered with GUID 0 and so gets the text "0".
    std::snprintf(guidText, sizeof guidText, "%" PRIu64, guid);
    player.guid = core::string(guidText, kMemNetwork);
    if (relayed)
        NetInfo("Registering new proxied client %s", AddressText(address).c_str());
    // The entry must exist before the sends below, which address m_Players.back().
    m_Players.push_back(player);

    const uint32_t batchSize = m_Pool.GetBatchSize();
    const uint32_t count = batchSize != 0 ? (m_MinimumAllocatableViewIDs - 1) / batchSize + 1 : 1;
    dynamic_array<int32_t> batches(kMemTempAlloc);
    // The number of batches is rounded up as for the server's own: a minimum of 100 at size 50
    // gives 2. The client receives batch numbers, not single IDs, and works out the ranges with
    // the batch size sent beside them.
    for (uint32_t i = 0; i < count; ++i)
        batches.push_back(int32_t(m_Pool.AllocateBatchForPlayer(index)));
    NetFull("Allocated %d batches of size %d for player %d", int(count), int(batchSize), index);
    RakNet::BitStream setup;
    WritePlayerSetup(setup, m_PlayerIndex, index, int32_t(batchSize), batches.data(), count);
    if (!SendToPlayer(setup, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, m_Players.back()))
        NetError("Failed to send initialization message to new client");
    else
        NetInfo("Sent initalization to player %d", index);
    SendBufferedRPCs(m_Players.back());
    Broadcast(kOnPlayerConnected, index, true);
}

// The result tells whether the peer took the message for sending, not whether it was delivered.
bool NetworkManager::SendToPlayer(const RakNet::BitStream& message, RakNet::PacketPriority priority,
                                  RakNet::PacketReliability reliability, const ConnectedPlayer& player)
{
    if (!player.relayed)
        return m_Peer->Send(message, priority, reliability, 0, player.address, false);
    // The proxy hands the inner message on to the player behind it.
    RakNet::BitStream wrapped;
    // The player's address goes inside the wrapper, while the send itself targets the proxy.
    // Priority and reliability thus apply to the leg up to the proxy.
    WriteProxyForward(wrapped, player.address.binaryAddress, player.address.port, message.GetData(),
                      message.GetNumberOfBytesUsed());
    return m_Peer->Send(wrapped, priority, reliability, 0, m_Nat.m_ProxyAddress, false);
}

// The peer has no connection to a relayed player, so its call is written into a stream and sent
// wrapped. Both ways use reliable ordered sending on channel 0, the same as the set-up message,
// which keeps an RPC behind a set-up sent earlier.
bool NetworkManager::SendPlayerRPC(const char* name, const RakNet::BitStream& arguments, const ConnectedPlayer& player,
                                   bool timestamp)
{
    if (!player.relayed)
        return m_Peer->RPC(name, &arguments, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, player.address, false,
                           timestamp);
    RakNet::BitStream call;
    m_Peer->WriteRPC(call, name, &arguments, timestamp);
    return SendToPlayer(call, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, player);
}

// Either of two addresses counts: the one held by the manager and the one held by the interface.
// The first works without an interface.
bool NetworkManager::IsFromMasterServer(const RakNet::SystemAddress& address) const
{
    if (address == m_MasterServerAddress)
        return true;
    const MasterServerInterface* master = GetMasterServerInterface();
    return master != nullptr && address == master->GetMasterServerAddress();
}

void NetworkManager::ClientSetup(const RakNet::Packet& packet)
{
    ParsedNetworkMessage message;
    // The parser checks the batch count against the bits there are: a peer cannot make us reserve more.
    if (!ParseNetworkMessage(packet.data, packet.length, message))
    {
        NetError("Received a damaged player set-up from %s", AddressText(packet.systemAddress).c_str());
        return;
    }
    // Through the proxy the set-up comes from the proxy on the server's behalf.
    if (IsServer() || packet.systemAddress != (m_Nat.m_UseProxy ? m_Nat.m_ProxyAddress : m_ServerAddress))
        return;
    // The message is written from the server's side: playerIndex is the server's own and
    // otherPlayerIndex is the one given to this client.
    m_PlayerIndex = message.otherPlayerIndex;
    // The pool has to know the batch size before the batch numbers can stand for ranges of IDs.
    m_Pool.Initialize(uint32_t(message.batchSize), m_MinimumAllocatableViewIDs, message.playerIndex, m_PlayerIndex);
    for (int32_t batch : message.batches)
        m_Pool.AddBatch(uint32_t(batch));
    // The client lists the server as a player, under the address its packets come from, which is
    // the proxy's when one is used.
    ConnectedPlayer server;
    server.playerIndex = message.playerIndex;
    server.address = packet.systemAddress;
    m_Players.push_back(server);
    m_PeerType = kClient;
    m_SendGroupMask = ~0u;
    // The real server's address was needed for the hello only. From now on traffic for the server
    // goes to the proxy.
    if (m_Nat.m_UseProxy)
        m_ServerAddress = m_Nat.m_ProxyAddress;
    Broadcast(kOnConnectedToServer, 0, false);
    NetInfo("Set player ID to %d\n", m_PlayerIndex);
}

void NetworkManager::RemovePlayer(const RakNet::SystemAddress& address, bool relayed)
{
    for (size_t i = 0; i < m_Players.size(); ++i)
    {
        // A direct connection's end removes only the player on it, the proxy's notice only one behind it.
        if (m_Players[i].address != address || m_Players[i].relayed != relayed)
            continue;
        // The entry is flagged but stays in the table during the broadcast, so handlers can still
        // look the player up and see that it is leaving.
        m_Players[i].disconnected = true;
        // Both indices are copied out because entry i may be another player, or gone, after the
        // broadcast. The second loop therefore searches by player index.
        const int32_t index = m_Players[i].playerIndex;
        const int32_t initIndex = m_Players[i].initIndex;
        Broadcast(kOnPlayerDisconnected, index, true);
        // The broadcast may have changed the table.
        for (size_t j = 0; j < m_Players.size(); ++j)
            if (m_Players[j].playerIndex == index)
            {
                m_Players.erase(m_Players.begin() + j);
                break;
            }
        // The slot is freed last, so a newcomer registered from a broadcast handler cannot share
        // it with the player still leaving. The range check covers entries without a valid slot.
        if (initIndex >= 0 && size_t(initIndex) < m_InitIndices.size())
            m_InitIndices[size_t(initIndex)] = false;
        return;
    }
    NetError("A client which was not in the connected player list disconnected. ???");
}

// Lambdas without captures convert to plain function pointers, so the manager travels in user. It
// must outlive the returned table, which also points at its m_ServerAddress.
NetworkNatCalls NetworkManager::MakeNatCalls(NetworkManager& manager)
{
    NetworkNatCalls calls;
    calls.user = &manager;
    calls.serverAddress = &manager.m_ServerAddress;
    calls.connectToServer = [](void* user, const RakNet::SystemAddress& server) {
        NetworkManager& self = *static_cast<NetworkManager*>(user);
        char host[64];
        server.ToString(host, sizeof host, false);
        return self.ConnectToServer(host, server.port, self.m_ServerPassword.c_str()) == 0;
    };
    calls.broadcast = [](void* user, const MessageDef& message, int value) {
        static_cast<NetworkManager*>(user)->Broadcast(message, value, true);
    };
    calls.receiveRelayedRPC = [](void* user, const RakNet::SystemAddress& client, const uint8_t* call,
                                 size_t size) -> const char* {
        NetworkManager& self = *static_cast<NetworkManager*>(user);
        // A relayed sender is known by its address alone. It must already be registered as
        // relayed, so a call that names a direct player's address is refused.
        const ConnectedPlayer* player = self.GetPlayer(client);
        if (player == nullptr || !player->relayed)
            return "the sender is no relayed player";
        return self.m_Peer->RunRPCFrom(call, size, client, 0);
    };
    calls.receiveRelayedState = [](void* user, const RakNet::SystemAddress& client, const uint8_t* state,
                                   size_t size) {
        NetworkManager& self = *static_cast<NetworkManager*>(user);
        const ConnectedPlayer* player = self.GetPlayer(client);
        if (player == nullptr || !player->relayed)
            return;
        self.m_Scratch.Reset();
        self.m_Scratch.WriteBytes(state, size);
        self.ReceiveViewState(client);
    };
    calls.registerRelayedPlayer = [](void* user, const RakNet::SystemAddress& client) {
        NetworkManager& self = *static_cast<NetworkManager*>(user);
        // The relayed path brings no GUID, so 0 is passed, together with version 1.
        if (self.IsServer())
            self.RegisterPlayer(client, 0, 1, true);
    };
    calls.removeRelayedPlayer = [](void* user, const RakNet::SystemAddress& client) -> int32_t {
        NetworkManager& self = *static_cast<NetworkManager*>(user);
        const ConnectedPlayer* player = self.GetPlayer(client);
        // The index is read first, because RemovePlayer erases the entry and leaves the pointer
        // dangling.
        const int32_t index = player != nullptr && player->relayed ? player->playerIndex : -1;
        self.RemovePlayer(client, true);
        return index;
    };
    return calls;
}

// Takes one of two routes. With internal addresses it pings them all and connects to the first
// that answers; without any it asks the facilitator for a punchthrough to the GUID. A 0 means that
// an attempt is under way.
int NetworkManager::ConnectWithNat(const char* serverGuid, const dynamic_array<core::string>& internalAddresses,
                                   uint16_t port, const char* password)
{
    if (m_PeerType != kDisconnected || !StartPeer(1, 0, nullptr))
    {
        NetError("Failed to initialize network interface. Is the listen port already in use?");
        return -1;
    }
    // Stored now because the connection to the server is made later, from a callback that reads
    // the password here.
    m_ServerPassword = core::string(password != nullptr ? password : "", kMemNetwork);
    m_Nat.SetDebugLevel(m_DebugLevel);
    if (!internalAddresses.empty())
    {
        m_Nat.ConnectInternally(*m_Peer, internalAddresses, port);
        return 0;
    }
    m_Nat.m_UseNat = true;
    m_Nat.m_NatTargetGuid = serverGuid != nullptr ? std::strtoull(serverGuid, nullptr, 10) : RakNet::UNASSIGNED_GUID;
    char facilitator[64];
    m_Nat.m_Facilitator.ToString(facilitator, sizeof facilitator, false);
    // An unassigned facilitator is caught before Connect is tried.
    if (m_Nat.m_Facilitator.binaryAddress == RakNet::UNASSIGNED_SYSTEM_ADDRESS.binaryAddress ||
        !m_Peer->Connect(facilitator, m_Nat.m_Facilitator.port, "", 0))
    {
        NetError("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing "
                 "connections.");
        return -1;
    }
    return 0;
}

// A null or non-numeric address and a port of 0 keep the earlier values, while the password is
// replaced on each call, null counting as empty. An address still unassigned is looked up later by
// ResolveProxy.
void NetworkManager::UseProxy(bool use, const char* address, uint16_t port, const char* password)
{
    m_Nat.m_UseProxy = use;
    in_addr parsed;
    if (address != nullptr && inet_pton(AF_INET, address, &parsed) == 1)
        m_Nat.m_ProxyAddress.binaryAddress = parsed.s_addr;
    if (port != 0)
        m_Nat.m_ProxyAddress.port = port;
    m_Nat.m_ProxyPassword = core::string(password != nullptr ? password : "", kMemNetwork);
}

// Clearing the pointer makes a repeated call harmless and stops NetworkUpdate from polling the
// tester.
void NetworkManager::DeleteConnectionTester()
{
    if (m_ConnTester != nullptr)
        PLIMO_DELETE(m_ConnTester, kMemNetwork);
    m_ConnTester = nullptr;
}

// Made to be polled: it returns the status so far, not a final result. Another address, another
// test or a status already decided starts a new run.
int NetworkManager::TestConnection(const char* address, uint16_t port, int test)
{
    in_addr parsed;
    if (address == nullptr || inet_pton(AF_INET, address, &parsed) != 1)
    {
        NetError("Cannot resolve connection tester address %s", address != nullptr ? address : "");
        m_ConnTesterStatus = kConnectionTestError;
        return m_ConnTesterStatus;
    }
    const RakNet::SystemAddress tester{parsed.s_addr, port != 0 ? port : kDefaultConnectionTesterPort};
    // Asked again while the same test runs: its status so far.
    if (m_ConnTester != nullptr && m_ConnTester->GetAddress() == tester && m_ConnTester->GetTest() == test &&
        m_ConnTesterStatus == kConnectionTestUndetermined)
        return m_ConnTesterStatus;
    DeleteConnectionTester();
    // Set before the test begins, because DispatchPacket recognises the tester's connection back
    // by this address.
    m_ConnTesterAddress = tester;
    m_ConnTesterStatus = kConnectionTestUndetermined;
    m_ConnTester = PLIMO_NEW(ConnectionTester, kMemNetwork)(tester, test, GetLocalPort());
    if (!m_ConnTester->Begin())
        m_ConnTesterStatus = m_ConnTester->GetStatus();
    return m_ConnTesterStatus;
}

// The caller gets the same object that the queue holds, and NetworkUpdate moves it forward through
// m_PingQueue.
PingRequest* NetworkManager::QueuePing(const char* address)
{
    PingRequest* request = PingRequest::Create(address);
    m_PingQueue.Add(request);
    return request;
}
