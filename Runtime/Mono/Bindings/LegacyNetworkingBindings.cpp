/*
 * Answers script queries about players and view identifiers from the NetworkManager, and passes
 * script values through a bit stream. The manager is fetched anew on each call and may be absent,
 * in which case a query gives a fixed fallback: empty text, port 0, index -1 or the identifier
 * "0". The stream calls resolve the wrapper to a DeltaStatePacker and use one Serialize for both
 * directions: a writing stream takes the value, a reading one replaces it. That is why the values
 * arrive by pointer.
 */
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/Networking/Legacy/DeltaStatePacker.h"
#include "Runtime/Networking/Legacy/LocalAddress.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"

// PlimoEngine.NetworkPlayer, NetworkViewID, NetworkView, NetworkMessageInfo and BitStream: the legacy
// multiplayer layer's values and streams. Everything but the bit stream is static.

namespace
{
ScriptingStringPtr NetworkText(const core::string& text)
{
    return ScriptingStringNewWithLength(text.c_str(), text.size());
}

// Only the stream is checked: the managed wrapper is the caller's own object.
DeltaStatePacker& BitStreamOf(ScriptingObjectPtr self)
{
    // The record comes back untyped and the cast is not checked, so the wrapper has to be one
    // whose native record is a DeltaStatePacker.
    void* stream = Scripting::GetNativeRecord(self);
    if (stream == nullptr)
        Scripting::RaiseNullReferenceException("CHECK_PTR");
    return *static_cast<DeltaStatePacker*>(stream);
}
// Without a loaded manager the layer answers as a disconnected peer: scene objects' identifiers belong to
// the server (index 0), allocated ones to no one.
int32_t ViewIDOwner(const NetworkViewID& viewID)
{
    // Looked up on each call and not kept, so a manager that appears or goes away between calls is
    // noticed.
    const NetworkManager* manager = GetNetworkManager();
    if (manager != nullptr)
        return manager->GetViewIDOwner(viewID);
    return viewID.type == NetworkViewID::kSceneObject ? 0 : -1;
}

int32_t PlayerIndex()
{
    // The fallback of -1 is the same number ViewIDOwner gives for an allocated identifier without
    // a manager; the ownership test below compares the two.
    const NetworkManager* manager = GetNetworkManager();
    return manager != nullptr ? manager->GetPlayerIndex() : -1;
}
} // namespace

