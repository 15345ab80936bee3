#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/RakPeer.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkMessages.h"
#include "Runtime/Networking/Legacy/NetworkView.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <arpa/inet.h>
#include <cstddef>
#include <cstdint>
#include <vector>

// The manager's dispatcher with a joined server and client: whatever a remote system sends, whether it
// claims to be the counterpart, the proxy, the facilitator or nobody known, is handled or refused
// without a fault, and a server never ends up with a player it has twice or a relay it did not ask for.
//
// Input: one byte of set-up flags (1 the server is behind a proxy, 2 the client asked for a
// punch-through, 4 the client waits on an internal ping), then records of a target byte (bit 0 the
// client, bits 1-2 the sender: counterpart, proxy, facilitator, stranger), a length byte and that many
// bytes of message. The peers are stopped once the two are joined: what the handlers send goes nowhere,
// so nothing a message names is reached and every run is the same.

namespace
{
NetworkManager* s_Server = nullptr;
NetworkManager* s_Client = nullptr;
const RakNet::SystemAddress kProxy{htonl(INADDR_LOOPBACK), 10746};
const RakNet::SystemAddress kFacilitator{htonl(INADDR_LOOPBACK), 50005};
const RakNet::SystemAddress kStranger{htonl(INADDR_LOOPBACK), 40000};
const RakNet::SystemAddress kRelayedClient{htonl(INADDR_LOOPBACK), 40001};
RakNet::SystemAddress s_ServerAddress;
RakNet::SystemAddress s_ClientAddress;

NetworkManager* NewManager()
{
    NetworkManager* manager = static_cast<NetworkManager*>(
        Object::CreateObjectOfType(NetworkManager::GetClassTypeRecord(), 0, kMemBaseObject));
    manager->m_DebugLevel = 2;
    manager->RegisterRPCName("Hello");
    // A scene view on each side, so that state and RPCs find one.
    NetworkView* view = static_cast<NetworkView*>(
        Object::CreateObjectOfType(NetworkView::GetClassTypeRecord(), 0, kMemBaseObject));
    view->m_ViewID = NetworkViewID{0, 1, 1};
    manager->AddNetworkView(*view, true);
    manager->AddToAllViews(*view);
    return manager;
}

// The handler reads only what the packet holds: a copy of exactly its bytes lets the sanitizer see any
// read past them.
void Dispatch(NetworkManager& manager, const uint8_t* data, size_t size, const RakNet::SystemAddress& from)
{
    std::vector<uint8_t> bytes(data, data + size);
    RakNet::Packet packet;
    packet.systemAddress = from;
    packet.guid = 7;
    packet.data = bytes.data();
    packet.length = bytes.size();
    manager.DispatchPacket(packet);
}

void Dispatch(NetworkManager& manager, const RakNet::BitStream& stream, const RakNet::SystemAddress& from)
{
    Dispatch(manager, stream.GetData(), stream.GetNumberOfBytesUsed(), from);
}

void Join(uint8_t flags)
{
    s_Client->Disconnect(0);
    s_Server->Disconnect(0);
    s_Server->m_Nat.m_UseProxy = false;
    s_Server->m_Nat.m_RelayPort = 0;
    s_Server->m_Nat.m_ProxyGuid = RakNet::UNASSIGNED_GUID;
    s_Server->m_Nat.m_ProxyAddress = kProxy;
    s_Server->InitializeServer(4, 0, "127.0.0.1");
    const RakNet::SystemAddress server = s_ServerAddress = s_Server->GetOwnAddress();
    s_Client->Connect("127.0.0.1", server.port, "", "127.0.0.1");
    const RakNet::SystemAddress client = s_ClientAddress = s_Client->GetOwnAddress();
    s_Client->GetPeer().Shutdown();
    s_Server->GetPeer().Shutdown();

    RakNet::BitStream request, setup;
    WritePlayerSetupRequest(request);
    Dispatch(*s_Server, request, client);
    const uint8_t accepted = RakNet::ID_CONNECTION_REQUEST_ACCEPTED;
    Dispatch(*s_Client, &accepted, 1, server);
    const int32_t batches[] = {2, 3};
    WritePlayerSetup(setup, 0, 1, 50, batches, 2);
    Dispatch(*s_Client, setup, server);

    if ((flags & 1) != 0)
    {
        // Behind the proxy: it accepted the server, granted a relay and brought a client.
        s_Server->m_Nat.m_UseProxy = true;
        Dispatch(*s_Server, &accepted, 1, kProxy);
        RakNet::BitStream relay, forwarded, inner;
        relay.Write(uint8_t(kIDProxyServerHello));
        relay.Write(uint32_t(1));
        relay.Write(uint16_t(9000));
        Dispatch(*s_Server, relay, kProxy);
        inner.Write(uint8_t(kIDPlayerSetupRequest));
        inner.Write(uint32_t(1));
        inner.Write(uint32_t(1));
        forwarded.Write(uint8_t(kIDProxyForwarded));
        forwarded.WriteSystemAddress(kRelayedClient.binaryAddress, kRelayedClient.port);
        forwarded.WriteBytes(inner.GetData(), inner.GetNumberOfBytesUsed());
        Dispatch(*s_Server, forwarded, kProxy);
    }
    s_Client->m_Nat.m_Facilitator = kFacilitator;
    s_Client->m_Nat.m_PunchthroughPending = (flags & 2) != 0;
    s_Client->m_Nat.m_NatConnectPending = (flags & 4) != 0;
    s_Client->m_Nat.m_PingedAddresses.clear();
    if ((flags & 4) != 0)
        s_Client->m_Nat.m_PingedAddresses.push_back(kStranger);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    TypeRegistry& registry = GetTypeRegistry();
    RegisterBuiltinValueTypes(registry);
    RegisterStaticClasses();
    registry.AssignRuntimeTypeIndices();
    s_Server = NewManager();
    s_Client = NewManager();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t flags = input[0];
    Join(flags);
    size_t at = 1;
    while (at + 2 <= size)
    {
        const uint8_t target = input[at];
        size_t length = input[at + 1];
        at += 2;
        if (length > size - at)
            length = size - at;
        NetworkManager& manager = (target & 1) != 0 ? *s_Client : *s_Server;
        const RakNet::SystemAddress senders[] = {(target & 1) != 0 ? s_ServerAddress : s_ClientAddress,
                                                 kProxy, kFacilitator, kStranger};
        Dispatch(manager, input + at, length, senders[(target >> 1) & 3]);
        at += length;
    }
    // A player is had once; a relay and relayed players exist only behind the proxy.
    const dynamic_array<ConnectedPlayer>& players = s_Server->GetPlayers();
    for (size_t i = 0; i < players.size(); ++i)
    {
        if (players[i].relayed && (flags & 1) == 0)
            __builtin_trap();
        for (size_t j = i + 1; j < players.size(); ++j)
            if (players[i].address == players[j].address && players[i].relayed == players[j].relayed)
                __builtin_trap();
    }
    if ((flags & 1) == 0 && s_Server->m_Nat.m_RelayPort != 0)
        __builtin_trap();
    return 0;
}
