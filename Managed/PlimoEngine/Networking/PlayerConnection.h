#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// The connection to a development tool, whose callbacks the engine raises.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine::Networking::PlayerConnection
{
class PlayerConnection : public ScriptableObject
{
    PLIMO_CLASS(PlayerConnection, ScriptableObject)
public:
    static void MessageCallbackInternal([[maybe_unused]] void* data, [[maybe_unused]] uint64_t size,
                                        [[maybe_unused]] uint64_t guid,
                                        [[maybe_unused]] brenic::Ref<System::String> messageId)
    {
    }                                                                           // skeleton
    static void ConnectedCallbackInternal([[maybe_unused]] int32_t playerId) {} // skeleton
    static void DisconnectedCallback([[maybe_unused]] int32_t playerId) {}      // skeleton
};
} // namespace PlimoEngine::Networking::PlayerConnection
