#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/FileSystem/Cache/LocalCacheInfo.h"

#include <cstddef>
#include <cstdint>

// "__info" files of the local cache are read from disk: any bytes must parse or be refused, never crash,
// and a count read from the file must never size anything past the lines that are there.

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    int64_t time = 0;
    StringArray names;
    const bool valid = ParseItemInfo(text, size, &time, &names);
    if (names.size() > size)
        __builtin_trap();
    // What was read writes back and reads back the same.
    if (valid)
    {
        core::string written;
        if (FormatItemInfo(names, time, written))
        {
            int64_t again = 0;
            StringArray namesAgain;
            if (!ParseItemInfo(written.c_str(), written.size(), &again, &namesAgain) || again != time ||
                namesAgain != names)
                __builtin_trap();
        }
    }
    int64_t expiry = 0;
    ParseCacheInfo(text, size, &expiry);
    return 0;
}
