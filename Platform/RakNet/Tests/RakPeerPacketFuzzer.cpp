#include "Platform/RakNet/RakPeer.h"
#include "Platform/RakNet/StringCompressor.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/FuzzConsole.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// A call arrives from any connected peer: its name and argument bits must be taken within the packet,
// or the packet refused. The string compressor's framing is read over the same bytes on its own.

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    char name[64];
    RakNet::BitStream arguments;
    uint64_t timestamp = 0;
    if (RakNet::RakPeer::ParseRPC(input, size, name, arguments, timestamp))
    {
        if (std::strlen(name) >= sizeof(name) || arguments.GetNumberOfBitsUsed() > size * 8)
            __builtin_trap();
    }
    RakNet::BitStream stream(input, size);
    char text[256];
    long length = RakNet::StringCompressor::DecodeString(text, sizeof(text), stream);
    if (length > long(sizeof(text)) || stream.GetReadOffset() > stream.GetNumberOfBitsUsed())
        __builtin_trap();
    return 0;
}
