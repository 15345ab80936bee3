/*
 * Registers a running game with a master server and fetches the list of registered games from it.
 * Registration travels over the game host's peer, which the host provider supplies, while queries
 * use the interface's own m_Peer. If the needed connection is missing, a call starts it, sets a
 * pending flag and leaves; ProcessPacket repeats the call with the stored texts when the
 * connection is accepted. NetworkUpdate has to run regularly, since it sends the periodic host
 * updates and receives from m_Peer. Both paths share m_MasterServerAddress and m_GameType.
 */
#include "Runtime/Networking/Legacy/MasterServerInterface.h"

#include "Platform/RakNet/BitStream.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Networking/Legacy/LocalAddress.h"
#include "Runtime/SceneGraph/GameObjects/GameObjectQueries.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageData.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

#include <arpa/inet.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <sys/socket.h>

PLIMO_REGISTER_CLASS(MasterServerInterface, 155);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(MasterServerInterface)

const uint8_t MasterServerInterface::kVersion[3] = {2, 0, 0};

namespace
{
// Both are null until SetMasterServerHostProvider is called; without a provider there is no host
// peer, so registration is refused.
MasterServerHostProvider s_HostProvider = nullptr;
MasterServerRedirectHandler s_RedirectHandler = nullptr;
char s_DefaultHostName[256] = "";

double MasterServerSeconds()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}
MasterServerInterface::Clock s_MasterServerClock = &MasterServerSeconds;

void BroadcastMasterEvent(const MessageDef& message, int value)
{
    MessageData data;
    data.SetInt(value);
    BroadcastMessageToAllObjects(message, data);
}
MasterServerInterface::EventSender s_SendMasterEvent = &BroadcastMasterEvent;

// Resets the state first, so nothing from an earlier call remains when the provider is absent or
// declines. True guarantees a non-null peer, which callers use without a further check.
bool CurrentHostState(MasterServerHostState& state)
{
    state = MasterServerHostState();
    return s_HostProvider != nullptr && s_HostProvider(state) && state.peer != nullptr;
}

// Taking the array by reference keeps its size in the type, so sizeof yields 32 and not the size
// of a pointer.
void MasterAddressText(const RakNet::SystemAddress& address, char (&text)[32], bool withPort = true)
{
    address.ToString(text, sizeof(text), withPort);
}

bool IsLoopbackMaster(const RakNet::SystemAddress& address)
{
    return (ntohl(address.binaryAddress) >> 24) == 127;
}

// The order is shared with the type table below, the cell indexes in RefreshHostCells and the row
// enum; a column added or moved in one has to change in the others.
const char* const kHostCellNames[MasterServerInterface::kHostCellCount] = {
    "NAT", "Game name", "Connected players", "Player limit", "Password protected", "IP address", "Port", "Comment"};
const RakNet::CellType kHostCellTypes[MasterServerInterface::kHostCellCount] = {
    RakNet::kCellNumeric, RakNet::kCellString, RakNet::kCellNumeric, RakNet::kCellNumeric,
    RakNet::kCellNumeric, RakNet::kCellBinary, RakNet::kCellNumeric, RakNet::kCellString};

// Cells of a returned row: 0-3 the master server's own, then the host's in the order it sent them.
enum
{
    // Host column i comes back as cell 4 + i: the IP addresses are column 5 and so cell 9. The
    // guid in cell 12 follows the host's eight columns, which makes 13 cells.
    kRowNat = 4,
    kRowGameName,
    kRowConnectedPlayers,
    kRowPlayerLimit,
    kRowPasswordProtected,
    kRowAddresses,
    kRowPort,
    kRowComment,
    kRowGuid,
    kRowCellCount
};

int32_t HostCellInteger(const RakNet::DatabaseCell& cell)
{
    // Converting a double outside the int32 range is undefined in C++, so such numbers become 0,
    // as do NaN, infinities and empty cells. For example 3000000000 gives 0, while 7.9 is cut to
    // 7.
    if (cell.isEmpty || !std::isfinite(cell.number) || cell.number < -2147483648.0 || cell.number > 2147483647.0)
        return 0;
    return int32_t(cell.number);
}

