/*
 * Runs a message peer on top of an ENet host, with one service thread that receives datagrams and
 * times handshakes and pings. m_HostLock guards the host and each slot's Connection, and
 * m_QueueLock guards the packets passed to the application. ENet events become control messages,
 * which settle handshakes and clocks, or user packets, which are copied to the queue and collected
 * by Receive on the caller's thread. Remote procedure calls travel as ordinary packets and run
 * inside Receive. Startup has to succeed before connecting or sending works, and Shutdown joins
 * the thread before it frees the host.
 */
#include "Platform/RakNet/RakPeer.h"

#include "Platform/RakNet/NatPunchthroughClient.h"
#include "Platform/RakNet/StringCompressor.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <enet/enet.h>

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace RakNet
{
namespace
{
// ENet channels: one per delivery kind, and one for the peer's own handshake and clock messages.
enum
{
    kChannelReliableOrdered = 0,
    kChannelReliable = 1,
    kChannelUnreliable = 2,
    kChannelControl = 3,
    kChannelCount = 4
};

enum ControlMessage : uint8_t
{
    kControlRequest = 1,
    kControlReply = 2,
    kControlPing = 3,
    kControlPong = 4,
};

// The data of an ENet disconnect tells a notification from a refusal; a time-out carries 0.
enum : uint32_t
{
    kDisconnectNotified = 0x19,
    kDisconnectRefused = 0x23,
};

const size_t kMaxPasswordLength = 256;

// Handshakes one source address may have under way at once: a flood from one address holds only these
// slots, and the others stay free for everyone else.
const unsigned kMaxPendingPerAddress = 2;

// The peer's own notices: a remote system that sends one as its data is speaking as this peer's layer.
bool IsOwnNotice(uint8_t id)
{
    return (id >= ID_CONNECTION_REQUEST_ACCEPTED && id <= 26) || id == ID_PONG ||
           id == ID_NAT_PUNCHTHROUGH_SUCCEEDED;
}

void* ENetAllocate(size_t size)
{
    return AllocateWithLabel(size, 16, kMemNetwork);
}

void ENetFree(void* memory)
{
    FreeWithLabel(memory, kMemNetwork);
}

// ENet calls this when an allocation returned null and then carries on with the null, so the ENet
// call fails instead of the process ending.
void ENetOutOfMemory()
{
    LogReport(kLogModeError, 0, "The network layer ran out of memory");
}

bool InitializeENet()
{
    // A static local is set up once, even if two threads start peers together. A failed set-up is
    // remembered, so later calls fail too.
    static const bool initialized = []
    {
        ENetCallbacks callbacks = {};
        callbacks.malloc = ENetAllocate;
        callbacks.free = ENetFree;
        callbacks.no_memory = ENetOutOfMemory;
        return enet_initialize_with_callbacks(ENET_VERSION, &callbacks) == 0;
    }();
    return initialized;
}

uint64_t MonotonicMilliseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
}

uint64_t RandomGuid()
{
    uint64_t guid = 0;
    int file = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (file >= 0)
    {
        // A short read counts as failure, and 0 is its mark. A GUID equal to UNASSIGNED_GUID is
        // also replaced, as that value stands for no known GUID. The fallback mixes the time with
        // the process id.
        if (read(file, &guid, sizeof(guid)) != ssize_t(sizeof(guid)))
            guid = 0;
        close(file);
    }
    if (guid == 0 || guid == UNASSIGNED_GUID)
        guid = MonotonicMilliseconds() * 0x9E3779B97F4A7C15ull ^ uint64_t(getpid());
    return guid;
}

SystemAddress AddressOf(const ENetAddress& address)
{
    // ENet keeps the host in network byte order and the port in host order, and both are taken
    // over as they are. ToString relies on this when it puts binaryAddress in s_addr.
    SystemAddress result;
    result.binaryAddress = address.host;
    result.port = address.port;
    return result;
}

// ENet's intercept callback gets the host but no user pointer, so the service thread leaves its
// peer here for Intercept.
thread_local RakPeer* t_ServicedPeer = nullptr;
} // namespace

// The peer's own state for one ENet slot, owned through ENetPeer::data: Connect or TrackIncoming
// makes it and Forget deletes it. It starts neither accepted nor refused, and the handshake sets
// one of the two; initiated tells which side asked. averagePing stays -1 until a pong arrives.
struct RakPeer::Connection
{
    uint64_t guid = UNASSIGNED_GUID;
    uint64_t startTime = 0;
    uint64_t lastPing = 0;
    int64_t clockOffset = 0;
    int averagePing = -1;
    bool initiated = false;
    bool accepted = false;
    bool refused = false;
    bool closedByUs = false;
    bool offsetKnown = false;
    // The transport's id of the handshake an incoming connection was first seen with.
    uint32_t connectID = 0;
    dynamic_array<char> password{kMemNetwork};
};

struct RakPeer::Procedure
{
    char name[64];
    RPCFunction function;
    void* userData;
};

