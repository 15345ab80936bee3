#pragma once

#include "Platform/RakNet/LightweightDatabase.h"
#include "Platform/RakNet/RakPeer.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstdint>

struct MessageDef;

enum MasterServerEvent
{
    kMasterServerEmptyGameType = 0,
    kMasterServerEmptyGameName = 1,
    kMasterServerHostNotRunning = 2,
    kMasterServerRegistrationSucceeded = 3,
    kMasterServerHostListReceived = 4,
};

enum MasterServerMessageID : uint8_t
{
    ID_MASTER_ROW_ID = 200,
    ID_MASTER_REDIRECT = 201,
    ID_MASTER_NOTICE = 202,
};

const uint16_t kDefaultMasterServerPort = 23466;

struct HostData
{
    int32_t useNat = 0;
    core::string gameType{kMemNetwork};
    core::string gameName{kMemNetwork};
    int32_t connectedPlayers = 0;
    int32_t playerLimit = 0;
    dynamic_array<core::string> m_IP{kMemNetwork};
    int32_t port = 0;
    bool passwordProtected = false;
    core::string comment{kMemNetwork};
    core::string guid{kMemNetwork};
};

// What the interface needs of the network manager while registering a host. The manager installs a
// provider; without one (or while it answers false) no host peer runs.
struct MasterServerHostState
{
    RakNet::RakPeer* peer = nullptr;
    bool isServer = false;
    bool useNat = false;
    int32_t connectedPlayers = 0;
    int32_t maxConnections = 0;
    bool passwordProtected = false;
    int32_t debugLevel = 0;
};
typedef bool (*MasterServerHostProvider)(MasterServerHostState& state);
// The master server moved the facilitator: the manager switches to it and from then on ignores the
// disconnect notices of the old master server.
typedef void (*MasterServerRedirectHandler)(const RakNet::SystemAddress& facilitator,
                                            const RakNet::SystemAddress& oldMasterServer);
void SetMasterServerHostProvider(MasterServerHostProvider provider, MasterServerRedirectHandler redirect);

// The host name the master server address is resolved from while none is set; empty by default, so
// nothing goes out until it is configured.
void SetDefaultMasterServerHostName(const char* name);
const char* GetDefaultMasterServerHostName();

// Lets a server register with a master server and clients fetch the hosts of a game type: rows of a table
// named after the game type, updated through the host's own network peer, queried through a peer of the
// interface's own.
class MasterServerInterface : public GlobalGameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(MasterServerInterface, GlobalGameManager)
public:
    MasterServerInterface(MemLabelIdentifier label, ObjectCreationMode mode);
    ~MasterServerInterface() override;

    DECLARE_SERIALIZE_TYPE("MasterServerInterface")
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void RegisterHost(const char* gameType, const char* gameName, const char* comment);
    void SendHostUpdate();
    void UnregisterHost();
    void QueryHostList(const char* gameType);
    // The network manager disconnects: the query connection closes with it.
    void CloseQueryConnection();
    const dynamic_array<HostData>& GetHostList() const { return m_HostList; }
    void ClearHostList() { m_HostList.clear(); }

    // Packets of the interface's own peer, and the master server's packets at the manager's peer.
    void ProcessPacket(const RakNet::Packet& packet);
    void NetworkUpdate();
    void NetworkOnQuit();

    // Dotted IPv4 text; an empty one unsets the address.
    void SetAddress(const char* address);
    core::string GetAddress() const;
    void SetPort(uint16_t port) { m_MasterServerAddress.port = port; }
    uint16_t GetPort() const { return m_MasterServerAddress.port; }
    void SetUpdateRate(int32_t seconds) { m_UpdateRate = seconds; }
    int32_t GetUpdateRate() const { return m_UpdateRate; }
    void SetDedicatedServer(bool dedicated) { m_DedicatedServer = dedicated; }
    bool GetDedicatedServer() const { return m_DedicatedServer; }

    bool IsRegistered() const { return m_Registered; }
    int32_t GetRowId() const { return m_RowId; }
    RakNet::RakPeer& GetOwnPeer() { return *m_Peer; }
    const RakNet::SystemAddress& GetMasterServerAddress() const { return m_MasterServerAddress; }

    // Seconds of the wall clock; tests drive it. Null restores the system clock.
    typedef double (*Clock)();
    static void SetClockForTests(Clock clock);
    // Every script message goes through here; tests watch them. Null restores the broadcast.
    typedef void (*EventSender)(const MessageDef& message, int value);
    static void SetEventSenderForTests(EventSender sender);

    static const uint8_t kVersion[3];
    static constexpr int kHostCellCount = 8;

private:
    bool ResolveMasterServer();
    // True when the host peer may send at once; otherwise a connect is under way or failed.
    bool ConnectHostPeer(const MasterServerHostState& state);
    // True when a value changed since the cells were last sent.
    bool RefreshHostCells(const MasterServerHostState& state);
    bool SendRowUpdate(const MasterServerHostState& state, bool withRowId);
    void ReadHostList(const RakNet::Packet& packet);
    void ShutdownOwnPeer();
    bool Debug(int level) const;

    RakNet::RakPeer* m_Peer = nullptr;
    RakNet::LightweightDatabaseClient m_QueryClient;
    RakNet::LightweightDatabaseClient m_UpdateClient;
    bool m_RegistrationPending = false;
    bool m_QueryPending = false;
    core::string m_GameType{kMemNetwork};
    core::string m_GameName{kMemNetwork};
    core::string m_Comment{kMemNetwork};
    dynamic_array<HostData> m_HostList{kMemNetwork};
    int32_t m_RowId = -1;
    bool m_Registered = false;
    double m_LastUpdateTime = 0.0;
    RakNet::SystemAddress m_MasterServerAddress;
    RakNet::DatabaseCellUpdate m_HostCells[kHostCellCount];
    int32_t m_UpdateRate = 10;
    bool m_DedicatedServer = false;
    double m_LastQueryTime = 0.0;
    bool m_HostCellsSent = false;
};

// The loaded interface of the global-manager table, or null when the project has none.
MasterServerInterface* GetMasterServerInterface();
// The player loop's master-server stage and the quit hook run these.
void MasterServerNetworkUpdate();
void MasterServerNetworkOnQuit();
