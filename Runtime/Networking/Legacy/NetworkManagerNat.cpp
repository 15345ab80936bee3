/*
 * Carries out the indirect ways to a server: punchthrough by way of a facilitator, pings to
 * internal addresses, and relaying through a proxy. Results leave through the function pointers in
 * m_Calls, so the manager's state is changed only by its own callbacks. m_PunchthroughPending and
 * m_NatConnectPending record that an answer is awaited; they are set when an attempt starts and
 * cleared when it ends, and answers nobody waits for are turned down. On a server, packets from
 * the proxy are unwrapped and passed on under the address of the client behind it.
 */
#include "Runtime/Networking/Legacy/NetworkManagerNat.h"

#include "Platform/RakNet/BitStream.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Networking/Legacy/NetworkMessages.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"

#include <arpa/inet.h>
#include <chrono>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <netdb.h>
#include <sys/socket.h>

namespace
{
char s_DefaultProxyHostName[256] = "";

double NatWallSeconds()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}
// Held as a pointer so that SetClockForTests can put another source of time in its place.
NetworkManagerNat::Clock s_NatClock = &NatWallSeconds;

// The array is taken by reference so that sizeof gives 32; a pointer parameter would give the size
// of a pointer.
void NatAddressText(const RakNet::SystemAddress& address, char (&text)[32])
{
    address.ToString(text, sizeof(text));
}

// The largest 64-bit value has 20 digits, so 24 bytes hold it with its terminator.
void NatGuidText(uint64_t guid, char (&text)[24])
{
    std::snprintf(text, sizeof(text), "%" PRIu64, guid);
}

// Negative, so as a value of kOnFailedToConnect it cannot be confused with the packet identifiers
// sent there, which are 0 to 255.
const int kFailedNatTimeout = -5;
const uint8_t kProxyVersion = 1;
} // namespace

// Names longer than 255 characters are cut to fit, and null clears the name.
void SetDefaultProxyHostName(const char* name)
{
    std::snprintf(s_DefaultProxyHostName, sizeof(s_DefaultProxyHostName), "%s", name != nullptr ? name : "");
}

const char* GetDefaultProxyHostName()
{
    return s_DefaultProxyHostName;
}

// Null brings the wall clock back.
void NetworkManagerNat::SetClockForTests(Clock clock)
{
    s_NatClock = clock != nullptr ? clock : &NatWallSeconds;
}

// Callbacks are optional throughout; one that is not set is skipped.
void NetworkManagerNat::Broadcast(const MessageDef& message, int value)
{
    if (m_Calls.broadcast != nullptr)
        m_Calls.broadcast(m_Calls.user, message, value);
}

void NetworkManagerNat::NatError(const char* format, ...) const
{
    // A negative debug level silences errors too, as the manager's own.
    if (m_Calls.debugLevel < 0)
        return;
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    // The finished text is passed as an argument, so percent signs that came in with it are not
    // expanded a second time.
    LogReport(kLogModeError, 0, "%s", text);
}

// An empty packet has no identifier to read and is reported as -1.
void NetworkManagerNat::Unhandled(const RakNet::Packet& packet)
{
    char sender[32];
    NatAddressText(packet.systemAddress, sender);
    NatError("Unhandled message %d from %s", packet.length > 0 ? int(packet.data[0]) : -1,
              sender);
}

void NetworkManagerNat::OnFacilitatorAccepted(RakNet::RakPeer& peer, bool isServer)
{
    char facilitator[32];
    NatAddressText(m_Facilitator, facilitator);
    if (Debug(1))
        LogReport(kLogModeLog, 0, "Connected to facilitator at %s\n", facilitator);
    // A server only needs to stay connected so that others can reach it through the facilitator.
    // The punchthrough is opened by the client.
    if (isServer || !m_UseNat)
        return;
    char target[24];
    NatGuidText(m_NatTargetGuid, target);
    if (Debug(1))
        LogReport(kLogModeLog, 0, "Doing NAT punch through to %s using %s\n", target, facilitator);
    // The punchthrough client sends through the attached peer, so this comes before OpenNAT. The
    // result of OpenNAT becomes the pending flag: when it fails, later answers are not expected
    // and are refused.
    m_Punchthrough.Attach(&peer);
    m_PunchthroughPending = m_Punchthrough.OpenNAT(m_NatTargetGuid, m_Facilitator);
}

