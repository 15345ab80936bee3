/*
 * Binds the legacy networking value types and the bit stream to the engine. Most methods forward
 * to an internal call named by its full signature, passing value types by address so that the
 * engine can read or fill them in place. Players are bare indices whose details are looked up on
 * each request, and view identifiers are compared and described by the engine rather than here. A
 * received message leads from its view identifier to a NetworkView through NetworkMessageInfo. The
 * tables at the end publish all of this by name.
 */
#include "Managed/PlimoEngine/Networking/LegacyNetworking.h"

#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/NativeLayout.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/Math/ValueSupport.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Numbers.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Networking/Legacy/NetworkViewID.h"

using brenic::Ref;
// Shorthand for a managed string reference, used in the signatures and in the overload casts of
// the tables.
typedef Ref<System::String> Text;

namespace PlimoEngine
{
namespace
{
void LogError(const char* message)
{
    Debug::LogError(Ref<System::Object>(brenic::Strings::FromUtf8(message)));
}

// Asks the engine each time and caches nothing, so the answer follows a change of the local
// player's index.
int32_t OwnPlayerIndex()
{
    return PLIMO_ICALL("PlimoEngine.NetworkPlayer::Internal_GetPlayerIndex()", int32_t(*)())();
}

// Wraps the raw pointer that an internal call returns into the reference type used by the rest of
// the code.
Text TextResult(System::String* text)
{
    return Text::FromObject(text);
}
} // namespace

// NetworkPlayer

void NetworkPlayer::CtorAddress(Text, int32_t)
{
    // Both arguments are ignored. The error goes to the log and the object is still usable as
    // player 0, since nothing is raised.
    LogError("A NetworkPlayer cannot be made from an address and a port.");
    m_Index = 0;
}

// Two players are equal when their indices are; no address or port takes part.
bool NetworkPlayer::Equals(Ref<System::Object> other) const
{
    const NetworkPlayer* value = MathSupport::UnboxExact<NetworkPlayer>(other);
    return value != nullptr && value->m_Index == m_Index;
}

Text NetworkPlayer::ToString() const
{
    // The longest value, -2147483648, takes 11 characters and a terminator, so 16 are enough.
    char digits[16];
    brenic::FormatInt32(m_Index, digits, sizeof digits);
    return brenic::Strings::FromUtf8(digits);
}

// The local player is answered by a call without an index, any other by a lookup with its index.
// The same split serves the port and the guid below.
Text NetworkPlayer::get_ipAddress() const
{
    if (m_Index == OwnPlayerIndex())
        return TextResult(
            PLIMO_ICALL("PlimoEngine.NetworkPlayer::Internal_GetLocalIP()", System::String * (*)())());
    return TextResult(PLIMO_ICALL("PlimoEngine.NetworkPlayer::Internal_GetIPAddress(System.Int32)",
                                  System::String * (*)(int32_t))(m_Index));
}

int32_t NetworkPlayer::get_port() const
{
    // The own index is fetched anew here, so each property read costs up to two engine calls.
    if (m_Index == OwnPlayerIndex())
        return PLIMO_ICALL("PlimoEngine.NetworkPlayer::Internal_GetLocalPort()", int32_t(*)())();
    return PLIMO_ICALL("PlimoEngine.NetworkPlayer::Internal_GetPort(System.Int32)",
                       int32_t(*)(int32_t))(m_Index);
}

Text NetworkPlayer::get_guid() const
{
    if (m_Index == OwnPlayerIndex())
        return TextResult(
            PLIMO_ICALL("PlimoEngine.NetworkPlayer::Internal_GetLocalGUID()", System::String * (*)())());
    return TextResult(PLIMO_ICALL("PlimoEngine.NetworkPlayer::Internal_GetGUID(System.Int32)",
                                  System::String * (*)(int32_t))(m_Index));
}

// Takes no player index: the external address belongs to this machine's connection, and the static
// form reflects that.
Text NetworkPlayer::get_externalIP()
{
    return TextResult(
        PLIMO_ICALL("PlimoEngine.NetworkPlayer::Internal_GetExternalIP()", System::String * (*)())());
}

int32_t NetworkPlayer::get_externalPort()
{
    return PLIMO_ICALL("PlimoEngine.NetworkPlayer::Internal_GetExternalPort()", int32_t(*)())();
}

// NetworkViewID

NetworkViewID NetworkViewID::get_unassigned()
{
    // The value starts zeroed and the engine fills it through the pointer. The leading :: selects
    // the engine's own NetworkViewID, which shares its name with the managed struct, and the two
    // layouts must agree for the conversion to hold.
    NetworkViewID value{};
    PLIMO_ICALL("PlimoEngine.NetworkViewID::INTERNAL_get_unassigned(PlimoEngine.NetworkViewID&)",
                void (*)(::NetworkViewID*))
    (AsNative<::NetworkViewID>(value));
    return value;
}

// value is a copy, so the engine is handed the address of a local and cannot alter the caller's
// identifier.
bool NetworkViewID::Internal_IsMine(NetworkViewID value)
{
    return PLIMO_ICALL("PlimoEngine.NetworkViewID::INTERNAL_CALL_Internal_IsMine(PlimoEngine.NetworkViewID&)",
                       bool (*)(::NetworkViewID*))(AsNative<::NetworkViewID>(value));
}

// The owner comes back through player. The engine writes one int32 straight into m_Index, so that
// index is all a player carries across this call.
void NetworkViewID::Internal_GetOwner(NetworkViewID value, NetworkPlayer& player)
{
    PLIMO_ICALL(
        "PlimoEngine.NetworkViewID::INTERNAL_CALL_Internal_GetOwner(PlimoEngine.NetworkViewID&,PlimoEngine."
        "NetworkPlayer&)",
        void (*)(::NetworkViewID*, int32_t*))
    (AsNative<::NetworkViewID>(value), &player.m_Index);
}

Text NetworkViewID::Internal_GetString(NetworkViewID value)
{
    return TextResult(
        PLIMO_ICALL("PlimoEngine.NetworkViewID::INTERNAL_CALL_Internal_GetString(PlimoEngine.NetworkViewID&)",
                    System::String * (*)(::NetworkViewID*))(AsNative<::NetworkViewID>(value)));
}

// Equality is left to the engine instead of comparing fields here, so Equals and get_networkView
// follow a single rule.
bool NetworkViewID::Internal_Compare(NetworkViewID lhs, NetworkViewID rhs)
{
    return PLIMO_ICALL("PlimoEngine.NetworkViewID::INTERNAL_CALL_Internal_Compare(PlimoEngine.NetworkViewID&,"
                       "PlimoEngine.NetworkViewID&)",
                       bool (*)(::NetworkViewID*, ::NetworkViewID*))(AsNative<::NetworkViewID>(lhs),
                                                                     AsNative<::NetworkViewID>(rhs));
}

NetworkPlayer NetworkViewID::get_owner() const
{
    // Zeroed first, so if the engine wrote nothing the result would be player 0 rather than an
    // undefined index.
    NetworkPlayer player{};
    Internal_GetOwner(*this, player);
    return player;
}

bool NetworkViewID::Equals(Ref<System::Object> other) const
{
    const NetworkViewID* value = MathSupport::UnboxExact<NetworkViewID>(other);
    // The null test must stay first, since the comparison dereferences value.
    return value != nullptr && Internal_Compare(*this, *value);
}

// NetworkView and NetworkMessageInfo

Ref<NetworkView> NetworkView::Find(NetworkViewID viewID)
{
    // The engine returns a plain object pointer, which is wrapped as a NetworkView for the caller.
    return Ref<NetworkView>::FromObject(
        PLIMO_ICALL("PlimoEngine.NetworkView::INTERNAL_CALL_Find(PlimoEngine.NetworkViewID&)",
                    System::Object * (*)(::NetworkViewID*))(AsNative<::NetworkViewID>(viewID)));
}

Ref<NetworkView> NetworkMessageInfo::get_networkView() const
{
    // An unassigned identifier has no view to find, so it is caught before Find and logged. The
    // unassigned value is fetched from the engine for the comparison rather than assumed to be all
    // zeros.
    if (NetworkViewID::Internal_Compare(m_ViewID, NetworkViewID::get_unassigned()))
    {
        LogError("The message came without a NetworkView: its view identifier is unassigned.");
        return NullNetworkView();
    }
    return NetworkView::Find(m_ViewID);
}

// Asks the engine for the object to return when there is no view, instead of building a null
// reference here.
Ref<NetworkView> NetworkMessageInfo::NullNetworkView() const
{
    return Ref<NetworkView>::FromObject(
        PLIMO_ICALL("PlimoEngine.NetworkMessageInfo::NullNetworkView()", System::Object * (*)())());
}

// BitStream

void BitStream::Serialize(bool& value)
{
    // The internal call works on an int32, so the flag goes through a temporary: the address of a
    // one-byte bool would let the engine write past it. Afterwards any nonzero value counts as
    // true.
    int32_t flag = value ? 1 : 0;
    PLIMO_ICALL("PlimoEngine.BitStream::Serializeb(System.Int32&)", void (*)(System::Object*, int32_t*))
    (this, &flag);
    value = flag != 0;
}

void BitStream::Serialize(char16_t& value)
{
    // char16_t and uint16_t have the same size, so the engine can work on the character in place.
    PLIMO_ICALL("PlimoEngine.BitStream::Serializec(System.Char&)", void (*)(System::Object*, uint16_t*))
    (this, reinterpret_cast<uint16_t*>(&value));
}

void BitStream::Serialize(int16_t& value)
{
    // Unlike the bool, the value already has the width that the signature asks for, so no
    // temporary is needed.
    PLIMO_ICALL("PlimoEngine.BitStream::Serializes(System.Int16&)", void (*)(System::Object*, int16_t*))
    (this, &value);
}

void BitStream::Serialize(int32_t& value)
{
    PLIMO_ICALL("PlimoEngine.BitStream::Serializei(System.Int32&)", void (*)(System::Object*, int32_t*))
    (this, &value);
}

// maxDelta is handed to the engine unchanged; nothing here rounds or checks it.
void BitStream::Serialize(float& value, float maxDelta)
{
    PLIMO_ICALL("PlimoEngine.BitStream::Serializef(System.Single&,System.Single)",
                void (*)(System::Object*, float*, float))
    (this, &value, maxDelta);
}

void BitStream::Serialize(Quaternion& value, float maxDelta)
{
    // This signature names the stream as an ordinary first parameter, while those of the simple
    // types leave it implicit. The C++ call passes this first in both cases.
    PLIMO_ICALL(
        "PlimoEngine.BitStream::INTERNAL_CALL_Serializeq(PlimoEngine.BitStream,PlimoEngine.Quaternion&,"
        "System.Single)",
        void (*)(System::Object*, Quaternionf*, float))
    (this, AsNative<Quaternionf>(value), maxDelta);
}

// The vector is passed as the engine's Vector3f, which relies on the two having the same layout.
void BitStream::Serialize(Vector3& value, float maxDelta)
{
    PLIMO_ICALL("PlimoEngine.BitStream::INTERNAL_CALL_Serializev(PlimoEngine.BitStream,PlimoEngine.Vector3&,"
                "System.Single)",
                void (*)(System::Object*, Vector3f*, float))
    (this, AsNative<Vector3f>(value), maxDelta);
}

void BitStream::Serialize(NetworkPlayer& value)
{
    // Goes through the int32 overload, so a player takes the same form in the stream as its index.
    // The copy back is what delivers a received value.
    int32_t index = value.m_Index;
    Serialize(index);
    value.m_Index = index;
}

// The whole identifier is handed over at once, and the engine decides how its fields are written.
void BitStream::Serialize(NetworkViewID& value)
{
    PLIMO_ICALL(
        "PlimoEngine.BitStream::INTERNAL_CALL_Serializen(PlimoEngine.BitStream,PlimoEngine.NetworkViewID&)",
        void (*)(System::Object*, ::NetworkViewID*))
    (this, AsNative<::NetworkViewID>(value));
}

void BitStream::Serialize(Text& value)
{
    // Passes the address of the reference itself, so the engine can put a different string in its
    // place. This needs the reference type to be a single pointer in memory.
    PLIMO_ICALL("PlimoEngine.BitStream::Serialize(System.String&)",
                void (*)(System::Object*, System::String**))
    (this, reinterpret_cast<System::String**>(&value));
}

// Lets a caller tell whether Serialize will fill its argument or send it.
bool BitStream::get_isReading()
{
    return PLIMO_ICALL("PlimoEngine.BitStream::get_isReading()", bool (*)(System::Object*))(this);
}

bool BitStream::get_isWriting()
{
    return PLIMO_ICALL("PlimoEngine.BitStream::get_isWriting()", bool (*)(System::Object*))(this);
}
} // namespace PlimoEngine

