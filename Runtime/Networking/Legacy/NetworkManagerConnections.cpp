#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/RakPeer.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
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

uint8_t PacketIdentifier(const RakNet::Packet& packet)
{
    if (packet.length == 0)
        return 0;
    if (packet.data[0] == RakNet::ID_TIMESTAMP && packet.length >= 10)
        return packet.data[9];
    return packet.data[0];
}
} // namespace

bool NetworkManager::StartPeer(int connections, uint16_t port, const char* bindAddress)
{
    if (m_Peer->IsActive())
        return false;
    m_Peer->SetTimeoutTime(m_TimeoutMilliseconds);
    if (!m_Peer->Startup(uint16_t(connections < 0 ? 0 : connections), port, bindAddress))
        return false;
    m_BoundAddress = BoundAddressFor(bindAddress);
    return true;
}

int NetworkManager::InitializeServer(int connections, uint16_t port, const char* bindAddress)
{
    if (m_PeerType != kDisconnected || !StartPeer(connections, port, bindAddress))
    {
        NetError("Failed to initialize network interface. Is the listen port already in use?");
        return -1;
    }
    m_MaxConnections = connections;
    m_Peer->SetMaximumIncomingConnections(uint16_t(connections < 0 ? 0 : connections));
    m_PeerType = kServer;
    m_PlayerIndex = 0;
    m_SendGroupMask = ~0u;
    m_Pool.Initialize(m_Pool.GetBatchSize(), m_MinimumAllocatableViewIDs, 0, 0);
    // The server's own views come from batches it hands itself.
    const uint32_t batches = m_Pool.GetBatchSize() != 0 ? (m_MinimumAllocatableViewIDs - 1) / m_Pool.GetBatchSize() + 1 : 1;
    for (uint32_t i = 0; i < batches; ++i)
    {
        const uint32_t batch = m_Pool.AllocateBatchForPlayer(0);
        m_Pool.AddFreeRange(batch * m_Pool.GetBatchSize(), m_Pool.GetBatchSize());
    }
    for (NetworkView* view : m_AllViews)
        view->SetOwnerAddress(GetOwnAddress());
    NetInfo("Running as server. Player ID is 0.");
    Broadcast(kOnServerInitialized, 0, true);
    return 0;
}

int NetworkManager::Connect(const char* address, uint16_t port, const char* password, const char* bindAddress)
{
    if (m_PeerType != kDisconnected || !StartPeer(1, 0, bindAddress))
    {
        NetError("Failed to initialize network interface. Is the listen port already in use?");
        return -1;
    }
    return ConnectToServer(address, port, password);
}

int NetworkManager::ConnectToServer(const char* address, uint16_t port, const char* password)
{
    const size_t passwordLength = password != nullptr ? std::strlen(password) : 0;
    // A proxied connect goes through the proxy code's own hand-off.
    if (!m_Peer->Connect(address, port, password != nullptr ? password : "", passwordLength))
    {
        NetError("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing "
                 "connections.");
        return -3;
    }
    if (passwordLength != 0)
        m_ServerPassword = core::string(password, kMemNetwork);
    NetInfo("Running as client. No player ID set yet.");
    return 0;
}

void NetworkManager::NetworkUpdate()
{
    if (m_NatConnectPending && Now() - m_NatConnectTime > 5.0)
    {
        m_NatConnectPending = false;
        NetError("Unable to connect internally to NAT target(s), no response.");
        Broadcast(kOnFailedToConnect, -5, true);
    }
    if (m_MessageQueueRunning && m_Peer->IsActive())
    {
        while (RakNet::Packet* packet = m_Peer->Receive())
        {
            DispatchPacket(*packet);
            m_Peer->DeallocatePacket(packet);
            if (!m_MessageQueueRunning || !m_Peer->IsActive())
                break;
        }
    }
    if (!m_Peer->IsActive())
        return;
    SendStates();
    std::this_thread::yield();
}

