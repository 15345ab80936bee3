#pragma once

// Stands in for RakNet's peer: connections with a password and a GUID, reliable ordered, reliable and
// unreliable sequenced delivery, time stamps in the receiver's clock and remote procedure calls by name,
// over an ENet host serviced by a thread of the peer's own.

#include "Platform/RakNet/BitStream.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

struct _ENetAddress;
struct _ENetEvent;
struct _ENetHost;
struct _ENetPeer;

namespace RakNet
{
enum PeerMessageID : uint8_t
{
    ID_RPC = 11,
    ID_CONNECTION_REQUEST_ACCEPTED = 14,
    ID_CONNECTION_ATTEMPT_FAILED = 15,
    ID_ALREADY_CONNECTED = 16,
    ID_NEW_INCOMING_CONNECTION = 17,
    ID_NO_FREE_INCOMING_CONNECTIONS = 18,
    ID_DISCONNECTION_NOTIFICATION = 19,
    ID_CONNECTION_LOST = 20,
    ID_CONNECTION_BANNED = 22,
    ID_INVALID_PASSWORD = 23,
    ID_TIMESTAMP = 27,
    // An unconnected ping's answer: the pinging peer's u64 clock at the ping follows.
    ID_PONG = 28,
};

enum PacketPriority
{
    SYSTEM_PRIORITY = 0,
    HIGH_PRIORITY = 1,
    MEDIUM_PRIORITY = 2,
    LOW_PRIORITY = 3,
};

enum PacketReliability
{
    UNRELIABLE = 0,
    UNRELIABLE_SEQUENCED = 1,
    RELIABLE = 2,
    RELIABLE_ORDERED = 3,
};

struct SystemAddress
{
    // IPv4 address in network byte order.
    uint32_t binaryAddress = 0xFFFFFFFFu;
    uint16_t port = 0xFFFF;

    bool operator==(const SystemAddress& other) const
    {
        return binaryAddress == other.binaryAddress && port == other.port;
    }
    bool operator!=(const SystemAddress& other) const { return !(*this == other); }
    // "a.b.c.d", or "a.b.c.d|port" with the port.
    void ToString(char* text, size_t size, bool withPort = true) const;
};

const SystemAddress UNASSIGNED_SYSTEM_ADDRESS;
// The largest message a peer sends or takes; a larger one is refused before anything is reserved for it.
const size_t kMaximumMessageSize = size_t(1) << 20;
const uint64_t UNASSIGNED_GUID = ~uint64_t(0);

struct Packet
{
    SystemAddress systemAddress;
    uint64_t guid = UNASSIGNED_GUID;
    uint8_t* data = nullptr;
    size_t length = 0;
};

struct RPCParameters
{
    const char* functionName;
    const BitStream* arguments;
    SystemAddress sender;
    uint64_t senderGuid;
    // The sender's time stamp in this peer's clock, 0 without one.
    uint64_t remoteTimestamp;
    void* userData;
};
typedef void (*RPCFunction)(RPCParameters* parameters);

class RakPeer
{
public:
    RakPeer();
    ~RakPeer();
    RakPeer(const RakPeer&) = delete;
    RakPeer& operator=(const RakPeer&) = delete;

    // Binds the UDP socket (port 0 picks one) and starts the service thread.
    bool Startup(uint16_t maxConnections, uint16_t port, const char* bindAddress);
    // Tells every connection, then stops the thread and frees the host.
    void Shutdown();
    bool IsActive() const { return m_Host != nullptr; }

    void SetMaximumIncomingConnections(uint16_t count);
    void SetIncomingPassword(const char* password, size_t length);
    // How long a connection may stay silent before it is lost, and how long a connect waits for its
    // answer.
    void SetTimeoutTime(uint32_t milliseconds);
    void AddToBanList(const char* address);

    bool Connect(const char* host, uint16_t port, const char* password, size_t passwordLength);
    void CloseConnection(const SystemAddress& target, bool sendNotification);
    // One datagram to a system this peer need not be connected to; a running peer there answers with a
    // pong, which arrives here as ID_PONG from its address.
    bool Ping(const char* host, uint16_t port);