using PlimoEngine::BitStream;
using PlimoEngine::HostData;
using PlimoEngine::NetworkMessageInfo;
using PlimoEngine::NetworkPlayer;

// Publishes the stream's overloads under the single name Serialize. Each cast picks one C++
// overload, and the parameter types alone tell the entries apart, so a new overload needs its own
// line and cast.
PLIMO_DESCRIBE(BitStream, kPlimoEngineImage, "PlimoEngine", "BitStream")
{
    d.Field("m_NativeStream", &BitStream::m_NativeStream);
    d.Method("Serialize", static_cast<void (BitStream::*)(bool&)>(&BitStream::Serialize));
    d.Method("Serialize", static_cast<void (BitStream::*)(char16_t&)>(&BitStream::Serialize));
    d.Method("Serialize", static_cast<void (BitStream::*)(int16_t&)>(&BitStream::Serialize));
    d.Method("Serialize", static_cast<void (BitStream::*)(int32_t&)>(&BitStream::Serialize));
    // The form without maxDelta is registered separately, because a function pointer does not
    // carry default arguments.
    d.Method("Serialize", static_cast<void (BitStream::*)(float&)>(&BitStream::Serialize));
    d.Method("Serialize", static_cast<void (BitStream::*)(float&, float)>(&BitStream::Serialize));
    d.Method("Serialize", static_cast<void (BitStream::*)(PlimoEngine::Quaternion&)>(&BitStream::Serialize));
    d.Method("Serialize",
             static_cast<void (BitStream::*)(PlimoEngine::Quaternion&, float)>(&BitStream::Serialize));
    d.Method("Serialize", static_cast<void (BitStream::*)(PlimoEngine::Vector3&)>(&BitStream::Serialize));
    d.Method("Serialize",
             static_cast<void (BitStream::*)(PlimoEngine::Vector3&, float)>(&BitStream::Serialize));
    d.Method("Serialize", static_cast<void (BitStream::*)(NetworkPlayer&)>(&BitStream::Serialize));
    d.Method("Serialize",
             static_cast<void (BitStream::*)(PlimoEngine::NetworkViewID&)>(&BitStream::Serialize));
    d.Method("Serialize", static_cast<void (BitStream::*)(Text&)>(&BitStream::Serialize));
    d.Method("get_isReading", &BitStream::get_isReading);
    d.Method("get_isWriting", &BitStream::get_isWriting);
}

