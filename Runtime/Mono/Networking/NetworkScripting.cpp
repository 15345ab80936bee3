/*
 * Runs script methods on behalf of the legacy networking layer. Installing hands that layer one
 * static object, which turns its calls into RPCs, serialise messages and instantiate messages on
 * scripts. The arguments of an RPC are read from the stream in parameter order, into slots of a
 * temporary arena, and the method is invoked with pointers to them. The read offset saved on entry
 * lets another script be tried on the same bits. An exception thrown by one of these methods is
 * logged against its script and goes no further.
 */
#include "Runtime/Mono/Networking/NetworkScripting.h"

#include "Platform/Brenic/ClassRecord.h"
#include "Platform/RakNet/StringCompressor.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/Coroutines/ScriptCoroutine.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Mono/Scripting/ScriptingMethod.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/Scripts/MonoScriptCache.h"
#include "Runtime/Mono/Scripts/ScriptMethodChecks.h"
#include "Runtime/Mono/Services/ScriptObjectServices.h"
#include "Runtime/Networking/Legacy/DeltaStatePacker.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkViewIDPacking.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <cstring>

namespace
{
// The managed NetworkMessageInfo: time stamp, sender's player index, view ID.
struct MessageInfo
{
    double timestamp;
    int32_t sender;
    NetworkViewID viewID;
};
// Scripts receive this struct by address or as a byte copy, so the fields must match the managed
// ones exactly: 8 bytes of time and 4 of sender leave 12 for the view ID.
static_assert(sizeof(MessageInfo) == 24, "managed NetworkMessageInfo layout");

// Each parameter's value lives in one slot of the call's arena.
constexpr size_t kSlotBytes = 32;
// The smallest arena a call gets: 1024 / 32 is room for 32 parameters, and only a longer list
// needs more.
constexpr size_t kArenaBlockBytes = 1024;

// Why a parameter could or could not be filled: its type or array count was not acceptable, or the
// stream ended too early. InvokeRPC treats both failures alike.
enum class Conversion
{
    kConverted,
    kMismatch,
    kRanOut
};

uint8_t KindOf(ScriptingClassPtr klass)
{
    return ScriptingTypeGetKind(ScriptingClassGetType(klass));
}

// The bytes one element of an array parameter takes on the wire; 0 when arrays of it are not sent.
size_t ArrayElementBytes(ScriptingClassPtr element)
{
    // The size serves both as the wire size and as the element size of the managed array, because
    // the bytes are read straight into the array. A type may be added here only if the two are
    // equal.
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    switch (KindOf(element))
    {
    case brenic::kTypeBoolean:
    case brenic::kTypeU1:
        return 1;
    case brenic::kTypeI4:
    case brenic::kTypeR4:
        return 4;
    default:
        break;
    }
    if (element == core.networkPlayer)
        return 4;
    // In an array a view ID travels as its raw 12 bytes, while a single view ID parameter is read
    // in packed form.
    if (element == core.networkViewID)
        return 12;
    if (element == core.vector3)
        return 12;
    if (element == core.quaternion)
        return 16;
    return 0;
}

// Fills one argument from the stream. Value types are written into the slot and passed by its
// address; strings and arrays replace that address with the managed object itself. On failure the
// stream is left wherever reading stopped, so the caller has to rewind before trying another
// method.
Conversion ConvertParameter(ScriptingTypePtr type, RakNet::BitStream& stream, const MessageInfo& info, void* slot,
                            void*& argument)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    const uint8_t kind = ScriptingTypeGetKind(type);
    const ScriptingClassPtr klass = ScriptingClassFromType(type);
    // The default for every value type below; only the string and array cases change it.
    argument = slot;
    switch (kind)
    {
    case brenic::kTypeBoolean:
    {
        DeltaStatePacker packer(stream, true);
        bool value = false;
        packer.Serialize(value);
        *static_cast<uint8_t*>(slot) = value ? 1 : 0;
        return packer.IsOk() ? Conversion::kConverted : Conversion::kRanOut;
    }
    case brenic::kTypeI4:
        return stream.Read(*static_cast<int32_t*>(slot)) ? Conversion::kConverted : Conversion::kRanOut;
    case brenic::kTypeR4:
        return stream.Read(*static_cast<float*>(slot)) ? Conversion::kConverted : Conversion::kRanOut;
    case brenic::kTypeString:
    {
        // One character more than the limit given to the decoder. The managed string is created
        // before this buffer is freed.
        char* text = static_cast<char*>(AllocateWithLabel(RakNet::StringCompressor::kMaxCharacters + 1, 1, kMemTempAlloc));
        const long length = RakNet::StringCompressor::DecodeString(text, RakNet::StringCompressor::kMaxCharacters, stream);
        // A negative length gives a null string but still counts as converted, so the method is
        // called with null.
        argument = length >= 0 ? ScriptingStringNewWithLength(text, size_t(length)) : nullptr;
        FreeWithLabel(text, kMemTempAlloc);
        return Conversion::kConverted;
    }
    case brenic::kTypeValueType:
    {
        if (klass == core.networkPlayer)
            return stream.Read(*static_cast<int32_t*>(slot)) ? Conversion::kConverted : Conversion::kRanOut;
        if (klass == core.networkViewID)
            return ReadPackedViewID(stream, *static_cast<NetworkViewID*>(slot)) ? Conversion::kConverted
                                                                                : Conversion::kRanOut;
        if (klass == core.vector3 || klass == core.quaternion)
        {
            float* values = static_cast<float*>(slot);
            const int count = klass == core.vector3 ? 3 : 4;
            for (int i = 0; i < count; ++i)
                if (!stream.Read(values[i]))
                    return Conversion::kRanOut;
            return Conversion::kConverted;
        }
        // Takes nothing from the stream: the receiver fills it from the call's own data, so a
        // method can declare it at any position without the sender sending a value for it.
        if (klass == core.networkMessageInfo)
        {
            std::memcpy(slot, &info, sizeof info);
            return Conversion::kConverted;
        }
        return Conversion::kMismatch;
    }
    case brenic::kTypeSZArray:
    {
        const ScriptingClassPtr element = ScriptingTypeGetElementClass(type);
        const size_t elementBytes = element != nullptr ? ArrayElementBytes(element) : 0;
        if (elementBytes == 0)
            return Conversion::kMismatch;
        // Checked before anything is allocated. Ten Vector3 elements need 10 * 12 * 8 = 960 unread
        // bits. The product is taken in 64 bits because a count of 0x40000000 four-byte elements
        // would wrap to 0 in 32.
        uint32_t count = 0;
        if (!stream.Read(count))
            return Conversion::kRanOut;
        // The count is the sender's: it cannot claim more elements than the bits that are there.
        if (uint64_t(count) * elementBytes * 8 > stream.GetNumberOfUnreadBits())
            return Conversion::kMismatch;
        ScriptingArrayPtr array = ScriptingArrayNew(element, int(elementBytes), int32_t(count));
        if (array == nullptr)
            return Conversion::kMismatch;
        // A count of zero skips the read and passes an empty array, not null.
        if (count > 0 && !stream.ReadBytes(ScriptingArrayElementAddress(array, 0, int(elementBytes)),
                                           size_t(count) * elementBytes))
            return Conversion::kRanOut;
        argument = array;
        return Conversion::kConverted;
    }
    default:
        return Conversion::kMismatch;
    }
}

