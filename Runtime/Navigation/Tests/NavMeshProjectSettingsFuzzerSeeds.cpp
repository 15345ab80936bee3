/*
 * Saves two settings objects, one default and one with an extra agent type, as seed files in the
 * directory named by the first argument; each is serialized to memory first and then written
 * behind one leading byte.
 */
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Navigation/Settings/NavMeshProjectSettings.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"

#include <cstdio>
#include <string>

// Writes the settings a fresh project has, and the same with a second agent type, as the native reader
// takes them.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    for (int seed = 0; seed < 2; ++seed)
    {
        NavMeshProjectSettings settings(kMemAI, kCreateObjectFromNonMainThread);
        settings.ResetDefaults();
        // The second seed holds two agent types and two names, so both lists go past their
        // built-in first entry.
        if (seed == 1)
            settings.AddSettings("Giant").agentTypeID = 7;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter writer(bytes);
        BlockWriteTransfer transfer(0);
        transfer.SetCacheWriter(writer);
        settings.VirtualRedirectTransfer(transfer);
        transfer.CompleteWriting();
        const std::string path = std::string(argv[1]) + "/projectsettings" + std::to_string(seed);
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return 1;
        // The fuzz entry point strips this first byte and tests its bit 0; zero selects the native
        // reader.
        std::fputc(0, file);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return 0;
}
