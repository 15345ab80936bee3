/*
 * Runs two small RakNet services for tests, a relaying proxy and a connection tester, on a shared
 * polling loop. Start sets the deadline and binds the peer; Poll then drains the arrived packets,
 * keeps the connection counts and hands the non-empty packets to the subclass's Handle. The proxy
 * keeps a list of registered servers and a list of clients paired with their server, and wraps or
 * unwraps messages between the two sides. The tester remembers one connect-back at a time, so its
 * answer may go out in a later Handle call than the one that took the request.
 */
#include "Runtime/Networking/Testing/LegacyTestServices.h"

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/NatTypeDetectionClient.h"

#include <thread>

namespace
{
const uint8_t kProxyClientHello = 132;
const uint8_t kProxyClientState = 133;
const uint8_t kProxyForward = 134;
const uint8_t kProxyForwarded = 135;
const uint8_t kProxyServerHello = 136;
const uint8_t kPlayerSetupRequest = 131;
const uint8_t kTesterRequest = 253;
const uint8_t kTesterAnswer = 254;
const uint32_t kConnectBackTimeoutMs = 2000;
const uint32_t kServiceTimeoutMs = 10000;

bool SendReliable(RakNet::RakPeer& peer, const RakNet::BitStream& stream, const RakNet::SystemAddress& to)
{
    return peer.Send(stream, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, to, false);
}
} // namespace

bool LegacyTestService::Start(uint16_t port)
{
    // The deadline runs from this call, not from construction, and on the steady clock, so setting
    // the wall clock does not move it.
    m_End = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_Limits.deadlineMs);
    if (!m_Peer.Startup(32, port, "127.0.0.1"))
        return false;
    m_Peer.SetMaximumIncomingConnections(32);
    m_Peer.SetReturnRPCPackets(true);
    return true;
}

bool LegacyTestService::Poll()
{
    while (RakNet::Packet* packet = m_Peer.Receive())
    {
        // Handle reads data[0] without a check of its own, so empty packets must stop here.
        if (packet->length > 0)
        {
            const uint8_t id = packet->data[0];
            if (id == RakNet::ID_NEW_INCOMING_CONNECTION)
                ++m_ConnectionsSeen;
            else if (id == RakNet::ID_DISCONNECTION_NOTIFICATION || id == RakNet::ID_CONNECTION_LOST)
                ++m_ConnectionsEnded;
            Handle(*packet);
        }
        m_Peer.DeallocatePacket(packet);
    }
    OnIdle();
    // The deadline is looked at after the queue is drained, so packets already waiting at the last
    // poll are still handled.
    if (std::chrono::steady_clock::now() >= m_End)
        return false;
    // With a limit of 2 this is true at 0 or 1 ended connections and false at 2; a limit of 0 or
    // less leaves only the deadline.
    return m_Limits.connections <= 0 || m_ConnectionsEnded < m_Limits.connections;
}