ScriptingClassPtr RPCAttributeClass()
{
    return GetCoreScriptingClasses().rpc;
}

class NetworkScripting final : public INetworkScripting
{
public:
    // The leading :: picks the free function; without it this method would call itself.
    bool InvokeRPC(GameObject& gameObject, const char* name, RakNet::BitStream& stream, int32_t sender,
                   const NetworkViewID& viewID, double timestamp) override
    {
        return ::InvokeRPC(gameObject, name, stream, sender, viewID, timestamp);
    }

    // Lets a script read or write its state through a managed stream object that points at the
    // caller's packer. False means that the script has no such method or could not be called; a
    // call that threw still returns true.
    bool SerializeScript(Object& script, DeltaStatePacker& packer, double timestamp, int32_t sender,
                         const NetworkViewID& viewID) override
    {
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(script);
        const MonoScriptCache* cache = behaviour.GetScriptCache();
        ScriptingObjectPtr instance = behaviour.GetInstance();
        // The method table is indexed by message number, so its size is checked before the lookup.
        if (instance == nullptr || cache == nullptr || cache->methods.size() <= size_t(kSerializeNetView))
            return false;
        ScriptingMethodPtr method = cache->methods[kSerializeNetView];
        const CoreScriptingClasses& core = GetCoreScriptingClasses();
        if (!method || core.bitStream == nullptr)
            return false;
        ScriptingObjectPtr managedStream = ScriptingObjectNew(core.bitStream);
        if (managedStream == nullptr)
            return false;
        Scripting::SetNativeRecord(managedStream, &packer);
        MessageInfo info{timestamp, sender, viewID};
        // The stream is an object and goes in as itself; the message info is a value and goes in
        // by address.
        void* arguments[2] = {managedStream, &info};
        ScriptingObjectPtr exception = nullptr;
        ScriptingInvokeMethod(method, instance, arguments, &exception);
        // The packer lives on the caller's stack: a stream the script kept must not reach it.
        Scripting::SetNativeRecord(managedStream, nullptr);
        if (exception != nullptr)
            Scripting::LogException(exception, behaviour.GetInstanceID(), nullptr);
        return true;
    }

