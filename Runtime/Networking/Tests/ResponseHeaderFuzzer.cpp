#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/Networking/WebRequest/HeaderHelper.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Response header text comes from the server: any bytes must parse into a list whose names hold no
// colon and no line end, and every name must be found again. Request-header validation takes the
// same bytes as a name and as a value.

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    const char* text = reinterpret_cast<const char*>(input);
    HeaderHelper headers;
    headers.ParseHeaders(text, size);
    for (const WebHeaderPair& pair : headers.GetHeaders())
    {
        const std::string name(pair.name.c_str(), pair.name.size());
        if (name.find(':') != std::string::npos || name.find('\n') != std::string::npos ||
            headers.FindHeader(pair.name.c_str()) == nullptr)
            __builtin_trap();
    }
    const std::string bytes(text, size);
    HeaderHelper request;
    request.SetRequestHeader(bytes.c_str(), bytes.c_str(), false);
    return 0;
}