// The bytes need not end in a NUL, so the scan stops at the end of the cell as well; an empty cell
// gives an empty string.
core::string HostCellText(const RakNet::DatabaseCell& cell)
{
    size_t length = 0;
    while (length < cell.bytes.size() && cell.bytes[length] != 0)
        ++length;
    return core::string(reinterpret_cast<const char*>(cell.bytes.data()), length, kMemNetwork);
}
} // namespace

void SetMasterServerHostProvider(MasterServerHostProvider provider, MasterServerRedirectHandler redirect)
{
    s_HostProvider = provider;
    s_RedirectHandler = redirect;
}

void SetDefaultMasterServerHostName(const char* name)
{
    // A name longer than 255 characters is cut, and null becomes the empty name, with which
    // ResolveMasterServer does no lookup.
    std::snprintf(s_DefaultHostName, sizeof(s_DefaultHostName), "%s", name != nullptr ? name : "");
}

const char* GetDefaultMasterServerHostName()
{
    return s_DefaultHostName;
}

void MasterServerInterface::SetClockForTests(Clock clock)
{
    s_MasterServerClock = clock != nullptr ? clock : &MasterServerSeconds;
}

void MasterServerInterface::SetEventSenderForTests(EventSender sender)
{
    s_SendMasterEvent = sender != nullptr ? sender : &BroadcastMasterEvent;
}

// Column names and types are fixed here once; later refreshes replace just the cell values. The
// query time starts at the present so that the idle limit in NetworkUpdate has a sensible starting
// point.
MasterServerInterface::MasterServerInterface(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
    m_Peer = PLIMO_NEW(RakNet::RakPeer, kMemNetwork);
    m_MasterServerAddress.port = kDefaultMasterServerPort;
    m_LastQueryTime = s_MasterServerClock();
    for (int i = 0; i < kHostCellCount; ++i)
    {
        m_HostCells[i].columnName.assign(kHostCellNames[i]);
        m_HostCells[i].type = kHostCellTypes[i];
    }
}

// The clients are detached before the peer goes away, since they refer to it. The update client
// may sit on the host's peer, which is not owned here and is therefore neither shut down nor
// deleted.
MasterServerInterface::~MasterServerInterface()
{
    m_QueryClient.Detach();
    m_UpdateClient.Detach();
    if (m_Peer != nullptr)
    {
        m_Peer->Shutdown();
        PLIMO_DELETE(m_Peer, kMemNetwork);
        m_Peer = nullptr;
    }
}

template <class TransferFunction>
void MasterServerInterface::Transfer(TransferFunction&)
{
    // The interface's settings are made at run time; the stored manager holds nothing.
}

// Asks the provider directly and not through CurrentHostState, because the debug level is wanted
// even when the state has no peer.
bool MasterServerInterface::Debug(int level) const
{
    MasterServerHostState state;
    return s_HostProvider != nullptr && s_HostProvider(state) && state.debugLevel >= level;
}

// Takes dotted IPv4 text only. Null, empty or other text, a host name included, clears the
// address, so the next use looks up the default host name. The port is left as it is.
void MasterServerInterface::SetAddress(const char* address)
{
    in_addr parsed;
    if (address == nullptr || address[0] == '\0' || inet_pton(AF_INET, address, &parsed) != 1)
    {
        m_MasterServerAddress.binaryAddress = RakNet::UNASSIGNED_SYSTEM_ADDRESS.binaryAddress;
        return;
    }
    m_MasterServerAddress.binaryAddress = parsed.s_addr;
}

core::string MasterServerInterface::GetAddress() const
{
    if (m_MasterServerAddress.binaryAddress == RakNet::UNASSIGNED_SYSTEM_ADDRESS.binaryAddress)
        return core::string(kMemString);
    char text[32];
    MasterAddressText(m_MasterServerAddress, text, false);
    return core::string(text);
}