void NetworkManager::DispatchPacket(const RakNet::Packet& packet)
{
    const uint8_t id = PacketIdentifier(packet);
    const core::string sender = AddressText(packet.systemAddress);
    switch (id)
    {
    case 1:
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
        if (packet.systemAddress == m_ConnTesterAddress)
            return;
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
        if (packet.systemAddress == m_ProxyAddress)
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
    case 28:
        NetInfo("Received pong from %s", sender.c_str());
        if (m_NatConnectPending)
        {
            m_NatConnectPending = false;
            char address[64];
            packet.systemAddress.ToString(address, sizeof address, false);
            ConnectToServer(address, packet.systemAddress.port, m_ServerPassword.c_str());
        }
        return;
    case kIDViewStateUpdate:
    case kIDViewStateFull:
        m_Scratch.Reset();
        m_Scratch.WriteBytes(packet.data, packet.length);
        ReceiveViewState(packet.systemAddress);
        return;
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

void NetworkManager::FailedToConnect(int code)
{
    Broadcast(kOnFailedToConnect, code, true);
}

void NetworkManager::ConnectionAccepted(const RakNet::Packet& packet)
{
    const core::string sender = AddressText(packet.systemAddress);
    if (packet.systemAddress == m_FacilitatorAddress && IsServer())
    {
        NetInfo("Connected to facilitator at %s\n", sender.c_str());
        return;
    }
    RakNet::BitStream request;
    WritePlayerSetupRequest(request);
    m_ServerAddress = packet.systemAddress;
    if (!m_Peer->Send(request, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, m_ServerAddress, false))
        NetError("Failed to send client init to server.");
    NetInfo("Connected to %s\n", sender.c_str());
}

void NetworkManager::ConnectionClosed(const RakNet::Packet& packet, uint8_t id)
{
    const RakNet::SystemAddress& from = packet.systemAddress;
    if ((from == m_MasterServerAddress || (from == m_FacilitatorAddress && IsServer())) || from == m_ConnTesterAddress)
        return;
    if (from == m_ProxyAddress)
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
        RemovePlayer(from);
        return;
    }
    NetInfo("The server has disconnected from the client. Most likely the server has shut down.");
    Broadcast(kOnDisconnectedFromServer, id, true);
    m_PeerType = kDisconnected;
    m_Players.clear();
}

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

void NetworkManager::SetPlayerScopeOnViews(int32_t initIndex, bool reused)
{
    for (NetworkView* view : m_AllViews)
    {
        if (reused)
            view->SetInitialStateSent(initIndex, false);
        view->SetScope(initIndex, true);
    }
}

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
    // A set-up request from a player already set up is not a new player.
    if (GetPlayer(packet.systemAddress) != nullptr)
        return;
    const int32_t index = ++m_PlayerCounter;
    NetFull("Network protocol version %d connected", int(message.value));
    bool reused = false;
    const int32_t initIndex = TakeInitIndex(reused);
    SetPlayerScopeOnViews(initIndex, reused);

    ConnectedPlayer player;
    player.playerIndex = index;
    player.initIndex = initIndex;
    player.address = packet.systemAddress;
    char guid[32];
    std::snprintf(guid, sizeof guid, "%" PRIu64, packet.guid);
    player.guid = core::string(guid, kMemNetwork);
    m_Players.push_back(player);

    const uint32_t batchSize = m_Pool.GetBatchSize();
    const uint32_t count = batchSize != 0 ? (m_MinimumAllocatableViewIDs - 1) / batchSize + 1 : 1;
    dynamic_array<int32_t> batches(kMemTempAlloc);
    for (uint32_t i = 0; i < count; ++i)
        batches.push_back(int32_t(m_Pool.AllocateBatchForPlayer(index)));
    NetFull("Allocated %d batches of size %d for player %d", int(count), int(batchSize), index);
    RakNet::BitStream setup;
    WritePlayerSetup(setup, m_PlayerIndex, index, int32_t(batchSize), batches.data(), count);
    if (!m_Peer->Send(setup, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, packet.systemAddress, false))
        NetError("Failed to send initialization message to new client");
    else
        NetInfo("Sent initalization to player %d", index);
    SendBufferedRPCs(m_Players.back());
    Broadcast(kOnPlayerConnected, index, true);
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
    if (IsServer() || packet.systemAddress != m_ServerAddress)
        return;
    m_PlayerIndex = message.otherPlayerIndex;
    m_Pool.Initialize(uint32_t(message.batchSize), m_MinimumAllocatableViewIDs, message.playerIndex, m_PlayerIndex);
    for (int32_t batch : message.batches)
        m_Pool.AddBatch(uint32_t(batch));
    ConnectedPlayer server;
    server.playerIndex = message.playerIndex;
    server.address = packet.systemAddress;
    m_Players.push_back(server);
    m_PeerType = kClient;
    m_SendGroupMask = ~0u;
    if (m_UseProxy)
        m_ServerAddress = m_ProxyAddress;
    Broadcast(kOnConnectedToServer, 0, false);
    NetInfo("Set player ID to %d\n", m_PlayerIndex);
}

void NetworkManager::RemovePlayer(const RakNet::SystemAddress& address)
{
    for (size_t i = 0; i < m_Players.size(); ++i)
    {
        if (m_Players[i].address != address)
            continue;
        m_Players[i].disconnected = true;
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
        if (initIndex >= 0 && size_t(initIndex) < m_InitIndices.size())
            m_InitIndices[size_t(initIndex)] = false;
        return;
    }
    NetError("A client which was not in the connected player list disconnected. ???");
}
