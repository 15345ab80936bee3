#include "Managed/PlimoEngine/Networking/PlayerConnection.h"

#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/Platform/PlimoString.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cstring>

using brenic::Ref;
using namespace PlimoEngine::Networking::PlayerConnection;

namespace
{
// The longest byte array the class library makes.
constexpr uint64_t kMaxByteArrayLength = 0x7FFFFFC7;
} // namespace

Ref<PlayerConnection> PlayerConnection::s_Instance;

void ConnectionEvents::Ctor()
{
    m_Subscriptions = brenic::New<SubscriptionList>();
    connected = brenic::New<ConnectionEvent>();
    disconnected = brenic::New<ConnectionEvent>();
}

void ConnectionEvents::DispatchMessage(System::Guid messageId, Ref<brenic::Array<uint8_t>> data,
                                       int32_t playerId)
{
    bool any = false;
    for (int32_t i = 0; i < m_Subscriptions->get_Count() && !any; ++i)
        any = m_Subscriptions->get_Item(i)->get_MessageTypeId().Equals(messageId);
    if (!any)
    {
        Ref<Events::ObjectArray> arguments = brenic::NewArrayOf<Ref<System::Object>>(1);
        arguments->Data()[0] = messageId.ToString();
        PlimoEngine::Debug::LogError(PlimoEngine::PlimoString::Format(
            brenic::Strings::FromUtf8("No subscription for messages of type {0}."), arguments));
        return;
    }
    Ref<PlayerMessage> message = brenic::New<PlayerMessage>();
    message->playerId = playerId;
    message->data = data;
    for (int32_t i = 0; i < m_Subscriptions->get_Count(); ++i)
    {
        Ref<MessageSubscription> subscription = m_Subscriptions->get_Item(i);
        if (subscription->get_MessageTypeId().Equals(messageId))
            subscription->callback->Invoke(message);
    }
}

void PlayerConnection::Ctor()
{
    m_Events = brenic::New<ConnectionEvents>();
    m_ConnectedPlayers = brenic::New<PlayerList>();
    ScriptableObject::Ctor();
}

Ref<PlayerConnection> PlayerConnection::get_instance()
{
    if (PlimoEngine::Object::op_Equality(s_Instance, nullptr))
        return CreateInstance();
    return s_Instance;
}

Ref<PlayerConnection> PlayerConnection::CreateInstance()
{
    s_Instance = Ref<PlayerConnection>::FromObject(
        ScriptableObject::CreateInstance(brenic::TypeObjectOf<PlayerConnection>()).GetObject());
    s_Instance->set_hideFlags(61);
    return s_Instance;
}

void PlayerConnection::MessageCallbackInternal(void* data, uint64_t size, uint64_t guid,
                                               Ref<System::String> messageId)
{
    Ref<brenic::Array<uint8_t>> payload = nullptr;
    if (size != 0)
    {
        // Checked before anything is allocated: no size from the engine may exceed an array's reach.
        if (size > kMaxByteArrayLength)
            brenic::RaiseNew(brenic::ClassOf<System::OverflowException>(),
                             "Arithmetic operation resulted in an overflow.");
        payload = brenic::NewArrayOf<uint8_t>(static_cast<int32_t>(size));
        std::memcpy(payload->Data(), data, static_cast<size_t>(size));
    }
    const System::Guid id = System::Guid::Parse(messageId);
    get_instance()->m_Events->DispatchMessage(id, payload, static_cast<int32_t>(guid));
}

void PlayerConnection::ConnectedCallbackInternal(int32_t playerId)
{
    Ref<PlayerConnection> instance = get_instance();
    instance->m_ConnectedPlayers->Add(playerId);
    instance->m_Events->connected->Invoke(playerId);
}

void PlayerConnection::DisconnectedCallback(int32_t playerId)
{
    get_instance()->m_Events->disconnected->Invoke(playerId);
}

PLIMO_DESCRIBE(PlayerMessage, kPlimoEngineImage, "PlimoEngine.Networking.PlayerConnection", "PlayerMessage")
{
    d.Field("playerId", &PlayerMessage::playerId, brenic::kFieldPublic);
    d.Field("data", &PlayerMessage::data, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(PlayerMessageEvent, kPlimoEngineImage, "PlimoEngine.Networking.PlayerConnection",
               "PlayerMessageEvent")
{
    // The generic base joins the runtime before its subclass is laid out.
    brenic::ClassOf<PlimoEngine::Events::PlimoEvent<Ref<PlayerMessage>>>();
    d.Serializable();
}

PLIMO_DESCRIBE(ConnectionEvent, kPlimoEngineImage, "PlimoEngine.Networking.PlayerConnection",
               "ConnectionEvent")
{
    brenic::ClassOf<PlimoEngine::Events::PlimoEvent<int32_t>>();
    d.Serializable();
}

PLIMO_DESCRIBE(MessageSubscription, kPlimoEngineImage, "PlimoEngine.Networking.PlayerConnection",
               "MessageSubscription")
{
    d.Serializable();
    d.Field("m_MessageTypeId", &MessageSubscription::m_MessageTypeId);
    d.Field("subscriberCount", &MessageSubscription::subscriberCount, brenic::kFieldPublic);
    d.Field("callback", &MessageSubscription::callback, brenic::kFieldPublic);
    d.Method("get_MessageTypeId", &MessageSubscription::get_MessageTypeId);
}

PLIMO_DESCRIBE(ConnectionEvents, kPlimoEngineImage, "PlimoEngine.Networking.PlayerConnection",
               "ConnectionEvents")
{
    d.Serializable();
    d.Field("m_Subscriptions", &ConnectionEvents::m_Subscriptions);
    d.Field("connected", &ConnectionEvents::connected, brenic::kFieldPublic);
    d.Field("disconnected", &ConnectionEvents::disconnected, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(PlayerConnection, kPlimoEngineImage, "PlimoEngine.Networking.PlayerConnection",
               "PlayerConnection")
{
    d.Field("m_Events", &PlayerConnection::m_Events);
    d.Field("m_ConnectedPlayers", &PlayerConnection::m_ConnectedPlayers);
    d.StaticField("s_Instance", &PlayerConnection::s_Instance);
    d.Method("get_instance", &PlayerConnection::get_instance);
    d.Method("MessageCallbackInternal", &PlayerConnection::MessageCallbackInternal);
    d.Method("ConnectedCallbackInternal", &PlayerConnection::ConnectedCallbackInternal);
    d.Method("DisconnectedCallback", &PlayerConnection::DisconnectedCallback);
}