// The lookup result is kept in m_MasterServerAddress, so later calls return at once and GetAddress
// reports it. getaddrinfo blocks the calling thread until it has an answer.
bool MasterServerInterface::ResolveMasterServer()
{
    if (m_MasterServerAddress.binaryAddress != RakNet::UNASSIGNED_SYSTEM_ADDRESS.binaryAddress)
        return true;
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (s_DefaultHostName[0] == '\0' || getaddrinfo(s_DefaultHostName, nullptr, &hints, &found) != 0 ||
        found == nullptr)
    {
        LogReport(kLogModeError, 0,
                  "Cannot resolve master server address, you must be connected to the internet before using it "
                  "or set the address to something accessible to you.");
        return false;
    }
    // The AF_INET hint guarantees that the result holds a sockaddr_in, which makes the cast valid.
    // The first address found is taken, and it is copied before the list is freed.
    m_MasterServerAddress.binaryAddress = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
}

// True means that the host's peer is connected now and the caller may send. False means that the
// caller has to stop: the address is unknown, or a connection was just requested and RegisterHost
// is run again when it is accepted.
bool MasterServerInterface::ConnectHostPeer(const MasterServerHostState& state)
{
    if (!ResolveMasterServer())
        return false;
    if (state.peer->IsActive() && state.peer->IsConnected(m_MasterServerAddress))
        return true;
    char host[32];
    MasterAddressText(m_MasterServerAddress, host, false);
    if (!state.peer->Connect(host, m_MasterServerAddress.port, "", 0))
    {
        LogReport(kLogModeError, 0, "Internal error while attempting to connect to master server\n");
        s_SendMasterEvent(kOnFailedToConnectToMasterServer, -5);
    }
    m_RegistrationPending = true;
    if (Debug(1))
        LogReport(kLogModeLog, 0, "Attempting to connect to master server at %s:%d", host,
                  int(m_MasterServerAddress.port));
    return false;
}

// Builds the row afresh, stores the cells that differ and tells whether there is something to
// send. SendHostUpdate skips the message on false; RegisterHost ignores the answer and sends in
// either case.
bool MasterServerInterface::RefreshHostCells(const MasterServerHostState& state)
{
    RakNet::DatabaseCell cells[kHostCellCount];
    cells[0].SetNumber(state.useNat ? 1 : 0);
    cells[1].SetText(m_GameName.c_str());
    // The host itself plays unless the server is dedicated. With 3 clients and 7 allowed
    // connections the row shows 4 of 8 players, on a dedicated server 3 of 7.
    cells[2].SetNumber(state.connectedPlayers + (m_DedicatedServer ? 0 : 1));
    cells[3].SetNumber(state.maxConnections + (m_DedicatedServer ? 0 : 1));
    cells[4].SetNumber(state.passwordProtected ? 1 : 0);
    char addresses[10][16];
    const int count = GetInterfaceAddresses(addresses);
    if (count <= 0)
    {
        LogReport(kLogModeError, 0, "Could not retrieve internal IP address. Host registration failed.");
        cells[5].SetBinary(nullptr, 0);
    }
    else
    {
        // Each address fills a slot of 16 bytes, so two addresses make a cell of 32 bytes, which
        // ReadHostList splits again. The zeroed buffer supplies the NUL after at most 15
        // characters and keeps equal address lists byte for byte equal in the comparison below.
        uint8_t padded[10 * 16] = {};
        for (int i = 0; i < count; ++i)
            std::strncpy(reinterpret_cast<char*>(padded) + i * 16, addresses[i], 15);
        cells[5].SetBinary(padded, size_t(count) * 16);
    }
    cells[6].SetNumber(state.peer->GetLocalPort());
    cells[7].SetText(m_Comment.c_str());
    // While m_HostCellsSent is false the row counts as changed even if the cells are equal; a lost
    // connection or a redirect clears the flag to get the whole row sent again.
    bool changed = !m_HostCellsSent;
    // The loop runs on after the first difference, because each differing cell has to be copied.
    for (int i = 0; i < kHostCellCount; ++i)
        if (!(m_HostCells[i].cell == cells[i]))
        {
            changed = true;
            m_HostCells[i].cell = cells[i];
        }
    return changed;
}

