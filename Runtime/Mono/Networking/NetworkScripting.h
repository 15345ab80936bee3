#pragma once

#include "Platform/RakNet/BitStream.h"
#include "Runtime/Mono/Scripting/ScriptingTypes.h"
#include "Runtime/Networking/Legacy/NetworkViewID.h"

#include <cstdint>

class GameObject;

// The scripting side of the legacy multiplayer layer: RPC methods invoked with their arguments read from
// the call's stream, the serialise and instantiate messages, and the registration of RPC method names.
// Installs itself as the manager's scripting interface and as the script cache's RPC name hook.
void InstallNetworkScripting();
void UninstallNetworkScripting();

// The named RPC on the game object's scripts, as a received call runs it; false when no script ran it.
bool InvokeRPC(GameObject& gameObject, const char* name, RakNet::BitStream& stream, int32_t sender,
               const NetworkViewID& viewID, double timestamp);
// The hook the script cache calls for every method with the RPC attribute.
void RegisterRPCName(const char* name, uint8_t methodFlag);