namespace PlimoBindings
{
ScriptingStringPtr NetworkPlayer_Internal_GetIPAddress(int32_t player)
{
    const NetworkManager* manager = GetNetworkManager();
    // The player number is handed over as it came; no range is checked on this side. Without a
    // manager the script gets an empty string, not null.
    return NetworkText(manager != nullptr ? manager->GetPlayerAddress(player) : core::string(kMemString));
}
PLIMO_REGISTER_BINDING(NetworkPlayer, Internal_GetIPAddress, NetworkPlayer_Internal_GetIPAddress)

int32_t NetworkPlayer_Internal_GetPort(int32_t player)
{
    const NetworkManager* manager = GetNetworkManager();
    // Port 0 stands for "no manager" here and in the other port queries.
    return manager != nullptr ? manager->GetPlayerPort(player) : 0;
}
PLIMO_REGISTER_BINDING(NetworkPlayer, Internal_GetPort, NetworkPlayer_Internal_GetPort)

ScriptingStringPtr NetworkPlayer_Internal_GetExternalIP()
{
    const NetworkManager* manager = GetNetworkManager();
    // The external address is whatever the manager currently holds; this call starts no lookup
    // itself.
    return NetworkText(manager != nullptr ? manager->GetExternalAddress() : core::string(kMemString));
}
PLIMO_REGISTER_BINDING(NetworkPlayer, Internal_GetExternalIP, NetworkPlayer_Internal_GetExternalIP)

int32_t NetworkPlayer_Internal_GetExternalPort()
{
    const NetworkManager* manager = GetNetworkManager();
    return manager != nullptr ? manager->GetExternalPort() : 0;
}
PLIMO_REGISTER_BINDING(NetworkPlayer, Internal_GetExternalPort, NetworkPlayer_Internal_GetExternalPort)

ScriptingStringPtr NetworkPlayer_Internal_GetLocalIP()
{
    // Does not involve the manager, so a local address can be had before networking is loaded.
    return NetworkText(GetLocalIP());
}
PLIMO_REGISTER_BINDING(NetworkPlayer, Internal_GetLocalIP, NetworkPlayer_Internal_GetLocalIP)

int32_t NetworkPlayer_Internal_GetLocalPort()
{
    const NetworkManager* manager = GetNetworkManager();
    // Unlike the local address, the port does need the manager: without one a script can get an
    // address together with port 0.
    return manager != nullptr ? manager->GetLocalPort() : 0;
}
PLIMO_REGISTER_BINDING(NetworkPlayer, Internal_GetLocalPort, NetworkPlayer_Internal_GetLocalPort)

int32_t NetworkPlayer_Internal_GetPlayerIndex()
{
    const NetworkManager* manager = GetNetworkManager();
    return manager != nullptr ? manager->GetPlayerIndex() : -1;
}
PLIMO_REGISTER_BINDING(NetworkPlayer, Internal_GetPlayerIndex, NetworkPlayer_Internal_GetPlayerIndex)

ScriptingStringPtr NetworkPlayer_Internal_GetGUID(int32_t player)
{
    const NetworkManager* manager = GetNetworkManager();
    // The fallback is the text "0", not an empty string as for addresses, so a script testing for
    // emptiness will not detect a missing manager this way.
    return NetworkText(manager != nullptr ? manager->GetPlayerGUID(player) : core::string("0"));
}
PLIMO_REGISTER_BINDING(NetworkPlayer, Internal_GetGUID, NetworkPlayer_Internal_GetGUID)

ScriptingStringPtr NetworkPlayer_Internal_GetLocalGUID()
{
    const NetworkManager* manager = GetNetworkManager();
    // Keeps the same "0" fallback as the query by player, so the two compare equal when there is
    // no manager.
    return NetworkText(manager != nullptr ? manager->GetLocalGUID() : core::string("0"));
}
PLIMO_REGISTER_BINDING(NetworkPlayer, Internal_GetLocalGUID, NetworkPlayer_Internal_GetLocalGUID)

void NetworkViewID_INTERNAL_get_unassigned(NetworkViewID* value)
{
    *value = NetworkViewID();
}
PLIMO_REGISTER_BINDING(NetworkViewID, INTERNAL_get_unassigned, NetworkViewID_INTERNAL_get_unassigned)

bool NetworkViewID_INTERNAL_CALL_Internal_IsMine(NetworkViewID* value)
{
    // Without a manager an allocated identifier compares -1 with -1 and counts as the caller's
    // own, while a scene object compares 0 with -1 and does not. Changing either fallback changes
    // this answer.
    return ViewIDOwner(*value) == PlayerIndex();
}
PLIMO_REGISTER_BINDING(NetworkViewID, INTERNAL_CALL_Internal_IsMine,
                       NetworkViewID_INTERNAL_CALL_Internal_IsMine)

void NetworkViewID_INTERNAL_CALL_Internal_GetOwner(NetworkViewID* value, int32_t* player)
{
    *player = ViewIDOwner(*value);
}
PLIMO_REGISTER_BINDING(NetworkViewID, INTERNAL_CALL_Internal_GetOwner,
                       NetworkViewID_INTERNAL_CALL_Internal_GetOwner)

ScriptingStringPtr NetworkViewID_INTERNAL_CALL_Internal_GetString(NetworkViewID* value)
{
    // Formatted from the identifier alone, so it works with or without a manager.
    return NetworkText(NetworkViewIDToString(*value));
}
PLIMO_REGISTER_BINDING(NetworkViewID, INTERNAL_CALL_Internal_GetString,
                       NetworkViewID_INTERNAL_CALL_Internal_GetString)

bool NetworkViewID_INTERNAL_CALL_Internal_Compare(NetworkViewID* a, NetworkViewID* b)
{
    return *a == *b;
}
PLIMO_REGISTER_BINDING(NetworkViewID, INTERNAL_CALL_Internal_Compare,
                       NetworkViewID_INTERNAL_CALL_Internal_Compare)

ScriptingObjectPtr NetworkView_INTERNAL_CALL_Find(NetworkViewID* value)
{
    const NetworkManager* manager = GetNetworkManager();
    // No manager means there is nothing to search, and null is passed on just as for a view that
    // was not found.
    return Scripting::GetOrCreateScriptingWrapper(manager != nullptr ? manager->FindNetworkView(*value)
                                                                     : nullptr);
}
PLIMO_REGISTER_BINDING(NetworkView, INTERNAL_CALL_Find, NetworkView_INTERNAL_CALL_Find)

ScriptingObjectPtr NetworkMessageInfo_NullNetworkView()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager != nullptr)
        ScriptingClassFromName(manager->GetCommonClasses().engineImage, "PlimoEngine", "NetworkView");
    return nullptr;
}
PLIMO_REGISTER_BINDING(NetworkMessageInfo, NullNetworkView, NetworkMessageInfo_NullNetworkView)

