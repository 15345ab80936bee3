/*
 * Keeps the manager's own state: construction and teardown, settings serialisation, session reset,
 * group switches and lookups in the player table. A session ends through Disconnect, which shuts
 * the peer down, announces the loss and then has ResetPeerState return players, masks, buffered
 * RPCs and view bits to their unconnected values; the constructor and the quit handler take the
 * same path. Queries about a player resolve the proxied server and the own index first and scan
 * the table last. The asset map stays sorted by GUID because AddAssetPrefab is what fills it.
 */
#include "Runtime/Networking/Legacy/NetworkManager.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Networking/Legacy/MasterServerInterface.h"
#include "Runtime/Networking/Legacy/NetworkMessages.h"
#include "Runtime/Networking/Legacy/NetworkView.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/GameObjects/GameObjectQueries.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageData.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Shaders/Serialized/StoredMap.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>

PLIMO_REGISTER_CLASS(NetworkManager, 149);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(NetworkManager)

namespace
{
// Word by word, as the map orders its keys.
int CompareAssetGUIDs(const GUID& a, const GUID& b)
{
    // The first differing word decides: {1, 9, 0, 0} sorts before {2, 0, 0, 0}. AddAssetPrefab's
    // binary search depends on this order staying the same for as long as the map holds entries.
    for (int i = 0; i < 4; ++i)
        if (a.data[i] != b.data[i])
            return a.data[i] < b.data[i] ? -1 : 1;
    return 0;
}

double SecondsSinceStartup()
{
    // Captured on the first call, so time counts from there and that call returns nearly 0. The
    // steady clock cannot run backwards, which keeps these times above the -1.0 that
    // m_LastSendTime is reset to.
    static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

INetworkScripting* s_NetworkScripting = nullptr;
} // namespace

void SetNetworkScripting(INetworkScripting* scripting)
{
    // Only the pointer is stored: the installer keeps ownership and must keep the object alive
    // while it is installed. A later call replaces the earlier one, and null uninstalls it.
    s_NetworkScripting = scripting;
}

INetworkScripting* GetNetworkScripting()
{
    return s_NetworkScripting;
}

// Members are built in the order the class declares them, not the order listed here. m_Nat is
// declared after the containers but before the connection tester fields and m_PingQueue, so
// MakeNatCalls gets a manager whose later members do not exist yet and must not use them.
NetworkManager::NetworkManager(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Peer(PLIMO_NEW(RakNet::RakPeer, kMemNetwork)()),
      m_Clock(&SecondsSinceStartup), m_Players(kMemNetwork), m_RPCBuffer(kMemNetwork), m_InitIndices(kMemNetwork),
      m_NextState(kMemNetwork), m_UpdateRecipients(kMemNetwork), m_FullRecipients(kMemNetwork),
      m_SendingViews(kMemNetwork), m_SynchronisedViews(kMemNetwork), m_UnsynchronisedViews(kMemNetwork), m_AllViews(kMemNetwork),
      m_AssetToPrefab(kMemNetwork), m_Nat(MakeNatCalls(*this))
{
    // RPC packets come to the dispatcher, which reports why one could not be run.
    m_Peer->SetReturnRPCPackets(true);
    // The handlers are static, so this is passed along as the manager they belong to. The
    // registrations are made once for this peer object; Disconnect does not repeat them.
    m_Peer->RegisterAsRemoteProcedureCall("__RPCRequestViewIDBatch", &RPCRequestViewIDBatch, this);
    m_Peer->RegisterAsRemoteProcedureCall("__RPCReceiveViewIDBatch", &RPCReceiveViewIDBatch, this);
    m_Peer->RegisterAsRemoteProcedureCall("__RPCNetworkInstantiate", &RPCNetworkInstantiate, this);
    m_Peer->RegisterAsRemoteProcedureCall("__RPCNetworkDestroy", &RPCNetworkDestroy, this);
    m_MinimumAllocatableViewIDs = 100;
    // The peer type is still kDisconnected from its initialiser, so this resets the state without
    // broadcasting a disconnect message.
    Disconnect(0, true);
    m_Pool.Initialize(50, 100, 0, -1);
}

// The punch-through is detached and the peer shut down while the peer object still exists; only
// then is it deleted. The view lists do not own their views, so the views have their sent marks
// cleared and the lists are merely emptied.
NetworkManager::~NetworkManager()
{
    DeleteConnectionTester();
    m_Nat.m_Punchthrough.Detach();
    m_Peer->Shutdown();
    FreeBufferedRPCs();
    PLIMO_DELETE(m_Peer, kMemNetwork);
    for (NetworkView* view : m_AllViews)
        view->ClearInitialStateSent();
    m_SynchronisedViews.clear();
    m_UnsynchronisedViews.clear();
    m_AllViews.clear();
}

void NetworkManager::ResetDefaults()
{
    GlobalGameManager::ResetDefaults();
    m_DebugLevel = 0;
    m_Sendrate = 15.0f;
    m_AssetToPrefab.clear();
}

bool NetworkManager::AddAssetPrefab(const GUID& asset, int32_t prefab)
{
    // Entries before at sort below the asset and entries from end on sort above it, so at is the
    // insertion place once the two meet. With A, C, E stored and D to add: C is lower, at becomes
    // 2; E is higher, end becomes 2; D goes in at 2.
    size_t at = 0;
    size_t end = m_AssetToPrefab.size();
    while (at < end)
    {
        const size_t middle = at + (end - at) / 2;
        const int order = CompareAssetGUIDs(m_AssetToPrefab[middle].asset, asset);
        if (order == 0)
            return false;
        if (order < 0)
            at = middle + 1;
        else
            end = middle;
    }
    m_AssetToPrefab.insert(m_AssetToPrefab.begin() + at, AssetPrefab{asset, prefab});
    return true;
}

int32_t NetworkManager::GetPrefabForAsset(const GUID& asset) const
{
    // An entry stored with prefab 0 gives the same answer as a GUID that is not mapped.
    for (const AssetPrefab& entry : m_AssetToPrefab)
        if (entry.asset == asset)
            return entry.prefab;
    return 0;
}

template <class TransferFunction>
void NetworkManager::Transfer(TransferFunction& transfer)
{
    // The manager base stores nothing.
    if (!transfer.IsRemapPPtrTransfer())
    {
        // Plain numbers hold no object references, so a pass that only remaps references skips
        // them and visits the map alone.
        TRANSFER(m_DebugLevel);
        TRANSFER(m_Sendrate);
    }
    // The map is kept as raw instance IDs, so it is copied into PPtr pairs for the transfer to see
    // references. When reading, the copy starts empty.
    StoredMap<GUID, PPtr<GameObject>> stored;
    if (!transfer.IsReading())
        for (const AssetPrefab& entry : m_AssetToPrefab)
            stored.push_back(std::make_pair(entry.asset, PPtr<GameObject>(entry.prefab)));
    transfer.Transfer(stored, "m_AssetToPrefab");
    // Data without this field leaves the present map alone instead of emptying it. For a transfer
    // type that has GetWriteBack, its answer replaces this test, since references changed in the
    // local copy would otherwise be lost.
    bool changed = transfer.IsReading() && transfer.DidReadLastField();
    if constexpr (requires { transfer.GetWriteBack(); })
        changed = transfer.GetWriteBack();
    if (!changed)
        return;
    // A later entry of a GUID already mapped is dropped.
    m_AssetToPrefab.clear();
    // Adding one at a time restores the GUID order, whatever order the stored pairs came in.
    for (const auto& [asset, prefab] : stored)
        AddAssetPrefab(asset, prefab.GetInstanceID());
}

void NetworkManager::NetLog(int mode, const char* format, va_list arguments) const
{
    // Longer messages are cut to 2047 characters and stay terminated.
    char text[2048];
    std::vsnprintf(text, sizeof text, format, arguments);
    // The finished text goes through "%s" so that a percent sign inside it is not read as a format
    // again.
    LogReport(mode, GetInstanceID(), "%s", text);
}

void NetworkManager::NetError(const char* format, ...) const
{
    if (m_DebugLevel < 0)
        return;
    va_list arguments;
    va_start(arguments, format);
    NetLog(kLogModeError, format, arguments);
    va_end(arguments);
}

void NetworkManager::NetInfo(const char* format, ...) const
{
    // Testing the level first saves the formatting, but the caller has already evaluated the
    // arguments, such as an AddressText call.
    if (m_DebugLevel < 1)
        return;
    va_list arguments;
    va_start(arguments, format);
    NetLog(kLogModeLog, format, arguments);
    va_end(arguments);
}

void NetworkManager::NetFull(const char* format, ...) const
{
    if (m_DebugLevel < 2)
        return;
    va_list arguments;
    va_start(arguments, format);
    NetLog(kLogModeLog, format, arguments);
    va_end(arguments);
}

core::string NetworkManager::AddressText(const RakNet::SystemAddress& address)
{
    char text[64];
    address.ToString(text, sizeof text, true);
    return core::string(text, kMemNetwork);
}

void NetworkManager::Broadcast(const MessageDef& message, int value, bool withValue)
{
    MessageData data;
    if (withValue)
        data.SetInt(value);
    BroadcastMessageToAllObjects(message, data);
}

void NetworkManager::FreeBufferedRPCs()
{
    // The buffer owns its RPCs through raw pointers; clearing the array alone would leak them.
    for (BufferedRPC* rpc : m_RPCBuffer)
        PLIMO_DELETE(rpc, kMemNetwork);
    m_RPCBuffer.clear();
}

// Resets what belongs to one session. The incoming password, timeout, connection limit and proxy
// choice are not touched here, so they carry over unless the caller resets them.
void NetworkManager::ResetPeerState()
{
    m_Players.clear();
    m_PeerType = kDisconnected;
    m_MessageQueueRunning = true;
    m_SendGroupMask = 0;
    m_LevelPrefix = 0;
    FreeBufferedRPCs();
    m_ServerAddress = RakNet::UNASSIGNED_SYSTEM_ADDRESS;
    m_ServerPassword.clear();
    m_PlayerIndex = -1;
    m_PlayerCounter = 0;
    m_LastSendTime = -1.0;
    m_Nat.m_NatConnectPending = false;
    m_Nat.m_PingedAddresses.clear();
    m_Nat.m_PunchthroughPending = false;
    m_InitIndices.clear();
    for (NetworkView* view : m_AllViews)
    {
        // Init indices are handed out afresh after the reset, so marks left from former players
        // must not be taken for those of new ones.
        view->ClearInitialStateSent();
        view->SetOwnerAddress(RakNet::SystemAddress{0, 0});
    }
}

void NetworkManager::Disconnect(uint32_t timeoutMilliseconds, bool resetParameters)
{
    (void)timeoutMilliseconds;
    // The master server hears of it before the peer its host rows went through is gone.
    if (MasterServerInterface* master = GetMasterServerInterface())
    {
        master->UnregisterHost();
        master->CloseQueryConnection();
    }
    // Read before ResetPeerState overwrites the type. The broadcast also runs before that reset,
    // so receivers still find the old peer type and player table, though the peer is already shut
    // down. A Disconnect without a session sends no message.
    const bool wasConnected = m_PeerType != kDisconnected;
    m_Peer->Shutdown();
    if (wasConnected)
        Broadcast(kOnDisconnectedFromServer, RakNet::ID_DISCONNECTION_NOTIFICATION, true);
    // Without resetParameters the incoming password survives into the next session; the session
    // state is reset either way.
    if (resetParameters)
    {
        m_Peer->SetIncomingPassword("", 0);
        m_HasIncomingPassword = false;
    }
    ResetPeerState();
}

void NetworkManager::NetworkOnApplicationQuit()
{
    Disconnect(100, true);
    m_MinimumAllocatableViewIDs = 100;
    m_Nat.m_Punchthrough.Detach();
    // For the facilitator, the tester and the proxy only the port is put back; the rest of each
    // address stays as it was.
    m_Nat.m_Facilitator.port = kDefaultFacilitatorPort;
    m_ConnTesterAddress.port = kDefaultConnectionTesterPort;
    DeleteConnectionTester();
    m_ConnTesterStatus = -1;
    m_MaxConnections = 0;
    m_PingQueue.Stop();
    m_Nat.m_ProxyAddress.port = kDefaultProxyPort;
    m_Nat.m_UseProxy = false;
    m_Nat.m_ProxyPassword.clear();
}

void NetworkManager::SetMaxConnections(int connections)
{
    // -1 keeps the connections there are, and takes no new one.
    if (connections == -1)
        connections = int(m_Peer->IsActive() ? m_Peer->GetNumberOfConnections() : 0);
    // Negative values other than -1 end up as 0. With -1 and three connections the limit becomes
    // 3; on an inactive peer it becomes 0.
    m_MaxConnections = connections < 0 ? 0 : connections;
    m_Peer->SetMaximumIncomingConnections(uint16_t(m_MaxConnections));
}

void NetworkManager::SetIncomingPassword(const char* password)
{
    // Null is allowed and passes length 0, as strlen must not see it. Null and "" both count as
    // having no password.
    m_Peer->SetIncomingPassword(password, password != nullptr ? std::strlen(password) : 0);
    m_HasIncomingPassword = password != nullptr && password[0] != '\0';
}

void NetworkManager::SetTimeoutTime(uint32_t milliseconds)
{
    m_TimeoutMilliseconds = milliseconds;
    m_Peer->SetTimeoutTime(milliseconds);
}

int32_t NetworkManager::GetIndexFromSystemAddress(const RakNet::SystemAddress& address) const
{
    for (const ConnectedPlayer& player : m_Players)
        if (player.address == address)
            return player.playerIndex;
    return -1;
}

// The pointer leads into m_Players' own storage, so do not hold it across anything that adds or
// removes players. The same goes for the lookup by index.
ConnectedPlayer* NetworkManager::GetPlayer(const RakNet::SystemAddress& address)
{
    for (ConnectedPlayer& player : m_Players)
        if (player.address == address)
            return &player;
    return nullptr;
}

ConnectedPlayer* NetworkManager::GetPlayer(int32_t playerIndex)
{
    for (ConnectedPlayer& player : m_Players)
        if (player.playerIndex == playerIndex)
            return &player;
    return nullptr;
}

bool NetworkManager::IsPlayerInGroupScope(const RakNet::SystemAddress& address, uint32_t group) const
{
    // Group numbers wrap at 32, so group 33 tests bit 1. The setters mask the same way, which
    // keeps both sides on the same bit.
    for (const ConnectedPlayer& player : m_Players)
        if (player.address == address)
            return (player.sendGroupMask >> (group & 31u)) & 1u;
    NetInfo("NetworkPlayer instance not found for address %s, probably not connected", AddressText(address).c_str());
    return false;
}

bool NetworkManager::ReceiveGroupAllows(const RakNet::SystemAddress& sender, uint32_t group) const
{
    for (const ConnectedPlayer& player : m_Players)
        if (player.address == sender)
            return (player.receiveGroupMask >> (group & 31u)) & 1u;
    // An unknown sender is refused, here without a log line.
    return false;
}

RakNet::SystemAddress NetworkManager::GetOwnAddress() const
{
    if (!m_Peer->IsActive())
        return RakNet::UNASSIGNED_SYSTEM_ADDRESS;
    RakNet::SystemAddress own = m_BoundAddress;
    // The port is asked of the peer because a start with port 0 lets the system choose one.
    own.port = m_Peer->GetLocalPort();
    return own;
}

void NetworkManager::SetSendingEnabled(int32_t player, uint32_t group, bool enabled)
{
    const uint32_t bit = 1u << (group & 31u);
    // Player -1 changes the manager's own mask along with every entry; naming one player leaves
    // the manager's mask alone. Disabling group 3 clears bit value 8, turning a mask of 0xFF into
    // 0xF7.
    if (player == -1)
        m_SendGroupMask = enabled ? (m_SendGroupMask | bit) : (m_SendGroupMask & ~bit);
    for (ConnectedPlayer& entry : m_Players)
        if (player == -1 || entry.playerIndex == player)
            entry.sendGroupMask = enabled ? (entry.sendGroupMask | bit) : (entry.sendGroupMask & ~bit);
}

void NetworkManager::SetReceivingEnabled(int32_t player, uint32_t group, bool enabled)
{
    const uint32_t bit = 1u << (group & 31u);
    // There is no manager-wide receive mask, so -1 reaches only the players in the table at this
    // moment.
    for (ConnectedPlayer& entry : m_Players)
        if (player == -1 || entry.playerIndex == player)
            entry.receiveGroupMask = enabled ? (entry.receiveGroupMask | bit) : (entry.receiveGroupMask & ~bit);
}

core::string NetworkManager::GetPlayerAddress(int32_t player) const
{
    // A server using the proxy is reached at the proxy's address, so that is given instead of the
    // bound one.
    if (player == kNetworkPlayerSelfAsServer && IsServer() && m_Nat.m_UseProxy)
    {
        char text[64];
        m_Nat.m_ProxyAddress.ToString(text, sizeof text, false);
        return core::string(text, kMemString);
    }
    // m_PlayerIndex is -1 without a session; the second test keeps a query for -1 from being
    // answered with this peer's address.
    if (player == m_PlayerIndex && m_PlayerIndex != -1)
    {
        char text[64];
        GetOwnAddress().ToString(text, sizeof text, false);
        return core::string(text, kMemString);
    }
    for (const ConnectedPlayer& entry : m_Players)
        if (entry.playerIndex == player)
        {
            char text[64];
            entry.address.ToString(text, sizeof text, false);
            return core::string(text, kMemString);
        }
    return core::string(kMemString);
}

uint16_t NetworkManager::GetPlayerPort(int32_t player) const
{
    // The port that goes with the proxy address is the relay port, not the one in m_ProxyAddress.
    if (player == kNetworkPlayerSelfAsServer && IsServer() && m_Nat.m_UseProxy)
        return m_Nat.m_RelayPort;
    if (player == m_PlayerIndex && m_PlayerIndex != -1)
        return m_Peer->GetLocalPort();
    for (const ConnectedPlayer& entry : m_Players)
        if (entry.playerIndex == player)
            return entry.address.port;
    return 0;
}

core::string NetworkManager::GetPlayerGUID(int32_t player) const
{
    if (player == kNetworkPlayerSelfAsServer && IsServer() && m_Nat.m_UseProxy)
    {
        // Until the proxy's GUID is known the answer is "0", the same text as for a player without
        // connection.
        if (m_Nat.m_ProxyGuid == RakNet::UNASSIGNED_GUID)
            return core::string("0");
        // A 64-bit number has at most 20 decimal digits, so 32 characters hold it with its
        // terminator.
        char text[32];
        std::snprintf(text, sizeof text, "%" PRIu64, m_Nat.m_ProxyGuid);
        return core::string(text, kMemString);
    }
    if (player == m_PlayerIndex && m_PlayerIndex != -1)
        return GetLocalGUID();
    for (const ConnectedPlayer& entry : m_Players)
        if (entry.playerIndex == player)
            return entry.guid;
    return core::string("0");
}

core::string NetworkManager::GetExternalAddress() const
{
    if (!m_Peer->IsActive())
        return core::string(kMemString);
    char text[64];
    GetOwnAddress().ToString(text, sizeof text, false);
    return core::string(text, kMemString);
}

uint16_t NetworkManager::GetExternalPort() const
{
    return m_Peer->IsActive() ? m_Peer->GetLocalPort() : 0;
}

uint16_t NetworkManager::GetLocalPort() const
{
    return m_Peer->IsActive() ? m_Peer->GetLocalPort() : 0;
}

core::string NetworkManager::GetLocalGUID() const
{
    if (!m_Peer->IsActive())
        return core::string("0");
    char text[32];
    std::snprintf(text, sizeof text, "%" PRIu64, m_Peer->GetGuid());
    return core::string(text, kMemString);
}

NetworkManager* GetNetworkManager()
{
    // The cast is unchecked and relies on the kNetworkManager slot holding this class; a null slot
    // stays null, so callers must test the result.
    return static_cast<NetworkManager*>(GetGameManager(kNetworkManager));
}
