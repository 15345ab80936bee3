/*
 * Turns the particle systems of a sample level into seed files for a fuzz target. main opens the
 * level as a serialized file, copies out the bytes of each object whose class ID is 198 and passes
 * them to WriteSeedsOf, which writes them through WriteSeed once per reader, every file starting
 * with one byte that picks the reader. The exit code is 0 only if at least one such object was
 * found.
 */
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Particles/System/ParticleSystemTransfer.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Writes particle systems for every reader the fuzz target picks: the sample scene's systems as the data
// writer stores them, natively, byte-swapped, and by type tree at the current and the older versions.
namespace
{
// Counts over the whole run, so that seeds from different objects never get the same file name.
int s_WrittenSeeds = 0;

void WriteSeed(const char* folder, uint8_t reader, const dynamic_array<uint8_t>& bytes)
{
    const std::string path = std::string(folder) + "/particlesystem" + std::to_string(s_WrittenSeeds++);
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fputc(reader, file);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

void WriteSeedsOf(const char* folder, dynamic_array<uint8_t>& bytes)
{
    WriteSeed(folder, 0, bytes);
    // The version sits in the upper four bits above reader 2: version 3 gives 2 | 48 = 50. The
    // payload stays the same for all of them.
    for (uint8_t version : {1, 3, 4, 5})
        WriteSeed(folder, static_cast<uint8_t>(2 | (version << 4)), bytes);
    ParticleSystem system(kMemParticles, kCreateObjectFromNonMainThread);
    StoredParticleSystem layout(system);
    TypeTree tree(kMemTypeTree);
    {
        TypeTreeBuildTransfer build(tree, kReadWriteFromSerializedFile);
        build.BeginTransfer("Base", "ParticleSystem", &layout, kNoTransferFlags);
        layout.Transfer(build);
        build.EndTransfer();
    }
    // Swaps in place, so the native seeds have to be written before this, and the caller's array
    // stays swapped afterwards.
    SwapDataByTypeTree(tree.Root(), bytes.data(), 0, bytes.size());
    WriteSeed(folder, 1, bytes);
    // 4 goes with the swapped bytes: 2 | 4 | 80 = 86.
    WriteSeed(folder, static_cast<uint8_t>(2 | 4 | (5 << 4)), bytes);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 1;
    }
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    std::ifstream input(PLIMO_SAMPLE_LEVEL, std::ios::binary);
    const std::vector<char> text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    dynamic_array<uint8_t> sample(kMemTempAlloc);
    sample.assign(reinterpret_cast<const uint8_t*>(text.data()),
                  reinterpret_cast<const uint8_t*>(text.data()) + text.size());
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(sample);
    int written = 0;
    if (!sample.empty() && file->OpenWithCacher(cacher, nullptr, 0, 0, -1) == kSerializedFileOpenSucceeded)
    {
        for (const SerializedObjectEntry& object : file->GetObjects())
        {
            // The range must end inside the file, as the copy below takes it from memory by
            // pointer.
            if (file->GetTypes()[object.typeIndex].GetClassID() != 198 ||
                object.byteStart + object.byteSize > sample.size())
                continue;
            dynamic_array<uint8_t> bytes(kMemTempAlloc);
            bytes.assign(sample.data() + object.byteStart, sample.data() + object.byteStart + object.byteSize);
            WriteSeedsOf(argv[1], bytes);
            ++written;
        }
    }
    file->Release();
    if (written == 0)
    {
        std::fprintf(stderr, "the sample scene's particle systems were not readable\n");
        return 1;
    }
    return 0;
}