// Lists each stored value three times: the field, its getter and its setter. The strings are the
// contract, and their spelling can differ from the field's, as with get_ip for m_IP.
PLIMO_DESCRIBE(HostData, kPlimoEngineImage, "PlimoEngine", "HostData")
{
    d.Field("m_UseNat", &HostData::m_UseNat);
    d.Field("m_GameType", &HostData::m_GameType);
    d.Field("m_GameName", &HostData::m_GameName);
    d.Field("m_ConnectedPlayers", &HostData::m_ConnectedPlayers);
    d.Field("m_PlayerLimit", &HostData::m_PlayerLimit);
    d.Field("m_IP", &HostData::m_IP);
    d.Field("m_Port", &HostData::m_Port);
    d.Field("m_PasswordProtected", &HostData::m_PasswordProtected);
    d.Field("m_Comment", &HostData::m_Comment);
    d.Field("m_Guid", &HostData::m_Guid);
    d.Method("get_useNat", &HostData::get_useNat);
    d.Method("set_useNat", &HostData::set_useNat);
    d.Method("get_gameType", &HostData::get_gameType);
    d.Method("set_gameType", &HostData::set_gameType);
    d.Method("get_gameName", &HostData::get_gameName);
    d.Method("set_gameName", &HostData::set_gameName);
    d.Method("get_connectedPlayers", &HostData::get_connectedPlayers);
    d.Method("set_connectedPlayers", &HostData::set_connectedPlayers);
    d.Method("get_playerLimit", &HostData::get_playerLimit);
    d.Method("set_playerLimit", &HostData::set_playerLimit);
    d.Method("get_ip", &HostData::get_ip);
    d.Method("set_ip", &HostData::set_ip);
    d.Method("get_port", &HostData::get_port);
    d.Method("set_port", &HostData::set_port);
    d.Method("get_passwordProtected", &HostData::get_passwordProtected);
    d.Method("set_passwordProtected", &HostData::set_passwordProtected);
    d.Method("get_comment", &HostData::get_comment);
    d.Method("set_comment", &HostData::set_comment);
    d.Method("get_guid", &HostData::get_guid);
    d.Method("set_guid", &HostData::set_guid);
}