void LegacyTestService::Run()
{
    while (Poll())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// The result points into m_Clients, so it holds only until that vector is next changed.
const LegacyProxyServer::Client* LegacyProxyServer::FindClient(const RakNet::SystemAddress& client) const
{
    for (const Client& entry : m_Clients)
        if (entry.client == client)
            return &entry;
    return nullptr;
}

void LegacyProxyServer::Forward(const RakNet::SystemAddress& server, const RakNet::SystemAddress& client,
                                const uint8_t* data, size_t size)
{
    RakNet::BitStream stream;
    stream.Write(kProxyForwarded);
    stream.WriteSystemAddress(client.binaryAddress, client.port);
    stream.WriteBytes(data, size);
    SendReliable(m_Peer, stream, server);
}

void LegacyProxyServer::Handle(RakNet::Packet& packet)
{
    const uint8_t id = packet.data[0];
    RakNet::BitStream input(packet.data, packet.length);
    input.IgnoreBits(8);
    if (id == kProxyServerHello)
    {
        uint32_t version = 0;
        if (!input.Read(version))
            return;
        m_Servers.push_back(packet.systemAddress);
        RakNet::BitStream answer;
        answer.Write(kProxyServerHello);
        answer.Write(uint32_t(1));
        answer.Write(uint16_t(m_RefuseRelayPort ? 0 : GetPort()));
        SendReliable(m_Peer, answer, packet.systemAddress);
        return;
    }
    if (id == kProxyClientHello)
    {
        uint32_t version = 0;
        RakNet::SystemAddress server;
        if (!input.Read(version) || !input.ReadSystemAddress(server.binaryAddress, server.port))
            return;
        bool known = false;
        for (const RakNet::SystemAddress& entry : m_Servers)
            known = known || entry == server;
        // A client naming a server that has not registered is disconnected and gets no entry here.
        if (!known)
        {
            m_Peer.CloseConnection(packet.systemAddress, true);
            return;
        }
        m_Clients.push_back(Client{packet.systemAddress, server});
        const uint8_t setup[] = {kPlayerSetupRequest, 0, 0, 0, 1, 0, 0, 0, 1};
        Forward(server, packet.systemAddress, setup, sizeof(setup));
        return;
    }
    if (id == kProxyForward)
    {
        RakNet::SystemAddress client;
        if (!input.ReadSystemAddress(client.binaryAddress, client.port))
            return;
        // The read offset counts bits; divided by 8 it gives the first byte after the id and the
        // client address, and the rest goes on unchanged.
        const size_t at = input.GetReadOffset() / 8;
        if (at < packet.length)
            m_Peer.Send(packet.data + at, packet.length - at, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0,
                        client, false);
        return;
    }
    // The proxy's own ids are dealt with above; what gets here is relayed only if its sender has a
    // client entry.
    const Client* client = FindClient(packet.systemAddress);
    if (client == nullptr)
        return;
    if (id == RakNet::ID_DISCONNECTION_NOTIFICATION || id == RakNet::ID_CONNECTION_LOST)
    {
        const uint8_t gone = RakNet::ID_DISCONNECTION_NOTIFICATION;
        // The entry is still needed for both addresses, so the server is told before the erase
        // below. A lost connection is reported with the same id as a proper goodbye.
        Forward(client->server, client->client, &gone, 1);
        for (size_t i = 0; i < m_Clients.size(); ++i)
            if (&m_Clients[i] == client)
            {
                m_Clients.erase(m_Clients.begin() + long(i));
                break;
            }
        return;
    }
    if (id == RakNet::ID_NEW_INCOMING_CONNECTION)
        return;
    // {133, 7, 9} reaches the server as 7, 9 behind the client address, {7, 9} does just the same,
    // and a lone 133 leaves nothing to send.
    const size_t skip = id == kProxyClientState ? 1 : 0;
    if (packet.length > skip)
        Forward(client->server, client->client, packet.data + skip, packet.length - skip);
}

void LegacyConnectionTesterServer::Handle(RakNet::Packet& packet)
{
    const uint8_t id = packet.data[0];
    if (id == RakNet::ID_NAT_TYPE_DETECTION_REQUEST)
    {
        const uint8_t answer[] = {RakNet::ID_NAT_TYPE_DETECTION_RESULT, m_NatType};
        m_Peer.Send(answer, m_CutNatAnswer ? 1 : sizeof(answer), RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, packet.systemAddress,
                    false);
        return;
    }
    // The connect-back's outcome: reached, or the asker hears it was not.
    if (m_Trying && packet.systemAddress == m_Target)
    {
        if (id == RakNet::ID_CONNECTION_REQUEST_ACCEPTED)
        {
            // Success only clears the flag, which lets the next request in; the asker is sent no
            // answer from here.
            m_Trying = false;
            return;
        }
        if (id == RakNet::ID_CONNECTION_ATTEMPT_FAILED || id == RakNet::ID_INVALID_PASSWORD ||
            id == RakNet::ID_NO_FREE_INCOMING_CONNECTIONS || id == RakNet::ID_CONNECTION_BANNED)
        {
            m_Trying = false;
            const uint8_t answer = kTesterAnswer;
            m_Peer.Send(&answer, 1, RakNet::HIGH_PRIORITY, RakNet::RELIABLE, 0, m_Asker, false);
            return;
        }
    }
    // There is room for one asker and one target, so a request that comes while an attempt is
    // running is dropped without an answer.
    if (id != kTesterRequest || m_Trying)
        return;
    RakNet::BitStream input(packet.data, packet.length);
    input.IgnoreBits(8);
    uint32_t port = 0;
    // The port travels as 32 bits and is narrowed to 16 below; without the upper bound 65537 would
    // turn into port 1.
    if (!input.Read(port) || port == 0 || port > 65535)
        return;
    m_Asker = packet.systemAddress;
    m_Target = RakNet::SystemAddress{packet.systemAddress.binaryAddress, uint16_t(port)};
    char host[32];
    packet.systemAddress.ToString(host, sizeof(host), false);
    // From the tester's own address, as the asker knows it; a closed port is given up on soon, and later
    // connections keep the peer's usual time-out.
    m_Peer.SetTimeoutTime(kConnectBackTimeoutMs);
    m_Trying = m_Peer.Connect(host, uint16_t(port), "", 0);
    m_Peer.SetTimeoutTime(kServiceTimeoutMs);
    // True from Connect means only that the attempt began, and its outcome comes later as a
    // packet; a failure on the spot is answered at once.
    if (!m_Trying)
    {
        const uint8_t answer = kTesterAnswer;
        m_Peer.Send(&answer, 1, RakNet::HIGH_PRIORITY, RakNet::RELIABLE, 0, m_Asker, false);
    }
}