void SystemAddress::ToString(char* text, size_t size, bool withPort) const
{
    char address[INET_ADDRSTRLEN] = "";
    in_addr raw;
    raw.s_addr = binaryAddress;
    inet_ntop(AF_INET, &raw, address, sizeof(address));
    if (withPort)
        std::snprintf(text, size, "%s|%u", address, unsigned(port));
    else
        std::snprintf(text, size, "%s", address);
}

RakPeer::RakPeer()
    : m_Guid(RandomGuid()), m_Password(kMemNetwork), m_Banned(kMemNetwork), m_Queue(kMemNetwork),
      m_Procedures(kMemNetwork)
{
}

RakPeer::~RakPeer()
{
    Shutdown();
    for (Procedure* procedure : m_Procedures)
        PLIMO_DELETE(procedure, kMemNetwork);
}

// The sum is made in signed arithmetic, so the skew may be negative. Handshake times, pings and
// time stamps all use this clock, which keeps them comparable.
uint64_t RakPeer::GetTime() const
{
    return uint64_t(int64_t(MonotonicMilliseconds()) + m_ClockSkew.load());
}

bool RakPeer::Startup(uint16_t maxConnections, uint16_t port, const char* bindAddress)
{
    if (m_Host != nullptr || !InitializeENet())
        return false;
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = port;
    if (bindAddress != nullptr && bindAddress[0] != '\0' &&
        enet_address_set_host_ip(&address, bindAddress) != 0)
        return false;
    // A few spare slots, so that a full peer can still answer why it refuses.
    _ENetHost* host = enet_host_create(&address, size_t(maxConnections) + 4, kChannelCount, 0, 0);
    if (host == nullptr)
    {
        LogReport(kLogModeError, 0, "The network peer could not bind port %u", unsigned(port));
        return false;
    }
    host->intercept = &RakPeer::Intercept;
    // A message's size is checked before the transport reserves room for its fragments.
    host->maximumPacketSize = kMaximumMessageSize;
    host->maximumWaitingData = 2 * kMaximumMessageSize;
    m_Host = host;
    m_MaxPeers = maxConnections;
    // Cleared before the thread runs, as an earlier Shutdown leaves it set and Service would
    // return at once.
    m_Quit = false;
    m_Thread.SetName("Network peer");
    if (!m_Thread.Run(&RakPeer::ServiceThread, this))
    {
        enet_host_destroy(host);
        m_Host = nullptr;
        return false;
    }
    return true;
}

void RakPeer::Shutdown()
{
    if (m_Host == nullptr)
        return;
    // Service uses the host until it returns, so the thread is joined before the peers are dropped
    // and the host is destroyed.
    m_Quit = true;
    m_Thread.WaitForExit(false);
    for (size_t i = 0; i < m_Host->peerCount; ++i)
    {
        ENetPeer* peer = &m_Host->peers[i];
        // disconnect_now sends the notice at once, since no later service pass would. It raises no
        // event, so the application gets no packet for connections ended here.
        if (peer->state == ENET_PEER_STATE_CONNECTED)
            enet_peer_disconnect_now(peer, kDisconnectNotified);
        Forget(peer);
    }
    enet_host_destroy(m_Host);
    m_Host = nullptr;
    Mutex::AutoLock lock(m_QueueLock);
    // Packets before m_QueueHead were already handed out by Receive or freed there, so the freeing
    // starts at the head.
    for (size_t i = m_QueueHead; i < m_Queue.size(); ++i)
        DeallocatePacket(m_Queue[i]);
    m_Queue.clear();
    m_QueueHead = 0;
}

void RakPeer::SetMaximumIncomingConnections(uint16_t count)
{
    Mutex::AutoLock lock(m_HostLock);
    m_MaxIncoming = count;
}

void RakPeer::SetIncomingPassword(const char* password, size_t length)
{
    Mutex::AutoLock lock(m_HostLock);
    m_Password.assign(password, password + (length < kMaxPasswordLength ? length : kMaxPasswordLength));
}

// Handshake limits and the ping interval follow the new value at the next service pass, while the
// time-out ENet holds for a peer was set when its connection began and stays.
void RakPeer::SetTimeoutTime(uint32_t milliseconds)
{
    Mutex::AutoLock lock(m_HostLock);
    m_TimeoutMilliseconds = milliseconds;
}

// Text that is not an IPv4 address is ignored. The address is kept in network order, as ENet keeps
// it, and is tested when a handshake is answered, so a ban does not end a live connection.
void RakPeer::AddToBanList(const char* address)
{
    in_addr parsed;
    if (inet_pton(AF_INET, address, &parsed) != 1)
        return;
    Mutex::AutoLock lock(m_HostLock);
    m_Banned.push_back(parsed.s_addr);
}

void RakPeer::SetDatagramDropHookForTests(DropHook hook, void* userData)
{
    Mutex::AutoLock lock(m_HostLock);
    m_DropHook = hook;
    m_DropUserData = userData;
}

