#pragma once

#include "Platform/RakNet/NatPunchthroughClient.h"
#include "Platform/RakNet/RakPeer.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstddef>
#include <cstdint>

struct MessageDef;

const uint16_t kDefaultFacilitatorPort = 50005;
const uint16_t kDefaultProxyPort = 10746;

// What the network manager lends its NAT and proxy parts: connecting its peer to the server, script
// messages, and the players that reach it through the proxy.
struct NetworkNatCalls
{
    void* user = nullptr;
    // The manager's server address: a punch-through to the server sets it.
    RakNet::SystemAddress* serverAddress = nullptr;
    // Connects the manager's peer to server with the server password (12 attempts, 500 ms apart).
    bool (*connectToServer)(void* user, const RakNet::SystemAddress& server) = nullptr;
    void (*broadcast)(void* user, const MessageDef& message, int value) = nullptr;
    // A relayed client's RPC (the whole call, from its identifier on); null or an error text.
    const char* (*receiveRelayedRPC)(void* user, const RakNet::SystemAddress& client, const uint8_t* call,
                                     size_t size) = nullptr;
    void (*receiveRelayedState)(void* user, const RakNet::SystemAddress& client, const uint8_t* state,
                                size_t size) = nullptr;
    // A new client behind the proxy, and one that left; the index is the player's, -1 when unknown.
    void (*registerRelayedPlayer)(void* user, const RakNet::SystemAddress& client) = nullptr;
    int32_t (*removeRelayedPlayer)(void* user, const RakNet::SystemAddress& client) = nullptr;
    int32_t debugLevel = 0;
};

// The host name the proxy address is resolved from while none is set; empty by default, so nothing goes
// out until it is configured.
void SetDefaultProxyHostName(const char* name);
const char* GetDefaultProxyHostName();

// The network manager's NAT punch-through, internal-address fallback, facilitator and proxy relay state,
// with the handlers of their messages.
class NetworkManagerNat
{
public:
    explicit NetworkManagerNat(const NetworkNatCalls& calls) : m_Calls(calls) {}

    // Seconds of the wall clock; tests drive it. Null restores the system clock.
    typedef double (*Clock)();
    static void SetClockForTests(Clock clock);

    // NAT punch-through: the facilitator accepted the manager's peer.
    void OnFacilitatorAccepted(RakNet::RakPeer& peer, bool isServer);
    // 69, 71, 72 and 73 from the facilitator, and while a NAT connect is pending 28 from an address it
    // pinged. Answers for the side that asked count only while a punch-through this side asked for is
    // pending; 74 exists only as the translation of a 72. Anything else of these, and a packet too short
    // for what it must hold, is answered with the manager's unhandled-message error. False for any other
    // packet.
    bool HandleNatPacket(RakNet::RakPeer& peer, RakNet::Packet& packet);
    // Pings every internal address of the target at port; the first to answer is connected to.
    void ConnectInternally(RakNet::RakPeer& peer, const dynamic_array<core::string>& addresses, uint16_t port);
    // Run by the manager's update: a pending NAT connect without answer for 5 s fails with -5.
    void CheckNatConnectTimeout();
    // The master server moved the facilitator.
    void ChangeFacilitator(RakNet::RakPeer& peer, const RakNet::SystemAddress& facilitator);

    // Proxy, server side: the proxy accepted the manager's peer.
    void OnProxyAccepted(RakNet::RakPeer& peer, const RakNet::SystemAddress& proxy, uint64_t proxyGuid);
    // 136 and 135, taken only on a server that uses the proxy and only from the proxy it connected to;
    // the unhandled-message error for any other and for one too short. False for any other packet.
    bool HandleProxyPacket(RakNet::RakPeer& peer, RakNet::Packet& packet, bool isServer);
    // Proxy, client side: the proxy accepted the client; it asks to be relayed to server.
    bool SendProxyClientHello(RakNet::RakPeer& peer, const RakNet::SystemAddress& server,
                              const core::string& serverPassword);
    // The proxy address, resolved from the default host name when unset; false (reported) when it cannot
    // be.
    bool ResolveProxy();
    // The manager's debug level, which scripts change at any time.
    void SetDebugLevel(int32_t level) { m_Calls.debugLevel = level; }

    bool m_UseNat = false;
    RakNet::NatPunchthroughClient m_Punchthrough;
    RakNet::SystemAddress m_Facilitator{RakNet::UNASSIGNED_SYSTEM_ADDRESS.binaryAddress, kDefaultFacilitatorPort};
    RakNet::SystemAddress m_PreviousFacilitator;
    uint64_t m_NatTargetGuid = RakNet::UNASSIGNED_GUID;
    bool m_NatConnectPending = false;
    double m_NatConnectStart = 0.0;
    // The internal addresses pinged for the pending NAT connect: only their pongs count.
    dynamic_array<RakNet::SystemAddress> m_PingedAddresses{kMemNetwork};
    // A punch-through this side asked the facilitator for and has no answer to yet.
    bool m_PunchthroughPending = false;

    RakNet::SystemAddress m_ProxyAddress{RakNet::UNASSIGNED_SYSTEM_ADDRESS.binaryAddress, kDefaultProxyPort};
    bool m_UseProxy = false;
    core::string m_ProxyPassword{kMemNetwork};
    uint16_t m_RelayPort = 0;
    // The proxy's GUID as its accept gave it; UNASSIGNED_GUID until then.
    uint64_t m_ProxyGuid = RakNet::UNASSIGNED_GUID;

private:
    bool Debug(int level) const { return m_Calls.debugLevel >= level; }
    void Broadcast(const MessageDef& message, int value);
    void Unhandled(const RakNet::Packet& packet);
    void NatError(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void PunchthroughSucceeded(const RakNet::Packet& packet);
    bool FromFacilitator(const RakNet::Packet& packet) const { return packet.systemAddress == m_Facilitator; }

    NetworkNatCalls m_Calls;
};