// Expects a packet already rewritten by TranslatePacket, whose second byte is nonzero on the side
// that asked. The other side just logs, since the asking side makes the connection.
void NetworkManagerNat::PunchthroughSucceeded(const RakNet::Packet& packet)
{
    char sender[32];
    NatAddressText(packet.systemAddress, sender);
    if (packet.data[1] == 0)
    {
        if (Debug(1))
            LogReport(kLogModeLog, 0, "Successfully accepted NAT punchthrough connection from %s\n", sender);
        return;
    }
    if (Debug(1))
        LogReport(kLogModeLog, 0, "Successfully performed NAT punchthrough to %s\n", sender);
    // The address reached by the punchthrough replaces the stored one before the connection is
    // requested.
    if (m_Calls.serverAddress != nullptr)
        *m_Calls.serverAddress = packet.systemAddress;
    if (m_Calls.connectToServer == nullptr || !m_Calls.connectToServer(m_Calls.user, packet.systemAddress))
        NatError("Failed to connect. This is caused by an incorrect parameters, internal error or too many "
                 "existing connections.");
}

// Returns true when the packet was dealt with, which includes one refused through Unhandled. False
// means it was empty or not meant for this handler.
bool NetworkManagerNat::HandleNatPacket(RakNet::RakPeer&, RakNet::Packet& packet)
{
    if (packet.length == 0)
        return false;
    const uint8_t id = packet.data[0];
    char facilitator[32];
    NatAddressText(m_Facilitator, facilitator);
    RakNet::BitStream stream(packet.data, packet.length);
    stream.IgnoreBits(8);
    switch (id)
    {
    case RakNet::ID_NAT_CONNECT_AT:
    {
        // An answer for the side that asked, to a request this side never made, is no answer.
        uint64_t guid = 0;
        RakNet::SystemAddress other;
        uint8_t asked = 0;
        const bool whole = stream.Read(guid) && stream.ReadSystemAddress(other.binaryAddress, other.port) &&
                           stream.Read(asked);
        // TranslatePacket stands last because it rewrites the packet, and that may happen only
        // after sender, length and pending request have been checked.
        if (!FromFacilitator(packet) || !whole || (asked != 0 && !m_PunchthroughPending) ||
            !RakNet::NatPunchthroughClient::TranslatePacket(packet))
        {
            Unhandled(packet);
            return true;
        }
        // Cleared at once, so a repeated answer is refused.
        if (asked != 0)
            m_PunchthroughPending = false;
        PunchthroughSucceeded(packet);
        return true;
    }
    case RakNet::ID_NAT_TARGET_NOT_CONNECTED:
    case RakNet::ID_NAT_TARGET_CONNECTION_LOST:
    {
        uint64_t guid = 0;
        // Only a pending request can have a missing target, so the same report without one is
        // refused.
        if (!FromFacilitator(packet) || !m_PunchthroughPending || !stream.Read(guid))
        {
            Unhandled(packet);
            return true;
        }
        m_PunchthroughPending = false;
        char target[24];
        NatGuidText(guid, target);
        if (id == RakNet::ID_NAT_TARGET_NOT_CONNECTED)
            NatError("NAT target %s not connected to NAT facilitator %s\n", target, facilitator);
        else
            NatError("Connection to target %s lost\n", target);
        Broadcast(kOnFailedToConnect, id);
        return true;
    }
    case RakNet::ID_NAT_PUNCHTHROUGH_FAILED:
    {
        bool asked = false;
        uint64_t guid = 0;
        if (!FromFacilitator(packet) || !stream.Read(asked) || !stream.Read(guid) ||
            (asked && !m_PunchthroughPending))
        {
            Unhandled(packet);
            return true;
        }
        char target[24];
        NatGuidText(guid, target);
        // A failure of our own attempt ends it and reaches the game. When the other side asked,
        // the failure is only logged.
        if (asked)
        {
            m_PunchthroughPending = false;
            NatError("Initiating NAT punchthrough attempt to target %s failed\n", target);
            Broadcast(kOnFailedToConnect, id);
        }
        else
            NatError("Receiving NAT punchthrough attempt from target %s failed\n", target);
        return true;
    }
    case RakNet::ID_NAT_PUNCHTHROUGH_SUCCEEDED:
        // Made here from a 72 only; the peer passes no remote one on.
        Unhandled(packet);
        return true;
    case RakNet::ID_PONG:
    {
        bool pinged = false;
        // Address and port must both match a pinged one. The first match ends the wait and empties
        // the list, so pongs from the remaining addresses fall out below with false.
        for (const RakNet::SystemAddress& address : m_PingedAddresses)
            pinged |= address == packet.systemAddress;
        if (!m_NatConnectPending || !pinged)
            return false;
        m_NatConnectPending = false;
        m_PingedAddresses.clear();
        if (m_Calls.connectToServer == nullptr || !m_Calls.connectToServer(m_Calls.user, packet.systemAddress))
            NatError(
                "Failed to connect. This is caused by an incorrect parameters, internal error or too many "
                "existing connections.");
        return true;
    }
    default:
        return false;
    }
}