    // A script without an instance or without this method is passed over silently, since handling
    // the message is optional.
    void CallNetworkInstantiate(Object& script, double timestamp, int32_t sender, const NetworkViewID& viewID) override
    {
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(script);
        const MonoScriptCache* cache = behaviour.GetScriptCache();
        ScriptingObjectPtr instance = behaviour.GetInstance();
        if (instance == nullptr || cache == nullptr || cache->methods.size() <= size_t(kNetworkInstantiate))
            return;
        ScriptingMethodPtr method = cache->methods[kNetworkInstantiate];
        if (!method)
            return;
        MessageInfo info{timestamp, sender, viewID};
        void* arguments[1] = {&info};
        ScriptingObjectPtr exception = nullptr;
        ScriptingInvokeMethod(method, instance, arguments, &exception);
        if (exception != nullptr)
            Scripting::LogException(exception, behaviour.GetInstanceID(), nullptr);
    }

    bool HasScript(Object& script) override
    {
        // The cast is unchecked, here and in the two methods above: the caller must pass a
        // MonoBehaviour.
        return static_cast<MonoBehaviour&>(script).GetClass() != nullptr;
    }

    void DestroyObject(Object& object) override { Scripting::DestroyObject(object.GetInstanceID(), 0.0f); }
};

NetworkScripting s_NetworkScripting;
} // namespace

