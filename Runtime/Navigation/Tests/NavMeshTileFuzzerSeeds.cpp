/*
 * Turns the tiles of an example data file into separate files, one blob each, in the directory
 * given as the first argument. The file is read whole into memory and opened as a serialized file;
 * each object that fits is then read as NavMeshData and its tiles are written out.
 */
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Navigation/Data/NavMeshData.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Writes every tile blob of the navigation data in the data writer's example.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    // The memory manager comes first, since the arrays and objects below allocate from its labels.
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    std::ifstream input(PLIMO_DATAWRITER_NAVMESH_EXAMPLE, std::ios::binary);
    const std::vector<char> text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    dynamic_array<uint8_t> sample(kMemTempAlloc);
    sample.assign(reinterpret_cast<const uint8_t*>(text.data()),
                  reinterpret_cast<const uint8_t*>(text.data()) + text.size());
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(sample);
    int written = 0;
    // An example that could not be read leaves the sample empty, so it skips the loop and ends in
    // the error at the bottom.
    if (!sample.empty() && file->OpenWithCacher(cacher, nullptr, 0, 0, -1) == kSerializedFileOpenSucceeded)
    {
        for (const SerializedObjectEntry& object : file->GetObjects())
        {
            // An entry that reaches past the end of the sample is passed over, as the copy below
            // would read outside it.
            if (object.byteStart + object.byteSize > sample.size())
                continue;
            dynamic_array<uint8_t> bytes(kMemTempAlloc);
            // The object gets its own copy, so the transfer starts at 0 and ends with the object.
            bytes.assign(sample.data() + object.byteStart,
                         sample.data() + object.byteStart + object.byteSize);
            NavMeshData data(kMemAI, kCreateObjectFromNonMainThread);
            MemoryCacheReader reader(bytes);
            BlockReadTransferNative transfer;
            transfer.SetCacheReader(reader, 0, bytes.size());
            data.VirtualRedirectTransfer(transfer);
            transfer.EndReading();
            for (const NavMeshTileData& tile : data.GetNavMeshTiles())
            {
                // The number runs on across objects, so tiles of different objects do not
                // overwrite each other. The directory must exist, as fopen does not create it.
                const std::string path = std::string(argv[1]) + "/tile" + std::to_string(written++);
                if (FILE* seed = std::fopen(path.c_str(), "wb"))
                {
                    std::fwrite(tile.m_MeshData.data(), 1, tile.m_MeshData.size(), seed);
                    std::fclose(seed);
                }
            }
        }
    }
    file->Release();
    if (written == 0)
    {
        std::fprintf(stderr, "the data writer's navigation example holds no tiles\n");
        return 1;
    }
    return 0;
}
