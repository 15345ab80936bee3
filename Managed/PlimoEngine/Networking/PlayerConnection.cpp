#include "Managed/PlimoEngine/Networking/PlayerConnection.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::Networking::PlayerConnection::PlayerConnection, kPlimoEngineImage,
               "PlimoEngine.Networking.PlayerConnection", "PlayerConnection")
{
    d.Method("MessageCallbackInternal",
             &PlimoEngine::Networking::PlayerConnection::PlayerConnection::MessageCallbackInternal);
    d.Method("ConnectedCallbackInternal",
             &PlimoEngine::Networking::PlayerConnection::PlayerConnection::ConnectedCallbackInternal);
    d.Method("DisconnectedCallback",
             &PlimoEngine::Networking::PlayerConnection::PlayerConnection::DisconnectedCallback);
}