// Tries the object's scripts in component order and stops at the first one that runs the method
// without an exception. A script whose arguments do not fit, or whose method throws, is reported
// and the search goes on. A script that could not be loaded, or a method without the RPC
// attribute, ends the search at once.
bool InvokeRPC(GameObject& gameObject, const char* name, RakNet::BitStream& stream, int32_t sender,
               const NetworkViewID& viewID, double timestamp)
{
    // Usually not zero: the arguments may begin partway into the stream, so rewinding goes back to
    // this offset and not to the beginning.
    const size_t start = stream.GetReadOffset();
    const MessageInfo info{timestamp, sender, viewID};
    const ScriptingClassPtr rpc = RPCAttributeClass();
    bool found = false;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        if (component.GetTypeRecord() != MonoBehaviour::GetClassTypeRecord())
            continue;
        MonoBehaviour& script = static_cast<MonoBehaviour&>(component);
        ScriptingObjectPtr instance = script.GetInstance();
        const ScriptingClassPtr klass = script.GetClass();
        ScriptingMethodPtr method =
            klass != nullptr ? ScriptingClassFindMethodFiltered(klass, name, -1, 1) : ScriptingMethodPtr();
        if (!method)
        {
            // A loaded script simply lacks the method, so the next one is tried. Without an
            // instance nobody can tell whether it would have had it, hence the error.
            if (instance != nullptr)
                continue;
            LogReport(kLogModeError, script.GetInstanceID(),
                      "RPC call failed because the script couldn't be loaded. The function was '%s'.", name);
            return false;
        }
        // The attribute is what allows a method to be called from the network, so if the attribute
        // class itself was not found, every method is refused.
        if (rpc == nullptr || !ScriptingMethodHasAttribute(method, rpc))
        {
            LogReport(kLogModeError, script.GetInstanceID(),
                      "RPC call failed because the function '%s' in '%s' does not have the RPC attribute. You need "
                      "to add the RPC attribute in front of the function declaration",
                      name, script.GetScriptClassName().c_str());
            return false;
        }
        // Set before the arguments are read, so that a failed conversion or an exception, which
        // has its own log entry, is not also reported as a missing function.
        found = true;
        // An earlier script may already have consumed some of the arguments.
        stream.SetReadOffset(start);
        const int32_t count = ScriptingMethodGetParamCount(method);
        dynamic_array<uint8_t> arena(kMemTempAlloc);
        const size_t arenaBytes = size_t(count > 0 ? count : 0) * kSlotBytes;
        // Sized once, before any slot address is taken: growing it later would leave the argument
        // pointers dangling. Three parameters need 96 bytes and get 1024; forty need 1280 and get
        // that.
        arena.resize_initialized(arenaBytes < kArenaBlockBytes ? kArenaBlockBytes : arenaBytes, 0);
        dynamic_array<void*> arguments(kMemTempAlloc);
        arguments.resize_initialized(size_t(count > 0 ? count : 0), nullptr);
        Conversion conversion = Conversion::kConverted;
        // Parameter p owns the bytes from p * 32, so the third one starts at 64. The loop ends at
        // the first failure, because the stream position means nothing to the parameters after it.
        for (int32_t p = 0; p < count && conversion == Conversion::kConverted; ++p)
            conversion = ConvertParameter(ScriptingMethodGetParamType(method, p), stream, info,
                                          arena.data() + size_t(p) * kSlotBytes, arguments[size_t(p)]);
        if (conversion != Conversion::kConverted)
        {
            LogReport(kLogModeError, script.GetInstanceID(),
                      "Failed to invoke arriving RPC method because the parameters didn't match the function "
                      "declaration. '%s' of '%s'.",
                      name, script.GetScriptClassName().c_str());
            continue;
        }
        ScriptingObjectPtr exception = nullptr;
        ScriptingObjectPtr result = ScriptingInvokeMethod(method, instance, arguments.data(), &exception);
        if (exception != nullptr)
        {
            Scripting::LogException(exception, script.GetInstanceID(), nullptr);
            continue;
        }
        // A returned object is offered to the coroutine code, so an RPC can be written as a
        // coroutine.
        if (result != nullptr)
            Coroutines::StartFromMethodResult(script, method, result);
        return true;
    }
    if (!found)
        LogReport(kLogModeError, gameObject.GetInstanceID(),
                  "RPC call failed because the function '%s' does not exist in any script attached to'%s'", name,
                  gameObject.GetName());
    return false;
}

void RegisterRPCName(const char* name, uint8_t)
{
    // Without a manager the name is dropped, not kept for later.
    if (NetworkManager* manager = GetNetworkManager())
        manager->RegisterRPCName(name);
}

void InstallNetworkScripting()
{
    SetNetworkScripting(&s_NetworkScripting);
    SetRPCRegistrationCallback(&RegisterRPCName);
}

void UninstallNetworkScripting()
{
    // Each hook is cleared only if it is still the one installed here, so a replacement set by
    // other code survives.
    if (GetNetworkScripting() == &s_NetworkScripting)
        SetNetworkScripting(nullptr);
    if (GetRPCRegistrationCallback() == &RegisterRPCName)
        SetRPCRegistrationCallback(nullptr);
}