// True means the attempt has started; its outcome arrives later through Receive. host must be a
// numeric address, since no name lookup is done here.
bool RakPeer::Connect(const char* host, uint16_t port, const char* password, size_t passwordLength)
{
    if (m_Host == nullptr || passwordLength > kMaxPasswordLength)
        return false;
    ENetAddress address;
    if (enet_address_set_host_ip(&address, host) != 0)
        return false;
    address.port = port;
    // The lock is held until peer->data is set. Otherwise the service thread could meet the slot
    // without a Connection and track it as an incoming handshake.
    Mutex::AutoLock lock(m_HostLock);
    ENetPeer* peer = enet_host_connect(m_Host, &address, kChannelCount, 0);
    if (peer == nullptr)
        return false;
    // Equal minimum and maximum make this one time decide when unacknowledged reliable data ends
    // the connection; 0 keeps ENet's default for the limit.
    enet_peer_timeout(peer, 0, m_TimeoutMilliseconds, m_TimeoutMilliseconds);
    Connection* connection = PLIMO_NEW(Connection, kMemNetwork);
    connection->initiated = true;
    connection->startTime = GetTime();
    connection->password.assign(password, password + passwordLength);
    peer->data = connection;
    return true;
}

// The caller holds m_HostLock. Slots still in their handshake are not found, so CloseConnection
// and the queries treat them as unknown.
ENetPeer* RakPeer::FindPeer(const SystemAddress& target)
{
    for (size_t i = 0; i < m_Host->peerCount; ++i)
    {
        ENetPeer* peer = &m_Host->peers[i];
        Connection* connection = static_cast<Connection*>(peer->data);
        if (connection != nullptr && connection->accepted && AddressOf(peer->address) == target)
            return peer;
    }
    return nullptr;
}

void RakPeer::CloseConnection(const SystemAddress& target, bool sendNotification)
{
    if (m_Host == nullptr)
        return;
    Mutex::AutoLock lock(m_HostLock);
    ENetPeer* peer = FindPeer(target);
    if (peer == nullptr)
        return;
    // Marks the close as ours, so the ENet event that ends it queues no packet.
    static_cast<Connection*>(peer->data)->closedByUs = true;
    if (sendNotification)
        enet_peer_disconnect(peer, kDisconnectNotified);
    else
    {
        Forget(peer);
        enet_peer_reset(peer);
    }
}

// connectID is kept so that Service can tell when ENet has given the same slot to another
// handshake.
RakPeer::Connection* RakPeer::TrackIncoming(ENetPeer* peer)
{
    Connection* connection = PLIMO_NEW(Connection, kMemNetwork);
    connection->startTime = GetTime();
    connection->connectID = peer->connectID;
    peer->data = connection;
    return connection;
}

// Counts slots by address alone, whatever the port. Connections this side began do not count. A
// slot in use without a Connection does, because Service may not have tracked it yet.
unsigned RakPeer::CountPendingFrom(const ENetAddress& address) const
{
    unsigned pending = 0;
    for (size_t i = 0; i < m_Host->peerCount; ++i)
    {
        const ENetPeer& peer = m_Host->peers[i];
        const Connection* connection = static_cast<const Connection*>(peer.data);
        if (peer.state != ENET_PEER_STATE_DISCONNECTED && peer.address.host == address.host &&
            (connection == nullptr || (!connection->initiated && !connection->accepted)))
            ++pending;
    }
    return pending;
}

void RakPeer::Forget(ENetPeer* peer)
{
    PLIMO_DELETE(static_cast<Connection*>(peer->data), kMemNetwork);
    peer->data = nullptr;
}

bool RakPeer::Send(const BitStream& stream, PacketPriority priority, PacketReliability reliability,
                   char channel, const SystemAddress& target, bool broadcast)
{
    return Send(stream.GetData(), stream.GetNumberOfBytesUsed(), priority, reliability, channel, target,
                broadcast);
}

// Priority and channel are taken but not used; reliability alone picks the ENet channel and flags.
// Answers true when at least one accepted peer took the message, which does not say that it
// arrived.
bool RakPeer::Send(const uint8_t* data, size_t size, PacketPriority, PacketReliability reliability, char,
                   const SystemAddress& target, bool broadcast)
{
    if (m_Host == nullptr || size == 0 || size > kMaximumMessageSize)
        return false;
    // The default is plain unreliable delivery, in whatever order packets come.
    // UNRELIABLE_SEQUENCED clears the flag, and ENet then discards packets older than one already
    // delivered.
    uint8_t enetChannel = kChannelUnreliable;
    uint32_t flags = ENET_PACKET_FLAG_UNSEQUENCED;
    if (reliability == RELIABLE_ORDERED)
    {
        enetChannel = kChannelReliableOrdered;
        flags = ENET_PACKET_FLAG_RELIABLE;
    }
    else if (reliability == RELIABLE)
    {
        enetChannel = kChannelReliable;
        flags = ENET_PACKET_FLAG_RELIABLE;
    }
    else if (reliability == UNRELIABLE_SEQUENCED)
        flags = 0;
    Mutex::AutoLock lock(m_HostLock);
    bool sent = false;
    for (size_t i = 0; i < m_Host->peerCount; ++i)
    {
        ENetPeer* peer = &m_Host->peers[i];
        Connection* connection = static_cast<Connection*>(peer->data);
        if (connection == nullptr || !connection->accepted || peer->state != ENET_PEER_STATE_CONNECTED)
            continue;
        bool isTarget = AddressOf(peer->address) == target;
        // For a broadcast, target is the one peer left out; otherwise it is the one peer served.
        if (broadcast ? isTarget : !isTarget)
            continue;
        ENetPacket* packet = enet_packet_create(data, size, flags);
        // ENet owns the packet once enet_peer_send accepts it; on refusal it is still ours to
        // destroy.
        if (packet != nullptr && enet_peer_send(peer, enetChannel, packet) == 0)
            sent = true;
        else if (packet != nullptr)
            enet_packet_destroy(packet);
    }
    return sent;
}