    // A stream starting with ID_TIMESTAMP carries this peer's clock after it; the receiver sees its own.
    bool Send(const BitStream& stream, PacketPriority priority, PacketReliability reliability, char channel,
              const SystemAddress& target, bool broadcast);
    bool Send(const uint8_t* data, size_t size, PacketPriority priority, PacketReliability reliability,
              char channel, const SystemAddress& target, bool broadcast);
    // Packets in arrival order; remote procedure calls are run here instead of being returned.
    Packet* Receive();
    void DeallocatePacket(Packet* packet);

    // A relay hands remote procedure calls on as packets instead of running them.
    void SetReturnRPCPackets(bool on) { m_ReturnRPCs = on; }
    void RegisterAsRemoteProcedureCall(const char* name, RPCFunction function, void* userData);
    bool RPC(const char* name, const BitStream* arguments, PacketPriority priority,
             PacketReliability reliability, char channel, const SystemAddress& target, bool broadcast,
             bool timestamp);
    // The message RPC sends, for a caller that wraps it before sending.
    void WriteRPC(BitStream& stream, const char* name, const BitStream* arguments, bool timestamp) const;

    // A call's name, argument bits and time stamp from a received packet; false for one that is cut
    // short or claims more than it holds.
    static bool ParseRPC(const uint8_t* data, size_t size, char (&name)[64], BitStream& arguments,
                         uint64_t& timestamp);
    // Runs a call that reached this peer wrapped in another message (a relay's), as if sender had sent
    // it; null, or why it was not run.
    const char* RunRPCFrom(const uint8_t* data, size_t size, const SystemAddress& sender, uint64_t guid);

    uint64_t GetGuid() const { return m_Guid; }
    uint16_t GetLocalPort() const;
    unsigned GetNumberOfConnections();
    // True while a connection with target is accepted.
    bool IsConnected(const SystemAddress& target);
    uint16_t GetMaximumNumberOfPeers() const { return m_MaxPeers; }
    int GetAveragePing(const SystemAddress& target);
    // The measured difference of this peer's clock from target's; false before the first pong.
    bool GetClockOffset(const SystemAddress& target, int64_t& offset);

    // Milliseconds of this peer's clock.
    uint64_t GetTime() const;
    // Tests move the clock, and drop datagrams as they arrive (the hook answers true to drop).
    void SetClockSkewForTests(int64_t milliseconds) { m_ClockSkew = milliseconds; }
    typedef bool (*DropHook)(void* userData);
    void SetDatagramDropHookForTests(DropHook hook, void* userData);

    struct Connection;

private:
    static void* ServiceThread(void* self);
    static int Intercept(_ENetHost* host, _ENetEvent* event);
    void Service();
    void HandleControl(_ENetPeer* peer, const uint8_t* data, size_t size);
    void HandleUserPacket(_ENetPeer* peer, const uint8_t* data, size_t size);
    void Queue(uint8_t id, _ENetPeer* peer);
    void QueueCopy(const uint8_t* data, size_t size, const SystemAddress& from, uint64_t guid);
    void SendControl(_ENetPeer* peer, const BitStream& stream);
    void Forget(_ENetPeer* peer);
    Connection* TrackIncoming(_ENetPeer* peer);
    // Handshakes under way from the address's host, on any port.
    unsigned CountPendingFrom(const _ENetAddress& address) const;
    void RunRPC(Packet* packet);
    _ENetPeer* FindPeer(const SystemAddress& target);

    Mutex m_HostLock;
    _ENetHost* m_Host = nullptr;
    Thread m_Thread;
    std::atomic<bool> m_Quit{false};
    uint64_t m_Guid;
    std::atomic<int64_t> m_ClockSkew{0};
    uint16_t m_MaxIncoming = 0;
    uint16_t m_MaxPeers = 0;
    std::atomic<bool> m_ReturnRPCs{false};
    uint32_t m_TimeoutMilliseconds = 10000;
    dynamic_array<char> m_Password;
    dynamic_array<uint32_t> m_Banned;

    Mutex m_QueueLock;
    dynamic_array<Packet*> m_Queue;
    size_t m_QueueHead = 0;

    struct Procedure;
    dynamic_array<Procedure*> m_Procedures;

    DropHook m_DropHook = nullptr;
    void* m_DropUserData = nullptr;
};
} // namespace RakNet