bool MasterServerInterface::SendRowUpdate(const MasterServerHostState& state, bool withRowId)
{
    // The peer comes from the provider's present answer, so the client is attached anew for each
    // send.
    m_UpdateClient.Attach(state.peer);
    const bool sent = m_UpdateClient.UpdateRow(kVersion, sizeof(kVersion), m_GameType.c_str(), withRowId,
                                               uint32_t(m_RowId), m_HostCells, kHostCellCount,
                                               m_MasterServerAddress);
    m_HostCellsSent = true;
    return sent;
}

void MasterServerInterface::RegisterHost(const char* gameType, const char* gameName, const char* comment)
{
    // Calls are dropped silently while a connection attempt is under way or within two seconds of
    // the last update. ProcessPacket therefore has to clear m_RegistrationPending before it calls
    // again.
    if (m_RegistrationPending || s_MasterServerClock() - m_LastUpdateTime < 2.0)
        return;
    if (gameType == nullptr || gameType[0] == '\0')
    {
        LogReport(kLogModeError, 0, "Empty game type given during host registration, aborting");
        s_SendMasterEvent(kOnMasterServerEvent, kMasterServerEmptyGameType);
        return;
    }
    if (gameName == nullptr || gameName[0] == '\0')
    {
        LogReport(kLogModeError, 0, "Empty game name given during host registration, aborting");
        s_SendMasterEvent(kOnMasterServerEvent, kMasterServerEmptyGameName);
        return;
    }
    MasterServerHostState state;
    // Local port 0 means that the peer is not bound, and a row with that port would be refused as
    // malformed by ReadHostList.
    if (!CurrentHostState(state) || !state.peer->IsActive() || state.peer->GetLocalPort() == 0)
    {
        LogReport(kLogModeError, 0, "It's not possible to register a host until it is running.");
        s_SendMasterEvent(kOnMasterServerEvent, kMasterServerHostNotRunning);
        return;
    }
    // The stored texts may be the arguments themselves (a reconnect registers again with them).
    const core::string type(gameType, kMemNetwork), name(gameName, kMemNetwork),
        text(comment != nullptr ? comment : "", kMemNetwork);
    // Stored before connecting, because the repeated call after the connection is accepted takes
    // its arguments from these members.
    m_GameType = type;
    m_GameName = name;
    m_Comment = text;
    m_UpdateClient.Attach(state.peer);
    if (!ConnectHostPeer(state))
        return;
    RefreshHostCells(state);
    // Set once the connection stands, not when it is merely requested; otherwise the two-second
    // limit could drop the repeated call.
    m_LastUpdateTime = s_MasterServerClock();
    // A registration goes without a row id, even if one is known from earlier, and so asks for a
    // new row.
    SendRowUpdate(state, false);
    if (Debug(2))
        LogReport(kLogModeLog, 0,
                  "Sent host registration to master server, registering a %sNAT assisted game as\n \"%s\", %d, %d, "
                  "%s, \"%s\"",
                  state.useNat ? "" : "non-", m_GameName.c_str(), HostCellInteger(m_HostCells[2].cell),
                  HostCellInteger(m_HostCells[3].cell),
                  state.passwordProtected ? "password protected" : "not password protected", m_Comment.c_str());
    m_Registered = true;
}

// Sends the row when something in it has changed. Without a connection it leaves after
// ConnectHostPeer has asked for one, and the row then goes out through RegisterHost. When nothing
// changed the update time stays, so NetworkUpdate looks again on its next call and not a full
// interval later.
void MasterServerInterface::SendHostUpdate()
{
    MasterServerHostState state;
    if (!CurrentHostState(state) || !ConnectHostPeer(state))
        return;
    if (!RefreshHostCells(state))
        return;
    m_LastUpdateTime = s_MasterServerClock();
    // -1 stands for no id received yet; the update then goes out as a new row.
    const bool withRowId = m_RowId != -1;
    SendRowUpdate(state, withRowId);
    if (Debug(1))
    {
        if (withRowId)
            LogReport(kLogModeLog, 0, "Sent host update to master server with identifier %d", m_RowId);
        else
            LogReport(kLogModeLog, 0, "Sent new host update to master server");
    }
    m_Registered = true;
}