void RakPeer::SendControl(ENetPeer* peer, const BitStream& stream)
{
    ENetPacket* packet =
        enet_packet_create(stream.GetData(), stream.GetNumberOfBytesUsed(), ENET_PACKET_FLAG_RELIABLE);
    if (packet != nullptr && enet_peer_send(peer, kChannelControl, packet) != 0)
        enet_packet_destroy(packet);
}

// Copies the data, so the caller's buffer, be it an ENet packet or a local array, may go right
// after. Even an empty message gets one byte of memory, so DeallocatePacket has a real block to
// free.
void RakPeer::QueueCopy(const uint8_t* data, size_t size, const SystemAddress& from, uint64_t guid)
{
    Packet* packet = PLIMO_NEW(Packet, kMemNetwork);
    packet->data = static_cast<uint8_t*>(AllocateWithLabel(size > 0 ? size : 1, 16, kMemNetwork));
    if (size > 0)
        std::memcpy(packet->data, data, size);
    packet->length = size;
    packet->systemAddress = from;
    packet->guid = guid;
    // Service gets here with m_HostLock held, so the lock order is host, then queue; taking them
    // the other way round elsewhere could deadlock.
    Mutex::AutoLock lock(m_QueueLock);
    m_Queue.push_back(packet);
}

// Reads the address and GUID from the slot, so it has to run before Forget or enet_peer_reset.
void RakPeer::Queue(uint8_t id, ENetPeer* peer)
{
    Connection* connection = static_cast<Connection*>(peer->data);
    QueueCopy(&id, 1, AddressOf(peer->address), connection ? connection->guid : UNASSIGNED_GUID);
}

Packet* RakPeer::Receive()
{
    // Loops because a remote procedure call is run here and not returned; null is kept for an
    // empty queue.
    for (;;)
    {
        Packet* packet = nullptr;
        {
            Mutex::AutoLock lock(m_QueueLock);
            if (m_QueueHead < m_Queue.size())
            {
                packet = m_Queue[m_QueueHead++];
                if (m_QueueHead == m_Queue.size())
                {
                    m_Queue.clear();
                    m_QueueHead = 0;
                }
            }
        }
        if (packet == nullptr)
            return nullptr;
        // A time stamp takes 1 + 8 bytes, so the real id of a stamped message is at index 9, and a
        // message of 9 bytes or fewer has none there.
        size_t idAt = packet->length > 9 && packet->data[0] == ID_TIMESTAMP ? 9 : 0;
        if (idAt < packet->length && packet->data[idAt] == ID_RPC && !m_ReturnRPCs)
        {
            // The call runs with neither lock held, so the procedure may use this peer, for
            // instance to Send a reply.
            RunRPC(packet);
            DeallocatePacket(packet);
            continue;
        }
        return packet;
    }
}

void RakPeer::DeallocatePacket(Packet* packet)
{
    if (packet == nullptr)
        return;
    FreeWithLabel(packet->data, kMemNetwork);
    PLIMO_DELETE(packet, kMemNetwork);
}

void RakPeer::RegisterAsRemoteProcedureCall(const char* name, RPCFunction function, void* userData)
{
    for (Procedure* procedure : m_Procedures)
    {
        if (std::strcmp(procedure->name, name) == 0)
        {
            procedure->function = function;
            procedure->userData = userData;
            return;
        }
    }
    Procedure* procedure = PLIMO_NEW(Procedure, kMemNetwork);
    std::snprintf(procedure->name, sizeof(procedure->name), "%s", name);
    procedure->function = function;
    procedure->userData = userData;
    m_Procedures.push_back(procedure);
}

// [27, time] 11, the compressed name, u32 count of argument bits, the argument bits.
bool RakPeer::RPC(const char* name, const BitStream* arguments, PacketPriority priority,
                  PacketReliability reliability, char channel, const SystemAddress& target, bool broadcast,
                  bool timestamp)
{
    BitStream stream;
    WriteRPC(stream, name, arguments, timestamp);
    return Send(stream, priority, reliability, channel, target, broadcast);
}

void RakPeer::WriteRPC(BitStream& stream, const char* name, const BitStream* arguments, bool timestamp) const
{
    // The stamp is this side's clock; the receiving peer converts it to its own before the call
    // runs.
    if (timestamp)
    {
        stream.Write(uint8_t(ID_TIMESTAMP));
        stream.Write(GetTime());
    }
    stream.Write(uint8_t(ID_RPC));
    StringCompressor::EncodeString(name, std::strlen(name), stream);
    uint32_t bits = arguments ? uint32_t(arguments->GetNumberOfBitsUsed()) : 0;
    // The count is in bits, so arguments that end in mid-byte come back at their exact length: 13
    // bits are read as 13, not 16.
    stream.Write(bits);
    if (arguments != nullptr)
        stream.WriteBits(arguments->GetData(), bits, false);
}