void BitStream_Serializeb(ScriptingObjectPtr self, int32_t* value)
{
    // The managed side keeps the flag in 32 bits, but only a bool goes through the stream. The
    // write-back below also normalises: a 5 that the stream leaves alone returns as 1.
    bool flag = *value != 0;
    BitStreamOf(self).Serialize(flag);
    *value = flag ? 1 : 0;
}
PLIMO_REGISTER_BINDING(BitStream, Serializeb, BitStream_Serializeb)

void BitStream_Serializec(ScriptingObjectPtr self, uint16_t* value)
{
    // Only the low byte of the 16-bit character travels; the high byte is kept from the caller's
    // old value. With 0x1234 in place and 0xAB received, the result is 0x12AB. The uint8_t cast
    // below is needed because a signed char holding 0xAB would extend to 0xFFFFFFAB and overwrite
    // the high byte, giving 0xFFAB.
    char byte = char(*value & 0xFF);
    BitStreamOf(self).Serialize(byte);
    *value = uint16_t((*value & 0xFF00) | uint8_t(byte));
}
PLIMO_REGISTER_BINDING(BitStream, Serializec, BitStream_Serializec)

void BitStream_Serializes(ScriptingObjectPtr self, int16_t* value)
{
    // The pointer's type picks the Serialize overload, so 16 and 32 bit integers must keep their
    // own bindings; widening this parameter would call another overload.
    BitStreamOf(self).Serialize(*value);
}
PLIMO_REGISTER_BINDING(BitStream, Serializes, BitStream_Serializes)

void BitStream_Serializei(ScriptingObjectPtr self, int32_t* value)
{
    BitStreamOf(self).Serialize(*value);
}
PLIMO_REGISTER_BINDING(BitStream, Serializei, BitStream_Serializei)

void BitStream_Serializef(ScriptingObjectPtr self, float* value, float maxDelta)
{
    // Works on the caller's float in place. maxDelta is passed through unchecked, as in the
    // quaternion and vector calls.
    BitStreamOf(self).Serialize(*value, maxDelta);
}
PLIMO_REGISTER_BINDING(BitStream, Serializef, BitStream_Serializef)

void BitStream_INTERNAL_CALL_Serializeq(ScriptingObjectPtr self, Quaternionf* value, float maxDelta)
{
    // The whole quaternion goes to its own overload, not component by component, and is not
    // normalised here afterwards.
    BitStreamOf(self).Serialize(*value, maxDelta);
}
PLIMO_REGISTER_BINDING(BitStream, INTERNAL_CALL_Serializeq, BitStream_INTERNAL_CALL_Serializeq)

void BitStream_INTERNAL_CALL_Serializev(ScriptingObjectPtr self, Vector3f* value, float maxDelta)
{
    BitStreamOf(self).Serialize(*value, maxDelta);
}
PLIMO_REGISTER_BINDING(BitStream, INTERNAL_CALL_Serializev, BitStream_INTERNAL_CALL_Serializev)

void BitStream_INTERNAL_CALL_Serializen(ScriptingObjectPtr self, NetworkViewID* value)
{
    BitStreamOf(self).Serialize(*value);
}
PLIMO_REGISTER_BINDING(BitStream, INTERNAL_CALL_Serializen, BitStream_INTERNAL_CALL_Serializen)

void BitStream_Serialize(ScriptingObjectPtr self, ScriptingStringPtr* value)
{
    // Resolved before the string is looked at, so a wrapper without a stream raises with the
    // caller's string untouched.
    DeltaStatePacker& stream = BitStreamOf(self);
    if (!stream.IsReading())
    {
        // Writing serialises a UTF-8 copy, and the return below leaves the caller's string
        // reference as it was.
        core::string text = ToUTF8(*value);
        stream.Serialize(text);
        return;
    }
    // A reading stream never looks at the old string.
    core::string text(kMemString);
    // The stream fills the local text, and only then is the caller's reference replaced by a newly
    // made managed string.
    stream.Serialize(text);
    *value = NetworkText(text);
}
PLIMO_REGISTER_BINDING(BitStream, Serialize, BitStream_Serialize)

bool BitStream_get_isReading(ScriptingObjectPtr self)
{
    return BitStreamOf(self).IsReading();
}
PLIMO_REGISTER_BINDING(BitStream, get_isReading, BitStream_get_isReading)

bool BitStream_get_isWriting(ScriptingObjectPtr self)
{
    // The exact opposite of isReading, so one of the two holds for any live stream; a missing
    // stream raises in both.
    return !BitStreamOf(self).IsReading();
}
PLIMO_REGISTER_BINDING(BitStream, get_isWriting, BitStream_get_isWriting)
} // namespace PlimoBindings
