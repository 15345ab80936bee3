#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// The legacy multiplayer layer's values, views and state stream as scripts see them; the multiplayer
// layer makes them and hands them to scripts with its messages.

namespace PlimoEngine
{
// A player by index; -1 is unassigned.
struct NetworkPlayer
{
    PLIMO_VALUE_TYPE(NetworkPlayer)
public:
    // Players are not made from an address here: logged, and player 0 is what comes back.
    void CtorAddress(brenic::Ref<System::String> ip, int32_t port);
    static NetworkPlayer get_unassigned() { return NetworkPlayer{-1}; }
    static bool op_Equality(NetworkPlayer lhs, NetworkPlayer rhs) { return lhs.m_Index == rhs.m_Index; }
    static bool op_Inequality(NetworkPlayer lhs, NetworkPlayer rhs) { return lhs.m_Index != rhs.m_Index; }
    int32_t GetHashCode() const { return m_Index; }
    bool Equals(brenic::Ref<System::Object> other) const;
    brenic::Ref<System::String> ToString() const;
    // This peer's own values when the index is its own, else the connected player's.
    brenic::Ref<System::String> get_ipAddress() const;
    int32_t get_port() const;
    brenic::Ref<System::String> get_guid() const;
    static brenic::Ref<System::String> get_externalIP();
    static int32_t get_externalPort();

    int32_t m_Index;
};

// Level prefix, identifier and kind (1 for a scene object's), the native identifier's layout.
struct NetworkViewID
{
    PLIMO_VALUE_TYPE(NetworkViewID)
public:
    static NetworkViewID get_unassigned();
    static bool Internal_IsMine(NetworkViewID value);
    static void Internal_GetOwner(NetworkViewID value, NetworkPlayer& player);
    static brenic::Ref<System::String> Internal_GetString(NetworkViewID value);
    static bool Internal_Compare(NetworkViewID lhs, NetworkViewID rhs);
    bool get_isMine() const { return Internal_IsMine(*this); }
    NetworkPlayer get_owner() const;
    brenic::Ref<System::String> ToString() const { return Internal_GetString(*this); }
    static bool op_Equality(NetworkViewID lhs, NetworkViewID rhs) { return Internal_Compare(lhs, rhs); }
    static bool op_Inequality(NetworkViewID lhs, NetworkViewID rhs) { return !Internal_Compare(lhs, rhs); }
    bool Equals(brenic::Ref<System::Object> other) const;
    int32_t GetHashCode() const { return m_LevelPrefix ^ m_Id ^ m_Type; }

    int32_t m_LevelPrefix;
    int32_t m_Id;
    int32_t m_Type;
};

class NetworkView : public Behaviour
{
    PLIMO_CLASS(NetworkView, Behaviour)
public:
    // The view registered under the identifier, or null.
    static brenic::Ref<NetworkView> Find(NetworkViewID viewID);
};

struct NetworkMessageInfo
{
    PLIMO_VALUE_TYPE(NetworkMessageInfo)
public:
    double get_timestamp() const { return m_TimeStamp; }
    NetworkPlayer get_sender() const { return m_Sender; }
    // Without a view: logged, and null.
    brenic::Ref<NetworkView> get_networkView() const;
    brenic::Ref<NetworkView> NullNetworkView() const;

    double m_TimeStamp;
    NetworkPlayer m_Sender;
    NetworkViewID m_ViewID;
};

// The state a view's serialise message writes or reads; m_NativeStream is the engine's stream while
// the message runs.
class BitStream : public System::Object
{
    PLIMO_CLASS(BitStream, System::Object)
public:
    static constexpr float kDefaultMaxDelta = 1e-5f;

    void Serialize(bool& value);
    void Serialize(char16_t& value);
    void Serialize(int16_t& value);
    void Serialize(int32_t& value);
    void Serialize(float& value) { Serialize(value, kDefaultMaxDelta); }
    void Serialize(float& value, float maxDelta);
    void Serialize(Quaternion& value) { Serialize(value, kDefaultMaxDelta); }
    void Serialize(Quaternion& value, float maxDelta);
    void Serialize(Vector3& value) { Serialize(value, kDefaultMaxDelta); }
    void Serialize(Vector3& value, float maxDelta);
    void Serialize(NetworkPlayer& value);
    void Serialize(NetworkViewID& value);
    void Serialize(brenic::Ref<System::String>& value);
    bool get_isReading();
    bool get_isWriting();

    void* m_NativeStream;
};

// A game host a master server lists; the flags read as set when not 0 and are stored as 1 or 0.
class HostData : public System::Object
{
    PLIMO_CLASS(HostData, System::Object)
public:
    bool get_useNat() const { return m_UseNat != 0; }
    void set_useNat(bool value) { m_UseNat = value ? 1 : 0; }
    brenic::Ref<System::String> get_gameType() const { return m_GameType; }
    void set_gameType(brenic::Ref<System::String> value) { m_GameType = value; }
    brenic::Ref<System::String> get_gameName() const { return m_GameName; }
    void set_gameName(brenic::Ref<System::String> value) { m_GameName = value; }
    int32_t get_connectedPlayers() const { return m_ConnectedPlayers; }
    void set_connectedPlayers(int32_t value) { m_ConnectedPlayers = value; }
    int32_t get_playerLimit() const { return m_PlayerLimit; }
    void set_playerLimit(int32_t value) { m_PlayerLimit = value; }
    brenic::Ref<brenic::Array<brenic::Ref<System::String>>> get_ip() const { return m_IP; }
    void set_ip(brenic::Ref<brenic::Array<brenic::Ref<System::String>>> value) { m_IP = value; }
    int32_t get_port() const { return m_Port; }
    void set_port(int32_t value) { m_Port = value; }
    bool get_passwordProtected() const { return m_PasswordProtected != 0; }
    void set_passwordProtected(bool value) { m_PasswordProtected = value ? 1 : 0; }
    brenic::Ref<System::String> get_comment() const { return m_Comment; }
    void set_comment(brenic::Ref<System::String> value) { m_Comment = value; }
    brenic::Ref<System::String> get_guid() const { return m_Guid; }
    void set_guid(brenic::Ref<System::String> value) { m_Guid = value; }

    int32_t m_UseNat;
    brenic::Ref<System::String> m_GameType;
    brenic::Ref<System::String> m_GameName;
    int32_t m_ConnectedPlayers;
    int32_t m_PlayerLimit;
    brenic::Ref<brenic::Array<brenic::Ref<System::String>>> m_IP;
    int32_t m_Port;
    int32_t m_PasswordProtected;
    brenic::Ref<System::String> m_Comment;
    brenic::Ref<System::String> m_Guid;
};
} // namespace PlimoEngine