bool RakPeer::ParseRPC(const uint8_t* data, size_t size, char (&name)[64], BitStream& arguments,
                       uint64_t& timestamp)
{
    BitStream stream(data, size);
    timestamp = 0;
    uint8_t id = 0;
    if (size > 0 && data[0] == ID_TIMESTAMP && (!stream.Read(id) || !stream.Read(timestamp)))
        return false;
    if (!stream.Read(id) || id != ID_RPC)
        return false;
    long length = StringCompressor::DecodeString(name, sizeof(name) - 1, stream);
    uint32_t bits = 0;
    if (length < 0 || !stream.Read(bits) || bits > stream.GetNumberOfUnreadBits())
        return false;
    name[length] = '\0';
    arguments.Reset();
    uint8_t chunk[64];
    // Copied through a 64-byte buffer, 512 bits at a time: 1300 bits go as 512, 512 and 276. The
    // test above made sure that many are left, so the reads need no checks.
    while (bits > 0)
    {
        uint32_t take = bits < sizeof(chunk) * 8 ? bits : uint32_t(sizeof(chunk) * 8);
        stream.ReadBits(chunk, take, false);
        arguments.WriteBits(chunk, take, false);
        bits -= take;
    }
    return true;
}

// Runs a call from raw bytes rather than from the queue, so a time stamp in it is passed on
// unconverted. Null means a procedure ran; otherwise the static text says why none did.
const char* RakPeer::RunRPCFrom(const uint8_t* data, size_t size, const SystemAddress& sender, uint64_t guid)
{
    char name[64];
    BitStream arguments;
    uint64_t timestamp = 0;
    if (!ParseRPC(data, size, name, arguments, timestamp))
        return "damaged remote procedure call";
    for (Procedure* procedure : m_Procedures)
    {
        if (std::strcmp(procedure->name, name) != 0)
            continue;
        RPCParameters parameters = {procedure->name, &arguments, sender, guid, timestamp, procedure->userData};
        procedure->function(&parameters);
        return nullptr;
    }
    return "no remote procedure call of that name";
}

void RakPeer::RunRPC(Packet* packet)
{
    char name[64];
    BitStream arguments;
    uint64_t timestamp = 0;
    if (!ParseRPC(packet->data, packet->length, name, arguments, timestamp))
        return;
    for (Procedure* procedure : m_Procedures)
    {
        if (std::strcmp(procedure->name, name) != 0)
            continue;
        RPCParameters parameters = {procedure->name, &arguments, packet->systemAddress,
                                    packet->guid,    timestamp,  procedure->userData};
        procedure->function(&parameters);
        return;
    }
    LogReport(kLogModeWarning, 0, "No remote procedure call named %s", name);
}

uint16_t RakPeer::GetLocalPort() const
{
    return m_Host ? m_Host->address.port : 0;
}

unsigned RakPeer::GetNumberOfConnections()
{
    if (m_Host == nullptr)
        return 0;
    Mutex::AutoLock lock(m_HostLock);
    unsigned count = 0;
    for (size_t i = 0; i < m_Host->peerCount; ++i)
    {
        Connection* connection = static_cast<Connection*>(m_Host->peers[i].data);
        if (connection != nullptr && connection->accepted)
            ++count;
    }
    return count;
}

bool RakPeer::IsConnected(const SystemAddress& target)
{
    if (m_Host == nullptr)
        return false;
    Mutex::AutoLock lock(m_HostLock);
    ENetPeer* peer = FindPeer(target);
    // A closing connection is still found until its event comes, so the ENet state is tested as
    // well.
    return peer != nullptr && peer->state == ENET_PEER_STATE_CONNECTED;
}

int RakPeer::GetAveragePing(const SystemAddress& target)
{
    if (m_Host == nullptr)
        return -1;
    Mutex::AutoLock lock(m_HostLock);
    ENetPeer* peer = FindPeer(target);
    return peer ? static_cast<Connection*>(peer->data)->averagePing : -1;
}

bool RakPeer::GetClockOffset(const SystemAddress& target, int64_t& offset)
{
    if (m_Host == nullptr)
        return false;
    Mutex::AutoLock lock(m_HostLock);
    ENetPeer* peer = FindPeer(target);
    if (peer == nullptr || !static_cast<Connection*>(peer->data)->offsetKnown)
        return false;
    offset = static_cast<Connection*>(peer->data)->clockOffset;
    return true;
}

