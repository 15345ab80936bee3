#include "Platform/Sandbox/Sandbox.h"
#include "Platform/UserDefaults/PreferenceStore.h"
#include "Runtime/Core/Testing/FuzzConsole.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// The preferences file is read back at every start: any bytes must load as some set of values (or
// none), never crash, and what loaded must write back and load again unchanged.

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    static const std::string root =
        (std::filesystem::temp_directory_path() / ("plimo-prefs-fuzz-" + std::to_string(getpid()))).string();
    SetSandboxDataRootOverride(root.c_str());
    std::atexit([] { std::filesystem::remove_all(root); });
    PlayerPrefs::ReloadForTests();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = PlayerPrefs::GetStoreFilePath();
    if (path == nullptr)
        return 0;
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    PlayerPrefs::ReloadForTests();
    const int32_t number = PlayerPrefs::GetInt("a", 7);
    const PlayerPrefs::ValueKind kind = PlayerPrefs::GetKind("a");
    // Written back in the store's own form, the values read the same.
    PlayerPrefs::SetInt("written", 1);
    if (!PlayerPrefs::Sync())
        return 0;
    PlayerPrefs::ReloadForTests();
    if (PlayerPrefs::GetInt("a", 7) != number || PlayerPrefs::GetKind("a") != kind ||
        PlayerPrefs::GetInt("written", 0) != 1)
        __builtin_trap();
    return 0;
}
