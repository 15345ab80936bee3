#include "Platform/RakNet/LightweightDatabase.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/Networking/Legacy/MasterServerInterface.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Master-server packets come from whoever answers at its address: every packet must be handled or
// refused within its bytes, and a reply table must be read without running past it or allocating what
// it only claims to hold.

namespace
{
MasterServerInterface* s_Interface = nullptr;

void IgnoreEvent(const MessageDef&, int)
{
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    TypeRegistry& registry = GetTypeRegistry();
    RegisterBuiltinValueTypes(registry);
    RegisterStaticClasses();
    registry.AssignRuntimeTypeIndices();
    MasterServerInterface::SetEventSenderForTests(&IgnoreEvent);
    s_Interface = static_cast<MasterServerInterface*>(
        Object::CreateObjectOfType(MasterServerInterface::GetClassTypeRecord(), 0, kMemBaseObject));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    // The handler reads only what the packet holds: a copy of exactly its bytes lets the sanitizer see
    // any read past them.
    std::vector<uint8_t> bytes(input, input + size);
    RakNet::Packet packet;
    packet.systemAddress.binaryAddress = 0x0100007F;
    packet.systemAddress.port = 23466;
    packet.data = bytes.data();
    packet.length = bytes.size();
    s_Interface->ProcessPacket(packet);
    for (const HostData& host : s_Interface->GetHostList())
        if (host.m_IP.size() * 16 > size)
            __builtin_trap();
    s_Interface->ClearHostList();

    RakNet::BitStream stream(input, size);
    RakNet::DatabaseTable table;
    if (table.Deserialize(stream))
        for (const RakNet::DatabaseRow* row : table.GetRows())
            for (const RakNet::DatabaseCell& cell : row->cells)
                if (cell.bytes.size() > size)
                    __builtin_trap();
    return 0;
}