namespace
{
// An unconnected ping or pong: the magic, the kind and the sender's u64 clock. ENet's own datagrams never
// start so: their first two bytes name a peer slot far beyond any host's count.
const uint8_t kUnconnectedMagic[8] = {0xFF, 0xF0, 'p', 'l', 'i', 'm', 'o', 0x01};
enum
{
    kUnconnectedPing = 0,
    kUnconnectedPong = 1,
    kUnconnectedSize = 8 + 1 + 8
};

void WriteUnconnected(uint8_t (&datagram)[kUnconnectedSize], uint8_t kind, uint64_t time)
{
    std::memcpy(datagram, kUnconnectedMagic, sizeof(kUnconnectedMagic));
    datagram[8] = kind;
    // Most significant byte first: time 0x0102 puts 0x01 in datagram[15] and 0x02 in datagram[16].
    // Shifts give this layout whatever the machine's byte order.
    for (int i = 0; i < 8; ++i)
        datagram[9 + i] = uint8_t(time >> (56 - 8 * i));
}
} // namespace

bool RakPeer::Ping(const char* host, uint16_t port)
{
    if (m_Host == nullptr)
        return false;
    ENetAddress address;
    if (enet_address_set_host_ip(&address, host) != 0)
        return false;
    address.port = port;
    uint8_t datagram[kUnconnectedSize];
    WriteUnconnected(datagram, kUnconnectedPing, GetTime());
    ENetBuffer buffer;
    buffer.data = datagram;
    buffer.dataLength = sizeof(datagram);
    Mutex::AutoLock lock(m_HostLock);
    return enet_socket_send(m_Host->socket, &address, &buffer, 1) == int(sizeof(datagram));
}

// ENet calls this for each datagram before reading it, on the service thread and with m_HostLock
// held by Service. Answering 1 consumes the datagram, and 0 lets ENet handle it.
int RakPeer::Intercept(_ENetHost* host, _ENetEvent*)
{
    RakPeer* self = t_ServicedPeer;
    if (self != nullptr && self->m_DropHook != nullptr && self->m_DropHook(self->m_DropUserData))
        return 1;
    // A connect names no peer slot yet. One from an address that has its share of handshakes under way
    // is dropped before the transport gives it a slot; a resent one of those under way needs none, since
    // the transport answers it again by itself.
    if (self != nullptr && host->receivedDataLength >= 2 &&
        ((host->receivedData[0] << 8 | host->receivedData[1]) & ENET_PROTOCOL_MAXIMUM_PEER_ID) ==
            ENET_PROTOCOL_MAXIMUM_PEER_ID &&
        self->CountPendingFrom(host->receivedAddress) >= kMaxPendingPerAddress)
        return 1;
    // The magic's first two bytes mask to 0xFF0, not to the 0xFFF of a connect, so pings get past
    // the test above.
    if (host->receivedDataLength != kUnconnectedSize ||
        std::memcmp(host->receivedData, kUnconnectedMagic, sizeof(kUnconnectedMagic)) != 0 || self == nullptr)
        return 0;
    const uint8_t kind = host->receivedData[8];
    if (kind == kUnconnectedPing)
    {
        // A pong carries the answering side's clock, not the time in the ping.
        uint8_t datagram[kUnconnectedSize];
        WriteUnconnected(datagram, kUnconnectedPong, self->GetTime());
        ENetBuffer buffer;
        buffer.data = datagram;
        buffer.dataLength = sizeof(datagram);
        enet_socket_send(host->socket, &host->receivedAddress, &buffer, 1);
    }
    else if (kind == kUnconnectedPong)
    {
        uint8_t pong[9];
        pong[0] = ID_PONG;
        std::memcpy(pong + 1, host->receivedData + 9, 8);
        self->QueueCopy(pong, sizeof(pong), AddressOf(host->receivedAddress), UNASSIGNED_GUID);
    }
    return 1;
}

void* RakPeer::ServiceThread(void* self)
{
    t_ServicedPeer = static_cast<RakPeer*>(self);
    static_cast<RakPeer*>(self)->Service();
    t_ServicedPeer = nullptr;
    return nullptr;
}

