#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/Networking/Legacy/DeltaStatePacker.h"
#include "Runtime/Networking/Legacy/NetworkMessages.h"

#include <cstddef>
#include <cstdint>

// Datagrams come from any peer: every engine message must parse or be refused within its bytes, and
// a state message's payload must read through the packer without running past the stream.

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    ParsedNetworkMessage message;
    if (!ParseNetworkMessage(input, size, message))
        return 0;
    if (message.batches.size() * 4 > size)
        __builtin_trap();
    if (message.password.size() > size)
        __builtin_trap();
    if (message.id != kIDViewStateUpdate && message.id != kIDViewStateFull)
        return 0;
    RakNet::BitStream stream(input, size);
    stream.SetReadOffset(message.payloadOffset);
    DeltaStatePacker packer(stream, true);
    Vector3f position;
    Quaternionf rotation;
    core::string name;
    NetworkViewID view;
    packer.Serialize(position, 0.0f);
    packer.Serialize(rotation, 0.0f);
    packer.Serialize(name);
    packer.Serialize(view);
    if (stream.GetReadOffset() > stream.GetNumberOfBitsUsed())
        __builtin_trap();
    return 0;
}
