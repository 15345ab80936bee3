/*
 * Cuts a serialized example file into fuzzer seeds, one for each object whose bytes lie within it.
 * The file is read whole into memory and opened through a memory cacher, then the object ranges
 * are copied to numbered files in the directory named by the first argument. The exit code is 1
 * without that argument or when no object was found.
 */
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Writes the navigation data of the data writer's example, each object as the native reader takes it.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    std::ifstream input(PLIMO_DATAWRITER_NAVMESH_EXAMPLE, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<char> text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    dynamic_array<uint8_t> sample(kMemTempAlloc);
    sample.assign(reinterpret_cast<const uint8_t*>(text.data()),
                  reinterpret_cast<const uint8_t*>(text.data()) + text.size());
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(sample);
    int written = 0;
    // A missing example file leaves the sample empty, which ends in the error below.
    if (!sample.empty() && file->OpenWithCacher(cacher, nullptr, 0, 0, -1) == kSerializedFileOpenSucceeded)
    {
        for (const SerializedObjectEntry& object : file->GetObjects())
        {
            if (object.byteStart + object.byteSize > sample.size())
                continue;
            const std::string path = std::string(argv[1]) + "/navmesh" + std::to_string(written++);
            if (FILE* seed = std::fopen(path.c_str(), "wb"))
            {
                // The fuzzer takes its first byte as options; bit 0 clear selects the native
                // reader.
                std::fputc(0, seed);
                std::fwrite(sample.data() + object.byteStart, 1, object.byteSize, seed);
                std::fclose(seed);
            }
        }
    }
    file->Release();
    if (written == 0)
    {
        std::fprintf(stderr, "the data writer's navigation example was not readable\n");
        return 1;
    }
    return 0;
}
