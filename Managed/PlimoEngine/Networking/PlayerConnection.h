#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Events/PlimoEventBase.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/ClassLibrary/Guid.h"

#include <cstdint>

// The player's end of the channel to a development host: the engine reports connections,
// disconnections and messages, which reach the subscriptions of their message type.

namespace PlimoEngine::Networking::PlayerConnection
{
class PlayerMessage : public System::Object
{
    PLIMO_CLASS(PlayerMessage, System::Object)
public:
    int32_t playerId;
    brenic::Ref<brenic::Array<uint8_t>> data;
};

class PlayerMessageEvent : public Events::PlimoEvent<brenic::Ref<PlayerMessage>>
{
    PLIMO_CLASS(PlayerMessageEvent, Events::PlimoEvent<brenic::Ref<PlayerMessage>>)
};

class ConnectionEvent : public Events::PlimoEvent<int32_t>
{
    PLIMO_CLASS(ConnectionEvent, Events::PlimoEvent<int32_t>)
};

class MessageSubscription : public System::Object
{
    PLIMO_CLASS(MessageSubscription, System::Object)
public:
    void Ctor() { callback = brenic::New<PlayerMessageEvent>(); }
    // FormatException when the stored text is no GUID.
    System::Guid get_MessageTypeId() { return System::Guid::Parse(m_MessageTypeId); }

    brenic::Ref<System::String> m_MessageTypeId;
    int32_t subscriberCount;
    brenic::Ref<PlayerMessageEvent> callback;
};

class ConnectionEvents : public System::Object
{
    PLIMO_CLASS(ConnectionEvents, System::Object)
public:
    typedef System::Collections::Generic::List<brenic::Ref<MessageSubscription>> SubscriptionList;

    void Ctor();
    void DispatchMessage(System::Guid messageId, brenic::Ref<brenic::Array<uint8_t>> data, int32_t playerId);

    brenic::Ref<SubscriptionList> m_Subscriptions;
    brenic::Ref<ConnectionEvent> connected;
    brenic::Ref<ConnectionEvent> disconnected;
};

class PlayerConnection : public ScriptableObject
{
    PLIMO_CLASS(PlayerConnection, ScriptableObject)
public:
    typedef System::Collections::Generic::List<int32_t> PlayerList;

    static void Cctor() { s_Instance = nullptr; }
    void Ctor();
    static brenic::Ref<PlayerConnection> get_instance();
    static brenic::Ref<PlayerConnection> CreateInstance();

    static void MessageCallbackInternal(void* data, uint64_t size, uint64_t guid,
                                        brenic::Ref<System::String> messageId);
    static void ConnectedCallbackInternal(int32_t playerId);
    static void DisconnectedCallback(int32_t playerId);

    brenic::Ref<ConnectionEvents> m_Events;
    brenic::Ref<PlayerList> m_ConnectedPlayers;

    static brenic::Ref<PlayerConnection> s_Instance;
};
} // namespace PlimoEngine::Networking::PlayerConnection
