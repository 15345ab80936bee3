#pragma once

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/RakPeer.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/Networking/Legacy/ConnectionTester.h"
#include "Runtime/Networking/Legacy/NetworkManagerNat.h"
#include "Runtime/Networking/Legacy/NetworkPing.h"
#include "Runtime/Networking/Legacy/NetworkViewID.h"
#include "Runtime/Networking/Legacy/ViewIDBatchPool.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstdarg>
#include <cstdint>

class GameObject;
class NetworkView;
class Object;
struct MessageDef;

enum
{
    // The player index that stands for this peer while it is a connected server.
    kNetworkPlayerSelfAsServer = -2
};

// One connected player as the manager keeps it: the server keeps one per client, a client one for its
// server.
struct ConnectedPlayer
{
    int32_t playerIndex = -1;
    int32_t initIndex = -1;
    RakNet::SystemAddress address;
    uint32_t sendGroupMask = ~0u;
    uint32_t receiveGroupMask = ~0u;
    core::string guid{kMemNetwork};
    // Reached through the proxy server rather than directly.
    bool relayed = false;
    bool disconnected = false;
};

// An RPC the server keeps for players that connect later: its complete argument stream as received.
struct BufferedRPC
{
    core::string name{kMemNetwork};
    int32_t sender = -1;
    NetworkViewID viewID;
    uint32_t group = 0;
    RakNet::BitStream arguments;
};

// RPC modes as scripts give them: bit 2 asks the server to buffer the call.
enum RPCMode
{
    kRPCServer = 0,
    kRPCOthers = 1,
    kRPCAll = 2,
    kRPCSpecificPlayer = 3,
    kRPCBuffered = 4
};