void NetworkManagerNat::ConnectInternally(RakNet::RakPeer& peer, const dynamic_array<core::string>& addresses,
                                          uint16_t port)
{
    // Dropping the old list keeps a late pong from an earlier attempt from matching this one.
    m_PingedAddresses.clear();
    for (const core::string& address : addresses)
    {
        in_addr parsed;
        if (inet_pton(AF_INET, address.c_str(), &parsed) == 1)
            m_PingedAddresses.push_back(RakNet::SystemAddress{parsed.s_addr, port});
        peer.Ping(address.c_str(), port);
    }
    m_NatConnectPending = true;
    m_NatConnectStart = s_NatClock();
}

// Called once per frame. Exactly 5.0 seconds still waits; anything above gives up.
void NetworkManagerNat::CheckNatConnectTimeout()
{
    if (!m_NatConnectPending || s_NatClock() - m_NatConnectStart <= 5.0)
        return;
    // The state is cleared before the broadcast, so a handler may start a new attempt and the
    // timeout is reported once.
    m_NatConnectPending = false;
    m_PingedAddresses.clear();
    NatError("Unable to connect internally to NAT target(s), no response.");
    Broadcast(kOnFailedToConnect, kFailedNatTimeout);
}

void NetworkManagerNat::ChangeFacilitator(RakNet::RakPeer& peer, const RakNet::SystemAddress& facilitator)
{
    // Has to be read before the connection is closed. A new connection is opened only if the old
    // one was up.
    const bool wasConnected = peer.IsActive() && peer.IsConnected(m_Facilitator);
    peer.CloseConnection(m_Facilitator, true);
    // Remembered so that the manager can ignore the closing of this connection on a server.
    m_PreviousFacilitator = m_Facilitator;
    m_Facilitator = facilitator;
    if (!wasConnected)
        return;
    char host[32];
    facilitator.ToString(host, sizeof(host), false);
    if (!peer.Connect(host, facilitator.port, "", 0))
        NatError("Internal problem connecting to new facilitator address");
}

void NetworkManagerNat::OnProxyAccepted(RakNet::RakPeer& peer, const RakNet::SystemAddress& proxy,
                                        uint64_t proxyGuid)
{
    if (!m_UseProxy)
    {
        NatError("Connected to proxy server but proxy support not enabled.");
        return;
    }
    // The proxy this server connected to is the one that speaks for its relay from now on.
    m_ProxyAddress = proxy;
    m_ProxyGuid = proxyGuid;
    RakNet::BitStream hello;
    // Asks for a relay. The answer comes back as kIDProxyServerHello and is handled in
    // HandleProxyPacket.
    WriteProxyServerHello(hello);
    if (!peer.Send(hello, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, proxy, false))
    {
        NatError("Failed to send server init to proxy server.");
        return;
    }
    char text[32];
    NatAddressText(proxy, text);
    if (Debug(1))
        LogReport(kLogModeLog, 0, "Sending init req. to proxy server at %s", text);
}