// The row can be removed at the master server only over a live connection, but the local
// registration is cleared in either case. The removal comes first because it needs the game type
// and row id that are reset below. Clearing m_Registered also stops the periodic updates.
void MasterServerInterface::UnregisterHost()
{
    MasterServerHostState state;
    if (CurrentHostState(state) && state.peer->IsConnected(m_MasterServerAddress))
    {
        RakNet::LightweightDatabaseClient remover;
        remover.Attach(state.peer);
        remover.RemoveRow(m_GameType.c_str(), uint32_t(m_RowId), m_MasterServerAddress);
        if (state.isServer)
            m_UpdateClient.Detach();
    }
    m_RowId = -1;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_Registered = false;
    m_HostCellsSent = false;
}

void MasterServerInterface::QueryHostList(const char* gameType)
{
    // Noted before the checks, so that even a call that is dropped as pending postpones the idle
    // shutdown in NetworkUpdate.
    m_LastQueryTime = s_MasterServerClock();
    if (m_QueryPending)
        return;
    if (gameType == nullptr || gameType[0] == '\0')
    {
        LogReport(kLogModeError, 0, "Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    // Copied first, since gameType may point into m_GameType itself and would not survive the
    // assignment.
    const core::string type(gameType, kMemNetwork);
    m_GameType = type;
    if (!ResolveMasterServer())
        return;
    // On a standing connection the query goes out at once, and the reply reaches ReadHostList.
    // Otherwise the rest of the method connects, and this branch is taken when ProcessPacket calls
    // again.
    if (m_Peer->IsActive() && m_Peer->IsConnected(m_MasterServerAddress))
    {
        m_QueryClient.Attach(m_Peer);
        m_QueryClient.QueryTable(kVersion, sizeof(kVersion), m_GameType.c_str(), m_MasterServerAddress);
        return;
    }
    // A master server on this machine is reached from the loopback address only.
    if (!m_Peer->IsActive() && !m_Peer->Startup(1, 0, IsLoopbackMaster(m_MasterServerAddress) ? "127.0.0.1" : nullptr))
        s_SendMasterEvent(kOnFailedToConnectToMasterServer, -2);
    m_QueryClient.Attach(m_Peer);
    char host[32];
    MasterAddressText(m_MasterServerAddress, host, false);
    if (!m_Peer->Connect(host, m_MasterServerAddress.port, "", 0))
    {
        if (m_Peer->IsActive() && m_Peer->GetNumberOfConnections() >= m_Peer->GetMaximumNumberOfPeers())
            LogReport(kLogModeError, 0, "Internal error while connecting to master server. Too many connected peers.");
        else
        {
            LogReport(kLogModeError, 0, "Internal error while attempting to connect to master server.");
            s_SendMasterEvent(kOnFailedToConnectToMasterServer, -3);
        }
    }
    m_QueryPending = true;
}

// Closes the query connection but keeps the peer object, so that QueryHostList can start it again.
// The host's peer is not touched.
void MasterServerInterface::ShutdownOwnPeer()
{
    m_Peer->Shutdown();
}

void MasterServerInterface::CloseQueryConnection()
{
    ShutdownOwnPeer();
    m_QueryClient.Detach();
}

// Replaces the list with the reply's rows. The old list is dropped before parsing, so an
// unreadable reply leaves it empty, and the event is sent in that case too, which lets a listener
// stop waiting. A table with fewer than 13 columns is not read, because the cells are taken by
// fixed index up to 12.
void MasterServerInterface::ReadHostList(const RakNet::Packet& packet)
{
    m_HostList.clear();
    RakNet::BitStream stream(packet.data, packet.length);
    stream.IgnoreBits(8);
    RakNet::DatabaseTable table;
    if (table.Deserialize(stream) && table.GetColumns().size() >= kRowCellCount)
    {
        for (const RakNet::DatabaseRow* row : table.GetRows())
        {
            const dynamic_array<RakNet::DatabaseCell>& cells = row->cells;
            const RakNet::DatabaseCell& addresses = cells[kRowAddresses];
            // A host without a name, address, port or guid could not be shown or joined, so its
            // row is skipped and the others are kept. A port outside the int32 range is caught
            // too, since HostCellInteger makes it 0.
            if (cells[kRowGameName].isEmpty || cells[kRowGameName].bytes.empty() || addresses.isEmpty ||
                addresses.bytes.empty() || HostCellInteger(cells[kRowPort]) == 0 || cells[kRowGuid].isEmpty ||
                cells[kRowGuid].bytes.empty())
            {
                LogReport(kLogModeError, 0, "Received malformed data in the host list from the master server\n");
                continue;
            }
            HostData host;
            host.useNat = HostCellInteger(cells[kRowNat]);
            // Taken from the last query or registration, not from the row.
            host.gameType = m_GameType;
            host.gameName = HostCellText(cells[kRowGameName]);
            host.connectedPlayers = HostCellInteger(cells[kRowConnectedPlayers]);
            host.playerLimit = HostCellInteger(cells[kRowPlayerLimit]);
            // A cell of 32 bytes gives two addresses; one of 40 bytes fits no slot layout, so the
            // host is listed with an empty address list.
            if (addresses.bytes.size() % 16 != 0)
                LogReport(kLogModeError, 0, "Malformed data inside IP information packet. Size was %f",
                          double(addresses.bytes.size()));
            else
                for (size_t at = 0; at < addresses.bytes.size(); at += 16)
                {
                    const char* text = reinterpret_cast<const char*>(addresses.bytes.data() + at);
                    size_t length = 0;
                    // The scan stops after 16 bytes because a slot from the network may lack its
                    // NUL.
                    while (length < 16 && text[length] != '\0')
                        ++length;
                    if (length == 0)
                        break;
                    host.m_IP.push_back(core::string(text, length, kMemNetwork));
                }
            host.port = HostCellInteger(cells[kRowPort]);
            host.passwordProtected = HostCellInteger(cells[kRowPasswordProtected]) != 0;
            host.comment = HostCellText(cells[kRowComment]);
            host.guid = HostCellText(cells[kRowGuid]);
            m_HostList.push_back(host);
        }
    }
    s_SendMasterEvent(kOnMasterServerEvent, kMasterServerHostListReceived);
}

// Handles one message from the master server, whichever peer it came in on. A case that returns
// has dealt with the message; one that breaks, such as a message too short for its fields, is
// reported as unknown at the end. The packet stays the caller's to free.
void MasterServerInterface::ProcessPacket(const RakNet::Packet& packet)
{
    char sender[32];
    MasterAddressText(packet.systemAddress, sender);
    const int id = packet.length > 0 ? packet.data[0] : -1;
    MasterServerHostState state;
    const bool isServer = CurrentHostState(state) && state.isServer;
    RakNet::BitStream stream(packet.data, packet.length);
    stream.IgnoreBits(8);
    switch (id)
    {
    case RakNet::ID_CONNECTION_REQUEST_ACCEPTED:
        if (Debug(1))
            LogReport(kLogModeLog, 0, "Connected to master server at %s", sender);
        // The flag is cleared before the call, because RegisterHost returns at once while it is
        // set. The same holds for the query below, and both can be waiting for one connection.
        if (m_RegistrationPending)
        {
            m_RegistrationPending = false;
            const core::string type(m_GameType), name(m_GameName), comment(m_Comment);
            RegisterHost(type.c_str(), name.c_str(), comment.c_str());
        }
        if (m_QueryPending)
        {
            m_QueryPending = false;
            const core::string type(m_GameType);
            QueryHostList(type.c_str());
        }
        return;
    case RakNet::ID_CONNECTION_ATTEMPT_FAILED:
        LogReport(kLogModeError, 0, "Failed to connect to master server at %s", sender);
        s_SendMasterEvent(kOnFailedToConnectToMasterServer, 15);
        m_RegistrationPending = false;
        m_QueryPending = false;
        return;
    case RakNet::ID_ALREADY_CONNECTED:
        LogReport(kLogModeError, 0,
                  "Already connected to the master server, the server probably hasn't cleaned up because of an "
                  "abrupt disconnection.");
        s_SendMasterEvent(kOnFailedToConnectToMasterServer, 16);
        m_QueryPending = false;
        return;
    case RakNet::ID_DISCONNECTION_NOTIFICATION:
        if (Debug(1))
            LogReport(kLogModeLog, 0, "Disconnected from master server");
        s_SendMasterEvent(kOnDisconnectedFromMasterServer, 19);
        m_QueryPending = false;
        return;
    case RakNet::ID_CONNECTION_LOST:
        // A host has to stay listed, so it reconnects by itself. The connection is gone, so
        // SendHostUpdate first requests a new one, and the row follows from RegisterHost on
        // acceptance. Otherwise the loss is just reported by event.
        if (isServer)
        {
            if (Debug(1))
                LogReport(kLogModeLog, 0, "Lost connection to master server, reconnecting and resending host info");
            m_RegistrationPending = false;
            m_QueryPending = false;
            m_HostCellsSent = false;
            SendHostUpdate();
        }
        else
        {
            LogReport(kLogModeError, 0, "Connection with master server lost");
            s_SendMasterEvent(kOnDisconnectedFromMasterServer, 20);
            m_QueryPending = false;
        }
        return;
    case RakNet::ID_CONNECTION_BANNED:
        LogReport(kLogModeError, 0, "Temporarily banned from the master server");
        s_SendMasterEvent(kOnFailedToConnectToMasterServer, 22);
        return;
    case RakNet::ID_DATABASE_QUERY_REPLY:
        if (Debug(1))
            LogReport(kLogModeLog, 0, "Incoming host list query response from master server.");
        ReadHostList(packet);
        return;
    case RakNet::ID_DATABASE_UNKNOWN_TABLE:
        LogReport(kLogModeError, 0, "Unkown game type");
        return;
    case RakNet::ID_DATABASE_INCORRECT_PASSWORD:
        LogReport(kLogModeError, 0, "Incorrect master server password");
        return;
    // With the id known, later host updates change this row and do not add another.
    case ID_MASTER_ROW_ID:
    {
        uint32_t rowId = 0;
        if (!stream.Read(rowId))
            break;
        if (Debug(1))
            LogReport(kLogModeLog, 0, "Received identifier %u from master server", rowId);
        s_SendMasterEvent(kOnMasterServerEvent, kMasterServerRegistrationSucceeded);
        m_RowId = int32_t(rowId);
        return;
    }
    case ID_MASTER_REDIRECT:
    {
        RakNet::SystemAddress update, facilitator;
        // Both addresses are read before anything changes, so a truncated redirect leaves the
        // present master server in use.
        if (!stream.ReadSystemAddress(update.binaryAddress, update.port) ||
            !stream.ReadSystemAddress(facilitator.binaryAddress, facilitator.port))
            break;
        // The old address is still needed after the switch: the redirect handler receives it, and
        // the host's connection to it has to be closed.
        const RakNet::SystemAddress old = m_MasterServerAddress;
        if (s_RedirectHandler != nullptr)
            s_RedirectHandler(facilitator, old);
        m_MasterServerAddress = update;
        // A pending flag belongs to the old server; left set, it would make the RegisterHost or
        // QueryHostList that follows return without doing anything.
        m_RegistrationPending = false;
        m_QueryPending = false;
        char updateText[32], facilitatorText[32];
        MasterAddressText(update, updateText);
        MasterAddressText(facilitator, facilitatorText);
        if (isServer)
        {
            state.peer->CloseConnection(old, true);
            if (Debug(1))
            {
                LogReport(kLogModeLog, 0, "Redirecting master server host updates to %s", updateText);
                LogReport(kLogModeLog, 0, "Changing facilitator location to %s", facilitatorText);
            }
            // The new server has no row for this game, so the whole row must go out although no
            // cell has changed.
            m_HostCellsSent = false;
            SendHostUpdate();
        }
        else
        {
            if (Debug(1))
            {
                LogReport(kLogModeLog, 0, "Redirecting master server host list queries to %s", updateText);
                LogReport(kLogModeLog, 0, "Changing facilitator location to %s", facilitatorText);
            }
            // The own peer is started for a single connection, so it is shut down to free that
            // place, and QueryHostList starts it again towards the new server.
            ShutdownOwnPeer();
            m_QueryClient.Detach();
            const core::string type(m_GameType);
            QueryHostList(type.c_str());
        }
        return;
    }
    case ID_MASTER_NOTICE:
    {
        uint32_t length = 0;
        // A length beyond what the notice holds is an unknown message, never a read past it.
        if (!stream.Read(length) || stream.GetNumberOfUnreadBits() / 8 < length)
            break;
        if (length >= 1)
        {
            core::string text(kMemNetwork);
            text.resize(length);
            stream.ReadBytes(&text[0], length);
            LogReport(kLogModeLog, 0, "Message from master server: %.*s", int(length), text.c_str());
        }
        return;
    }
    default:
        break;
    }
    LogReport(kLogModeError, 0, "Unknown message from master server (%s) %d", sender, id);
}

// The host update comes before the test of m_Peer, because it travels over the host's peer and
// must work while the own peer is idle.
void MasterServerInterface::NetworkUpdate()
{
    if (m_Peer == nullptr)
        return;
    const double now = s_MasterServerClock();
    // An update rate of 10 lets an update go out once more than 10 seconds have passed since the
    // last; 0 or less turns periodic updates off. While a connection attempt is pending the row is
    // left to RegisterHost.
    if (m_UpdateRate > 0 && m_Registered && now - m_LastUpdateTime > m_UpdateRate && m_GameName.size() >= 2 &&
        !m_RegistrationPending)
        SendHostUpdate();
    if (!m_Peer->IsActive())
        return;
    // Frees the connection to the master server when no game is registered and no query was made
    // for 20 seconds.
    if (!m_Registered && !m_RegistrationPending && now - m_LastQueryTime > 20.0)
        ShutdownOwnPeer();
    while (RakNet::Packet* packet = m_Peer->Receive())
    {
        ProcessPacket(*packet);
        // ProcessPacket may have shut the peer down, as on a redirect, but the peer object still
        // exists and takes its packet back.
        m_Peer->DeallocatePacket(packet);
    }
}

// Returns the interface to an unregistered state without destroying it: the peer object stays and
// can be started again. Since the address is reset too, the next use resolves the default host
// name unless SetAddress is called first.
void MasterServerInterface::NetworkOnQuit()
{
    ShutdownOwnPeer();
    m_QueryClient.Detach();
    m_UpdateClient.Detach();
    m_HostList.clear();
    m_MasterServerAddress = RakNet::SystemAddress();
    m_MasterServerAddress.port = kDefaultMasterServerPort;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_RegistrationPending = false;
    m_QueryPending = false;
    m_RowId = -1;
    m_Registered = false;
    m_HostCellsSent = false;
    m_UpdateRate = 10;
    m_DedicatedServer = false;
}

MasterServerInterface* GetMasterServerInterface()
{
    return static_cast<MasterServerInterface*>(GetGameManager(kMasterServerInterface));
}

// The manager may not exist, so the two free functions test for null and do nothing then.
void MasterServerNetworkUpdate()
{
    if (MasterServerInterface* master = GetMasterServerInterface())
        master->NetworkUpdate();
}

void MasterServerNetworkOnQuit()
{
    if (MasterServerInterface* master = GetMasterServerInterface())
        master->NetworkOnQuit();
}