// One pass drains ENet's events, checks each slot's timers, pings and flushes, all under
// m_HostLock. The wait for the socket is outside it, so that other threads get their turn.
void RakPeer::Service()
{
    while (!m_Quit)
    {
        {
            Mutex::AutoLock lock(m_HostLock);
            ENetEvent event;
            while (enet_host_service(m_Host, &event, 0) > 0)
            {
                ENetPeer* peer = event.peer;
                if (event.type == ENET_EVENT_TYPE_CONNECT)
                {
                    Connection* connection = static_cast<Connection*>(peer->data);
                    if (connection == nullptr || !connection->initiated)
                    {
                        // Someone connects to us: nothing is theirs until the handshake is answered, and
                        // the handshake's time runs from its first datagram.
                        if (connection == nullptr)
                            connection = TrackIncoming(peer);
                        enet_peer_timeout(peer, 0, m_TimeoutMilliseconds, m_TimeoutMilliseconds);
                        continue;
                    }
                    // ENet's connection stands, and the peer's own handshake starts here. Send
                    // skips this slot until the reply sets accepted.
                    BitStream request;
                    request.Write(uint8_t(kControlRequest));
                    request.Write(m_Guid);
                    request.Write(uint32_t(connection->password.size()));
                    request.WriteBytes(connection->password.data(), connection->password.size());
                    SendControl(peer, request);
                }
                else if (event.type == ENET_EVENT_TYPE_DISCONNECT)
                {
                    // A close by this side is silent, and a refusal was already reported by
                    // HandleControl. For the rest, an accepted connection ends as a notification
                    // or a loss, and an unaccepted one is reported only if this side began it.
                    Connection* connection = static_cast<Connection*>(peer->data);
                    if (connection != nullptr && !connection->closedByUs && !connection->refused)
                    {
                        if (connection->accepted)
                            Queue(event.data == kDisconnectNotified ? ID_DISCONNECTION_NOTIFICATION
                                                                    : ID_CONNECTION_LOST,
                                  peer);
                        else if (connection->initiated)
                            Queue(ID_CONNECTION_ATTEMPT_FAILED, peer);
                    }
                    if (connection != nullptr)
                        Forget(peer);
                }
                else if (event.type == ENET_EVENT_TYPE_RECEIVE)
                {
                    if (peer->data != nullptr)
                    {
                        if (event.channelID == kChannelControl)
                            HandleControl(peer, event.packet->data, event.packet->dataLength);
                        else
                            HandleUserPacket(peer, event.packet->data, event.packet->dataLength);
                    }
                    // ENet hands a received packet over to us, so it is destroyed even when the
                    // slot has no Connection. The handlers copy what they need.
                    enet_packet_destroy(event.packet);
                }
            }
            // Handshakes that got no answer in time, and the clock pings of live connections.
            uint64_t now = GetTime();
            // A quarter of the time-out, at most one second: 10000 ms gives 1000 and 2000 ms gives
            // 500.
            uint32_t pingInterval = m_TimeoutMilliseconds / 4 < 1000 ? m_TimeoutMilliseconds / 4 : 1000;
            for (size_t i = 0; i < m_Host->peerCount; ++i)
            {
                ENetPeer* peer = &m_Host->peers[i];
                Connection* connection = static_cast<Connection*>(peer->data);
                const bool incomingHandshake =
                    connection == nullptr || (!connection->initiated && !connection->accepted);
                if (incomingHandshake && peer->state == ENET_PEER_STATE_DISCONNECTED)
                {
                    // The transport gave up on a handshake without telling.
                    if (connection != nullptr)
                        Forget(peer);
                    continue;
                }
                // A handshake the transport still holds gets the peer's own time-out too; a slot the
                // transport reused for another handshake starts afresh.
                if (connection == nullptr)
                    connection = TrackIncoming(peer);
                else if (incomingHandshake && !connection->refused &&
                         connection->connectID != peer->connectID)
                {
                    Forget(peer);
                    connection = TrackIncoming(peer);
                }
                // A handshake tracked just now started after `now` was read; its time has not yet begun.
                if (!connection->accepted && !connection->refused &&
                    now > connection->startTime + m_TimeoutMilliseconds)
                {
                    // The notice is queued while the Connection still exists; the reset then frees
                    // the slot without raising an event.
                    if (connection->initiated)
                        Queue(ID_CONNECTION_ATTEMPT_FAILED, peer);
                    Forget(peer);
                    enet_peer_reset(peer);
                    continue;
                }
                if (connection->accepted && peer->state == ENET_PEER_STATE_CONNECTED &&
                    now - connection->lastPing >= pingInterval)
                {
                    // The same time is the ping's content, which the other side sends back, so no
                    // list of open pings is needed.
                    connection->lastPing = now;
                    BitStream ping;
                    ping.Write(uint8_t(kControlPing));
                    ping.Write(now);
                    SendControl(peer, ping);
                }
            }
            enet_host_flush(m_Host);
        }
        // A datagram ends the wait early. Without one it lasts about 2 ms, which bounds how long a
        // message given to Send waits for the next pass.
        uint32_t wait = ENET_SOCKET_WAIT_RECEIVE;
        enet_socket_wait(m_Host->socket, &wait, 2);
    }
}

