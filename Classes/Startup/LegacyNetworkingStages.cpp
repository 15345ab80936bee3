#include "Classes/Startup/LegacyNetworkingStages.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Networking/Legacy/MasterServerInterface.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"

void InstallLegacyNetworkingStages()
{
    SetMasterServerUpdate(&MasterServerNetworkUpdate);
    // Installed again by every player start in one process, and listed once.
    CallbackList<>& quit = EngineCallbackHub::Get().playerQuit;
    quit.Unregister(&MasterServerNetworkOnQuit);
    quit.Register(&MasterServerNetworkOnQuit);
}