// The name is qualified because no using declaration above brings NetworkView into the global
// scope.
PLIMO_DESCRIBE(PlimoEngine::NetworkView, kPlimoEngineImage, "PlimoEngine", "NetworkView")
{
    d.Method("Find", &PlimoEngine::NetworkView::Find);
}

PLIMO_DESCRIBE_VALUE_TYPE(NetworkPlayer, kPlimoEngineImage, "PlimoEngine", "NetworkPlayer")
{
    d.Field("m_Index", &NetworkPlayer::m_Index);
    // A managed constructor call with an address and a port therefore ends in CtorAddress, which
    // logs the error and sets index 0.
    d.Method(".ctor", &NetworkPlayer::CtorAddress);
    d.Method("get_unassigned", &NetworkPlayer::get_unassigned);
    d.Method("op_Equality", &NetworkPlayer::op_Equality);
    d.Method("op_Inequality", &NetworkPlayer::op_Inequality);
    d.Method("GetHashCode", &NetworkPlayer::GetHashCode);
    d.Method("Equals", &NetworkPlayer::Equals);
    d.Method("ToString", &NetworkPlayer::ToString);
    d.Method("get_ipAddress", &NetworkPlayer::get_ipAddress);
    d.Method("get_port", &NetworkPlayer::get_port);
    d.Method("get_guid", &NetworkPlayer::get_guid);
    // The external address and port are static, so they are registered without belonging to a
    // particular player.
    d.Method("get_externalIP", &NetworkPlayer::get_externalIP);
    d.Method("get_externalPort", &NetworkPlayer::get_externalPort);
}