// The legacy multiplayer layer's manager: a global game manager holding the project's network settings,
// the peer, the table of connected players, the RPC buffer and the view-ID pool. Everything runs on the
// main thread; the peer's own thread only fills its queues.
class NetworkManager : public GlobalGameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(NetworkManager, GlobalGameManager)
public:
    enum PeerType
    {
        kDisconnected = 0,
        kServer = 1,
        kClient = 2
    };

    NetworkManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~NetworkManager() override;

    DECLARE_SERIALIZE_TYPE("NetworkManager")
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void ResetDefaults() override;

    // A prefab for network instantiation, by its asset GUID: the instance ID, 0 when none is mapped.
    int32_t GetPrefabForAsset(const GUID& asset) const;
    struct AssetPrefab
    {
        GUID asset;
        int32_t prefab;
    };
    // Ordered by GUID, each GUID once.
    const dynamic_array<AssetPrefab>& GetAssetToPrefab() const { return m_AssetToPrefab; }
    // Keeps the first entry of a GUID already mapped; true when the entry was added.
    bool AddAssetPrefab(const GUID& asset, int32_t prefab);

    int32_t m_DebugLevel = 0;
    float m_Sendrate = 15.0f;

    // --- Connections, players and dispatch (NetworkManagerConnections.cpp) ---

    // Starts listening on port (0 picks one) for at most `connections` clients; bindAddress null or ""
    // binds every interface. 0 on success, -1 when already running or the port cannot be had.
    int InitializeServer(int connections, uint16_t port, const char* bindAddress = nullptr);
    // Starts a client peer (bound to bindAddress when given) and connects; 0, -2 or -3 as
    // ConnectToServer answers, -1 when the peer is already running or cannot start.
    int Connect(const char* address, uint16_t port, const char* password, const char* bindAddress = nullptr);
    int ConnectToServer(const char* address, uint16_t port, const char* password);
    void Disconnect(uint32_t timeoutMilliseconds, bool resetParameters = true);
    // The frame's step: every queued packet dispatched, then state sent when the interval has passed.
    void NetworkUpdate();
    // Quit was requested: disconnect and put the connection settings back.
    void NetworkOnApplicationQuit();
    void SetMaxConnections(int connections);
    int GetMaxConnections() const { return m_MaxConnections; }
    void SetIncomingPassword(const char* password);
    bool HasIncomingPassword() const { return m_HasIncomingPassword; }
    // How long a silent connection is kept and a connect waits for its answer.
    void SetTimeoutTime(uint32_t milliseconds);

    PeerType GetPeerType() const { return m_PeerType; }
    bool IsServer() const { return m_PeerType == kServer; }
    bool IsClient() const { return m_PeerType == kClient; }
    int32_t GetPlayerIndex() const { return m_PlayerIndex; }
    bool IsMessageQueueRunning() const { return m_MessageQueueRunning; }
    void SetMessageQueueRunning(bool running) { m_MessageQueueRunning = running; }

    const dynamic_array<ConnectedPlayer>& GetPlayers() const { return m_Players; }
    int32_t GetPlayerCount() const { return int32_t(m_Players.size()); }
    // -1 when no player has the address.
    int32_t GetIndexFromSystemAddress(const RakNet::SystemAddress& address) const;
    ConnectedPlayer* GetPlayer(const RakNet::SystemAddress& address);
    ConnectedPlayer* GetPlayer(int32_t playerIndex);
    // The player's send-group bit; an unknown address says why at the informational level.
    bool IsPlayerInGroupScope(const RakNet::SystemAddress& address, uint32_t group) const;
    bool ReceiveGroupAllows(const RakNet::SystemAddress& sender, uint32_t group) const;
    const RakNet::SystemAddress& GetServerAddress() const { return m_ServerAddress; }
    // The peer's own internal address: the bound address and port, loopback when bound to every one.
    RakNet::SystemAddress GetOwnAddress() const;
    RakNet::RakPeer& GetPeer() { return *m_Peer; }

    // Address text and port of a player ("" and 0 for an index without connection), and its GUID text
    // ("0" without connection). -2 on a connected server names this peer.
    core::string GetPlayerAddress(int32_t player) const;
    uint16_t GetPlayerPort(int32_t player) const;
    core::string GetPlayerGUID(int32_t player) const;
    // This peer's external address and port as the transport sees them; none while it is not active.
    core::string GetExternalAddress() const;
    uint16_t GetExternalPort() const;
    // The transport's bound port, 0 while it is not active.
    uint16_t GetLocalPort() const;
    core::string GetLocalGUID() const;

    // Send and receive switches of a group, for every player (-1) or one.
    void SetSendingEnabled(int32_t player, uint32_t group, bool enabled);
    void SetReceivingEnabled(int32_t player, uint32_t group, bool enabled);
    uint32_t GetSendGroupMask() const { return m_SendGroupMask; }
    void SetLevelPrefix(int32_t prefix) { m_LevelPrefix = prefix; }
    int32_t GetLevelPrefix() const { return m_LevelPrefix; }

    // One packet handled as if the peer had just received it (the loop's and the tests' entry).
    void DispatchPacket(const RakNet::Packet& packet);

    // --- RPC routing and view IDs (NetworkManagerRPC.cpp) ---

    // A script RPC from a view: mode as RPCMode (target only for kRPCSpecificPlayer); arguments are the
    // converted parameters. False when nothing could be sent.
    bool SendRPC(NetworkView& view, const char* name, int mode, int32_t target, const RakNet::BitStream* arguments);
    // Registers an RPC method name with the peer; scripts' methods with the RPC attribute come here.
    void RegisterRPCName(const char* name);
    // A view ID from the own free ranges (the unassigned one when none is left), asking the server for a
    // batch when fewer than the minimum remain. The server allocates from batches it owns itself.
    NetworkViewID AllocateViewID();
    void RemoveBufferedRPCs(int32_t player, const NetworkViewID& viewID, uint32_t groupMask);
    const dynamic_array<BufferedRPC*>& GetBufferedRPCs() const { return m_RPCBuffer; }
    // Instantiates the prefab mapped to the asset here and on every peer; null when it is not mapped.
    Object* Instantiate(const GUID& asset, const Vector3f& position, const Quaternionf& rotation, uint32_t group);
    // Destroys the view's game object here and on every peer.
    void Destroy(const NetworkViewID& viewID);

    ViewIDBatchPool& GetBatchPool() { return m_Pool; }
    const ViewIDBatchPool& GetBatchPool() const { return m_Pool; }
    uint32_t GetMinimumAllocatableViewIDs() const { return m_MinimumAllocatableViewIDs; }

    // The player owning a view identifier: a scene object's belongs to the server; an allocated one to
    // the player its batch was handed to, -1 when no batch holds it.
    int32_t GetViewIDOwner(const NetworkViewID& viewID) const { return m_Pool.GetOwner(viewID); }
    bool IsViewIDMine(const NetworkViewID& viewID) const { return GetViewIDOwner(viewID) == m_PlayerIndex; }

    // Handlers the peer runs for RPC packets.
    static void ReceiveScriptRPC(RakNet::RPCParameters* parameters);
    static void RPCRequestViewIDBatch(RakNet::RPCParameters* parameters);
    static void RPCReceiveViewIDBatch(RakNet::RPCParameters* parameters);
    static void RPCNetworkInstantiate(RakNet::RPCParameters* parameters);
    static void RPCNetworkDestroy(RakNet::RPCParameters* parameters);

    // --- Views, scope and state (NetworkManagerState.cpp) ---

    // Network views register here as they get their identifier: with or without state synchronisation.
    void AddNetworkView(Object& view, const NetworkViewID& viewID, bool synchronised);
    void AddNetworkView(NetworkView& view, bool synchronised);
    void RemoveNetworkView(Object& view);
    // The list of every loaded view, for scene-ID checks and per-player bits.
    void AddToAllViews(NetworkView& view);
    void RemoveFromAllViews(NetworkView& view);
    // The first view with the identifier, synchronised ones first; null when none has it.
    Object* FindNetworkView(const NetworkViewID& viewID) const;
    NetworkView* FindView(const NetworkViewID& viewID) const;

    NetworkViewID GetNextSceneViewID() const;
    NetworkViewID ValidateSceneViewID(const NetworkView& view, const NetworkViewID& viewID) const;

    // sendTime is the peer's time stamp for the pass (one for every view sent in it).
    void SendViewState(NetworkView& view, const RakNet::SystemAddress& target, bool broadcast, uint64_t sendTime);
    // The state message in the scratch stream, from the sender.
    void ReceiveViewState(const RakNet::SystemAddress& sender);
    // The state sending of the frame step, alone.
    void SendStates();

    // Where state messages go: the peer, unless replaced (the benchmark measures a send without transport).
    typedef bool (*StateSend)(void* user, const RakNet::BitStream& message, RakNet::PacketReliability reliability,
                              const RakNet::SystemAddress& target);
    void SetStateSendForBenchmarks(StateSend send, void* user)
    {
        m_StateSend = send;
        m_StateSendUser = user;
    }

    // Seconds since start-up by default; tests drive their own clock.
    typedef double (*Clock)();
    void SetClockForTests(Clock clock) { m_Clock = clock; }
    double Now() const { return m_Clock(); }

    // Log lines by the debug level: errors always (unless negative), informational lines from 1, full
    // reports from 2.
    void NetError(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void NetInfo(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void NetFull(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    // Text of an address, "a.b.c.d|port".
    static core::string AddressText(const RakNet::SystemAddress& address);

private:
    struct ViewEntry
    {
        Object* view;
        NetworkViewID viewID;
        // Null for an object registered only by identifier.
        NetworkView* networkView;
    };

    void NetLog(int mode, const char* format, va_list arguments) const;
    bool SendState(const RakNet::BitStream& message, RakNet::PacketReliability reliability,
                   const RakNet::SystemAddress& target);
    void Broadcast(const MessageDef& message, int value, bool withValue);
    bool StartPeer(int connections, uint16_t port, const char* bindAddress);
    void ConnectionAccepted(const RakNet::Packet& packet);
    void ConnectionClosed(const RakNet::Packet& packet, uint8_t id);
    void FailedToConnect(int code);
    void NewPlayer(const RakNet::Packet& packet);
    void ClientSetup(const RakNet::Packet& packet);
    // The player at the address reached as said (through the proxy or not).
    void RemovePlayer(const RakNet::SystemAddress& address, bool relayed);
    int32_t TakeInitIndex(bool& reused);
    void ApplyBufferedRPCRemove(const RakNet::Packet& packet);
    void RemoveBufferedRPCsHere(int32_t player, const NetworkViewID& viewID, uint32_t groupMask);

    void ReceiveRPC(const RakNet::RPCParameters& parameters);
    void RelayOrBufferRPC(const char* name, int mode, const NetworkViewID& viewID, uint32_t group,
                          uint64_t timestamp, const RakNet::SystemAddress& sender, const RakNet::BitStream& stream);
    void SendRPCToAllExcept(const char* name, const RakNet::BitStream& stream, const RakNet::SystemAddress& except,
                            bool timestamp, uint32_t group);
    void RelayRPCToPlayer(const char* name, const RakNet::BitStream& stream, int32_t player);
    void SendBufferedRPCs(const ConnectedPlayer& player);
    void RequestViewIDBatch(const RakNet::RPCParameters& parameters);
    void ReceiveViewIDBatch(const RakNet::RPCParameters& parameters);
    void NetworkInstantiateHere(const RakNet::RPCParameters& parameters);
    void NetworkDestroyHere(const RakNet::RPCParameters& parameters);
    void FreeBufferedRPCs();
    void SetPlayerScopeOnViews(int32_t initIndex, bool reused);
    void ResetPeerState();

    RakNet::RakPeer* m_Peer;
    Clock m_Clock;
    StateSend m_StateSend = nullptr;
    void* m_StateSendUser = nullptr;
    PeerType m_PeerType = kDisconnected;
    bool m_MessageQueueRunning = true;
    int32_t m_PlayerIndex = -1;
    int32_t m_PlayerCounter = 0;
    int32_t m_LevelPrefix = 0;
    uint32_t m_SendGroupMask = 0;
    double m_LastSendTime = -1.0;
    RakNet::SystemAddress m_ServerAddress;
    core::string m_ServerPassword{kMemNetwork};
    RakNet::SystemAddress m_BoundAddress;
    dynamic_array<ConnectedPlayer> m_Players;
    dynamic_array<BufferedRPC*> m_RPCBuffer;
    // Init indices in use: a freed one is handed to the next new player.
    dynamic_array<bool> m_InitIndices;
    ViewIDBatchPool m_Pool;
    uint32_t m_MinimumAllocatableViewIDs = 100;
    int m_MaxConnections = 0;
    uint32_t m_TimeoutMilliseconds = 10000;
    bool m_HasIncomingPassword = false;
    RakNet::BitStream m_Scratch;
    // Reused by every state send: the message, the next state, the recipients and the views walked.
    RakNet::BitStream m_StateStream;
    dynamic_array<uint8_t> m_NextState;
    dynamic_array<const ConnectedPlayer*> m_UpdateRecipients;
    dynamic_array<const ConnectedPlayer*> m_FullRecipients;
    dynamic_array<NetworkView*> m_SendingViews;
    dynamic_array<ViewEntry> m_SynchronisedViews;
    dynamic_array<ViewEntry> m_UnsynchronisedViews;
    dynamic_array<NetworkView*> m_AllViews;
    dynamic_array<AssetPrefab> m_AssetToPrefab;

public:
    // --- NAT punch-through, proxy relay, connection tester and pings ---

    // Connects through NAT punch-through (the facilitator, to the server's GUID) or, with internal
    // addresses given, by pinging them and connecting to the first that answers. 0, or -1 when the peer
    // cannot start or the facilitator cannot be reached.
    int ConnectWithNat(const char* serverGuid, const dynamic_array<core::string>& internalAddresses, uint16_t port,
                       const char* password);
    // Use the proxy (at address:port, with its password; an empty address keeps the resolved default)
    // for the next connect or server start.
    void UseProxy(bool use, const char* address, uint16_t port, const char* password);
    // A new connectivity test against the tester at address:port, replacing a running one: test 1 asks
    // for the NAT type, any other the public address. The status it answers so far.
    int TestConnection(const char* address, uint16_t port, int test);
    int32_t GetConnectionTesterStatus() const { return m_ConnTesterStatus; }
    // Queues a ping of the address text; the caller holds the returned reference and releases it.
    PingRequest* QueuePing(const char* address);
    PingQueue& GetPingQueue() { return m_PingQueue; }

    // The NAT facilitator, punch-through and proxy state with the handlers of their messages. An
    // unassigned address never matches a packet's sender.
    NetworkManagerNat m_Nat;
    ConnectionTester* m_ConnTester = nullptr;
    RakNet::SystemAddress m_ConnTesterAddress{RakNet::UNASSIGNED_SYSTEM_ADDRESS.binaryAddress,
                                              kDefaultConnectionTesterPort};
    int32_t m_ConnTesterStatus = -1;
    // The master server this peer registered with, as the interface last gave it; its packets are the
    // interface's.
    RakNet::SystemAddress m_MasterServerAddress;

private:
    static NetworkNatCalls MakeNatCalls(NetworkManager& manager);
    void RegisterPlayer(const RakNet::SystemAddress& address, uint64_t guid, uint32_t version, bool relayed);
    bool SendToPlayer(const RakNet::BitStream& message, RakNet::PacketPriority priority,
                      RakNet::PacketReliability reliability, const ConnectedPlayer& player);
    bool SendPlayerRPC(const char* name, const RakNet::BitStream& arguments, const ConnectedPlayer& player,
                       bool timestamp);
    bool IsFromMasterServer(const RakNet::SystemAddress& address) const;
    void DeleteConnectionTester();

    PingQueue m_PingQueue;
};

// The loaded manager of the global-manager table, or null when the project has none.
NetworkManager* GetNetworkManager();

// What the scripting layer does for the legacy layer: invoking RPC methods, the serialise message of a
// script and the instantiate message. The start-up function installs it; without it scripts get neither.
class INetworkScripting
{
public:
    virtual ~INetworkScripting() = default;
    // The named RPC on the game object's scripts, its arguments read from the stream's read position.
    virtual bool InvokeRPC(GameObject& gameObject, const char* name, RakNet::BitStream& stream, int32_t sender,
                           const NetworkViewID& viewID, double timestamp) = 0;
    // OnSerializeNetworkView on a script component; false when the script has no such method.
    virtual bool SerializeScript(Object& script, class DeltaStatePacker& packer, double timestamp, int32_t sender,
                                 const NetworkViewID& viewID) = 0;
    // OnNetworkInstantiate on a script component, when it has one.
    virtual void CallNetworkInstantiate(Object& script, double timestamp, int32_t sender,
                                        const NetworkViewID& viewID) = 0;
    // Whether the script component has its script loaded.
    virtual bool HasScript(Object& script) = 0;
    // The scripting-level destroy, without delay.
    virtual void DestroyObject(Object& object) = 0;
};
void SetNetworkScripting(INetworkScripting* scripting);
INetworkScripting* GetNetworkScripting();