// False means an empty packet or a foreign identifier, and the caller reports it. A refused proxy
// packet is reported here and returns true.
bool NetworkManagerNat::HandleProxyPacket(RakNet::RakPeer&, RakNet::Packet& packet, bool isServer)
{
    if (packet.length == 0)
        return false;
    const uint8_t id = packet.data[0];
    if (id != kIDProxyServerHello && id != kIDProxyForwarded)
        return false;
    // Only the proxy this server connected to speaks for its relay and the clients behind it.
    if (!isServer || !m_UseProxy || packet.systemAddress != m_ProxyAddress)
    {
        Unhandled(packet);
        return true;
    }
    if (id == kIDProxyServerHello)
    {
        RakNet::BitStream stream(packet.data, packet.length);
        stream.IgnoreBits(8);
        uint32_t version = 0;
        uint16_t port = 0;
        if (!stream.Read(version) || !stream.Read(port))
        {
            Unhandled(packet);
            return true;
        }
        if (Debug(2))
            LogReport(kLogModeLog, 0, "Proxy version %d", int(version));
        // Port 0 is the proxy's way of saying that it has no relay to give. The game hears -1 for
        // that and -2 for a granted port.
        if (port == 0)
        {
            if (Debug(2))
                LogReport(kLogModeLog, 0,
                          "Failed to initialize relay service from proxy server. No available ports reported.");
            Broadcast(kOnServerInitialized, -1);
            return true;
        }
        m_RelayPort = port;
        if (Debug(2))
            LogReport(kLogModeLog, 0, "Successfully initialized relay service from proxy server. Using port %u.",
                      unsigned(port));
        Broadcast(kOnServerInitialized, -2);
        return true;
    }
    // The parser checks the client's address and that the inner identifier is there.
    ParsedNetworkMessage message;
    if (!ParseNetworkMessage(packet.data, packet.length, message))
    {
        Unhandled(packet);
        return true;
    }
    // The sender of the packet is the proxy, so the client's address has to come from the wrapper.
    RakNet::SystemAddress client;
    client.binaryAddress = message.address;
    client.port = message.port;
    char clientText[32];
    NatAddressText(client, clientText);
    // The inner message runs from the offset to the end of the packet: with 40 bytes and an offset
    // of 8, 32 are left.
    const size_t inner = message.payloadOffset;
    const uint8_t* call = packet.data + inner;
    const size_t size = packet.length - inner;
    switch (message.innerID)
    {
    case 11:
    {
        const char* error =
            m_Calls.receiveRelayedRPC != nullptr ? m_Calls.receiveRelayedRPC(m_Calls.user, client, call, size) : nullptr;
        if (error != nullptr)
            NatError("Error receiving proxy RPC: %s", error);
        return true;
    }
    case RakNet::ID_DISCONNECTION_NOTIFICATION:
    {
        // The callback returns -1 when no relayed player has this address.
        const int32_t player =
            m_Calls.removeRelayedPlayer != nullptr ? m_Calls.removeRelayedPlayer(m_Calls.user, client) : -1;
        if (Debug(1))
            LogReport(kLogModeLog, 0, "A proxied client has disconnected from this server. Player ID %d, IP %s",
                      int(player), clientText);
        return true;
    }
    case kIDViewStateUpdate:
    case kIDViewStateFull:
        if (Debug(2))
            LogReport(kLogModeLog, 0, "State update from client %s, through proxy", clientText);
        if (m_Calls.receiveRelayedState != nullptr)
            m_Calls.receiveRelayedState(m_Calls.user, client, call, size);
        return true;
    case kIDPlayerSetupRequest:
    {
        // A time-stamped one carries its identifier after the stamp.
        const size_t skip = call[0] == kIDTimestamp ? 9 : 0;
        // The stamp and its identifier take 9 bytes, so the request's own identifier is at
        // call[9], or at call[0] without a stamp. The 8 ignored bits step over it.
        RakNet::BitStream stream(call + skip, size - skip);
        stream.IgnoreBits(8);
        uint32_t version = 0;
        // The version must be present but is only logged; the callback gets the client's address
        // alone.
        if (!stream.Read(version))
        {
            Unhandled(packet);
            return true;
        }
        if (Debug(2))
            LogReport(kLogModeLog, 0, "Proxy version %d", int(version));
        if (m_Calls.registerRelayedPlayer != nullptr)
            m_Calls.registerRelayedPlayer(m_Calls.user, client);
        return true;
    }
    default:
        NatError("Unhandled relayed message %d from %s", int(message.innerID), clientText);
        return true;
    }
}

// The target server travels inside the message while the send goes to the proxy, so server must be
// the real one. The result says only whether the peer took the message.
bool NetworkManagerNat::SendProxyClientHello(RakNet::RakPeer& peer, const RakNet::SystemAddress& server,
                                             const core::string& serverPassword)
{
    RakNet::BitStream hello;
    WriteProxyClientHello(hello, server.binaryAddress, server.port, serverPassword, m_UseNat);
    return peer.Send(hello, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, m_ProxyAddress, false);
}

// An address already set wins and no lookup is made. A looked-up address is stored, so later calls
// return at once; the lookup itself blocks the caller. The port is left as it is.
bool NetworkManagerNat::ResolveProxy()
{
    if (m_ProxyAddress.binaryAddress != RakNet::UNASSIGNED_SYSTEM_ADDRESS.binaryAddress)
        return true;
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (s_DefaultProxyHostName[0] == '\0' || getaddrinfo(s_DefaultProxyHostName, nullptr, &hints, &found) != 0 ||
        found == nullptr)
    {
        NatError(
                  "Cannot resolve proxy address, make sure you are connected to the internet before connecting to a "
                  "server.");
        return false;
    }
    // The AF_INET hint is what makes the cast to sockaddr_in valid. The first result is used, and
    // its address is copied out before the list is freed.
    m_ProxyAddress.binaryAddress = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
}