// Stays fully qualified because the engine has a global type of the same name, with which a using
// declaration would clash. The local typedef keeps the entries short.
PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::NetworkViewID, kPlimoEngineImage, "PlimoEngine", "NetworkViewID")
{
    typedef PlimoEngine::NetworkViewID ID;
    d.Field("m_LevelPrefix", &ID::m_LevelPrefix);
    d.Field("m_Id", &ID::m_Id);
    d.Field("m_Type", &ID::m_Type);
    d.Method("get_unassigned", &ID::get_unassigned);
    // The Internal_ functions are static and take the identifier as an argument, unlike the
    // instance members registered after them.
    d.Method("Internal_IsMine", &ID::Internal_IsMine);
    d.Method("Internal_GetOwner", &ID::Internal_GetOwner);
    d.Method("Internal_GetString", &ID::Internal_GetString);
    d.Method("Internal_Compare", &ID::Internal_Compare);
    d.Method("get_isMine", &ID::get_isMine);
    d.Method("get_owner", &ID::get_owner);
    d.Method("ToString", &ID::ToString);
    d.Method("op_Equality", &ID::op_Equality);
    d.Method("op_Inequality", &ID::op_Inequality);
    d.Method("Equals", &ID::Equals);
    d.Method("GetHashCode", &ID::GetHashCode);
}

// The three fields hold all that a message carries here; the view is not stored but looked up by
// get_networkView on each call.
PLIMO_DESCRIBE_VALUE_TYPE(NetworkMessageInfo, kPlimoEngineImage, "PlimoEngine", "NetworkMessageInfo")
{
    d.Field("m_TimeStamp", &NetworkMessageInfo::m_TimeStamp);
    d.Field("m_Sender", &NetworkMessageInfo::m_Sender);
    d.Field("m_ViewID", &NetworkMessageInfo::m_ViewID);
    d.Method("get_timestamp", &NetworkMessageInfo::get_timestamp);
    d.Method("get_sender", &NetworkMessageInfo::get_sender);
    d.Method("get_networkView", &NetworkMessageInfo::get_networkView);
    d.Method("NullNetworkView", &NetworkMessageInfo::NullNetworkView);
}
