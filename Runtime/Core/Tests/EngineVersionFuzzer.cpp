#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/Core/Utilities/EngineVersion.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Version texts come from data files: any bytes must parse to a valid or invalid version, never crash.

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const EngineVersion version(text.c_str());
    const EngineVersion reference("5.0.0a1");
    // Ordering must be a strict weak order whatever the parse gave.
    if (version < reference && reference < version)
        __builtin_trap();
    if (version < version)
        __builtin_trap();
    return 0;
}
