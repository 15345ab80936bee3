/*
 * Forwards update and quit calls to the network manager and answers the master server interface's
 * questions about the host. The four local functions keep no state: each looks the manager up when
 * it is called, so they can be installed before a manager exists and do nothing until there is
 * one. The master server's own update and quit functions are installed directly.
 */
#include "Classes/Startup/LegacyNetworkingStages.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Networking/Legacy/MasterServerInterface.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"

namespace
{
// A host registers through the manager's peer while the manager runs a server.
bool NetworkManagerHostState(MasterServerHostState& state)
{
    // Without a manager the result is false and the state is left as the caller passed it.
    NetworkManager* manager = GetNetworkManager();
    if (manager == nullptr)
        return false;
    state.peer = &manager->GetPeer();
    state.isServer = manager->IsServer();
    state.useNat = manager->m_Nat.m_UseNat;
    state.connectedPlayers = manager->GetPlayerCount();
    state.maxConnections = manager->GetMaxConnections();
    state.passwordProtected = manager->HasIncomingPassword();
    state.debugLevel = manager->m_DebugLevel;
    // Asking for the state also refreshes the manager's copy of the master server address, which
    // replaces the older address that NetworkManagerRedirect may have stored there.
    if (const MasterServerInterface* master = GetMasterServerInterface())
        manager->m_MasterServerAddress = master->GetMasterServerAddress();
    return true;
}

void NetworkManagerRedirect(const RakNet::SystemAddress& facilitator,
                            const RakNet::SystemAddress& oldMasterServer)
{
    NetworkManager* manager = GetNetworkManager();
    if (manager == nullptr)
        return;
    // The old master server's goodbye is still expected; it stays ignored.
    manager->m_MasterServerAddress = oldMasterServer;
    manager->m_Nat.ChangeFacilitator(manager->GetPeer(), facilitator);
}

void NetworkManagerStage()
{
    if (NetworkManager* manager = GetNetworkManager())
        manager->NetworkUpdate();
}

void NetworkManagerQuit()
{
    if (NetworkManager* manager = GetNetworkManager())
        manager->NetworkOnApplicationQuit();
}
} // namespace

void InstallLegacyNetworkingStages()
{
    SetNetworkManagerUpdate(&NetworkManagerStage);
    SetNetworkQuitHook(&NetworkManagerQuit);
    SetMasterServerUpdate(&MasterServerNetworkUpdate);
    SetMasterServerHostProvider(&NetworkManagerHostState, &NetworkManagerRedirect);
    // Installed again by every player start in one process, and listed once.
    CallbackList<>& quit = EngineCallbackHub::Get().playerQuit;
    // Removing the entry before adding it keeps a second install from making the quit function run
    // twice.
    quit.Unregister(&MasterServerNetworkOnQuit);
    quit.Register(&MasterServerNetworkOnQuit);
}