// The flags decide what is valid: a request counts on a slot this side did not begin and a reply
// on one it did, each until the slot is accepted or refused. Pings and pongs count after
// acceptance. Other messages are ignored.
void RakPeer::HandleControl(ENetPeer* peer, const uint8_t* data, size_t size)
{
    Connection* connection = static_cast<Connection*>(peer->data);
    BitStream stream(data, size);
    uint8_t type = 0;
    if (!stream.Read(type))
        return;
    if (type == kControlRequest && !connection->initiated && !connection->accepted && !connection->refused)
    {
        uint64_t guid = 0;
        uint32_t length = 0;
        if (!stream.Read(guid) || !stream.Read(length) || length > kMaxPasswordLength ||
            length > stream.GetNumberOfUnreadBits() / 8)
            return;
        char password[kMaxPasswordLength];
        stream.ReadBytes(password, length);
        uint8_t answer = ID_CONNECTION_REQUEST_ACCEPTED;
        unsigned incoming = 0;
        bool known = false;
        // Only accepted slots count, so the one being answered does not count itself: with a limit
        // of 2 and one incoming connection, it gets in.
        for (size_t i = 0; i < m_Host->peerCount; ++i)
        {
            Connection* other = static_cast<Connection*>(m_Host->peers[i].data);
            if (other == nullptr || !other->accepted)
                continue;
            known |= other->guid == guid;
            incoming += other->initiated ? 0 : 1;
        }
        bool banned = false;
        for (uint32_t address : m_Banned)
            banned |= address == peer->address.host;
        // The whole password is compared, so its length and contents take the same time to refuse.
        uint8_t difference = length == m_Password.size() ? 0 : 1;
        for (size_t i = 0; i < m_Password.size(); ++i)
            difference |= uint8_t(m_Password[i] ^ (i < length ? password[i] : 0));
        // The order decides which reason is given when several apply: a ban hides a wrong
        // password, and both hide that the peer is full.
        if (banned)
            answer = ID_CONNECTION_BANNED;
        else if (difference != 0)
            answer = ID_INVALID_PASSWORD;
        else if (known || guid == m_Guid)
            answer = ID_ALREADY_CONNECTED;
        else if (incoming >= m_MaxIncoming)
            answer = ID_NO_FREE_INCOMING_CONNECTIONS;
        BitStream reply;
        reply.Write(uint8_t(kControlReply));
        reply.Write(answer);
        reply.Write(m_Guid);
        SendControl(peer, reply);
        if (answer != ID_CONNECTION_REQUEST_ACCEPTED)
        {
            connection->refused = true;
            // disconnect_later waits until the reply has gone out; a plain disconnect would
            // discard it, and the other side would not learn the reason.
            enet_peer_disconnect_later(peer, kDisconnectRefused);
            return;
        }
        connection->guid = guid;
        connection->accepted = true;
        Queue(ID_NEW_INCOMING_CONNECTION, peer);
    }
    else if (type == kControlReply && connection->initiated && !connection->accepted && !connection->refused)
    {
        uint8_t answer = 0;
        uint64_t guid = 0;
        if (!stream.Read(answer) || !stream.Read(guid))
            return;
        connection->guid = guid;
        if (answer == ID_CONNECTION_REQUEST_ACCEPTED)
            connection->accepted = true;
        else
        {
            // Set so that the disconnect event queues no second packet beside the answer.
            connection->refused = true;
            enet_peer_disconnect(peer, kDisconnectRefused);
        }
        Queue(answer, peer);
    }
    else if (type == kControlPing && connection->accepted)
    {
        uint64_t sent = 0;
        if (!stream.Read(sent))
            return;
        BitStream pong;
        pong.Write(uint8_t(kControlPong));
        // The sender's time goes back unchanged, next to ours, so it can work out both the round
        // trip and the clock difference from one message.
        pong.Write(sent);
        pong.Write(GetTime());
        SendControl(peer, pong);
    }
    else if (type == kControlPong && connection->accepted)
    {
        uint64_t sent = 0;
        uint64_t remote = 0;
        uint64_t now = GetTime();
        // A sent time later than now would make the unsigned subtraction wrap round, so such a
        // pong is ignored.
        if (!stream.Read(sent) || !stream.Read(remote) || sent > now)
            return;
        uint64_t roundTrip = now - sent;
        // The first pong sets the average and later ones weigh a quarter: 100 followed by 140
        // gives (300 + 140) / 4 = 110.
        connection->averagePing =
            connection->averagePing < 0 ? int(roundTrip) : (connection->averagePing * 3 + int(roundTrip)) / 4;
        // The remote clock read half a round trip before now.
        connection->clockOffset = int64_t(sent + roundTrip / 2) - int64_t(remote);
        // Sent 1000, now 1040 and remote 5020 give 1020 - 5020 = -4000, and HandleUserPacket then
        // turns the remote's stamp 5100 into 1100.
        connection->offsetKnown = true;
    }
}

void RakPeer::HandleUserPacket(ENetPeer* peer, const uint8_t* data, size_t size)
{
    Connection* connection = static_cast<Connection*>(peer->data);
    // Nothing of a peer that has not been let in reaches the engine.
    if (!connection->accepted || size == 0)
        return;
    // What this peer says of connections and punch-throughs comes from this peer only.
    if (IsOwnNotice(data[0]) || (data[0] == ID_TIMESTAMP && size >= 10 && IsOwnNotice(data[9])))
        return;
    if (data[0] != ID_TIMESTAMP)
    {
        QueueCopy(data, size, AddressOf(peer->address), connection->guid);
        return;
    }
    if (size < 10)
        return;
    // The sender's clock becomes ours.
    BitStream stamp(data + 1, 8);
    uint64_t time = 0;
    stamp.Read(time);
    // The offset is our clock minus the sender's, so adding it gives our time. It is 0 before the
    // first pong, and the stamp then passes unchanged.
    time = uint64_t(int64_t(time) + connection->clockOffset);
    BitStream converted;
    converted.Write(uint8_t(ID_TIMESTAMP));
    converted.Write(time);
    converted.WriteBytes(data + 9, size - 9);
    QueueCopy(converted.GetData(), converted.GetNumberOfBytesUsed(), AddressOf(peer->address),
              connection->guid);
}
} // namespace RakNet
