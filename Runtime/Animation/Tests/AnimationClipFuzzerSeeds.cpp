/*
 * Reads clips out of the sample shared-assets file and writes them back as seed files, each one a
 * reader byte followed by clip data. main loads the clip objects natively from their own slices of
 * the file and hands those with a muscle clip to WriteClipSeedsOf, which makes the different
 * encodings and passes them to WriteClipSeed. One counter numbers the files across the whole run.
 * The memory manager and the registered initializations have to run before the first container or
 * object is made.
 */
#include "Runtime/Animation/Clips/AnimationClipTransfer.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Writes clips for every reader the fuzz target picks: the sample character's clips as the data writer
// stores them in the sample bundle, natively, byte-swapped, and by type tree at the current and the older
// versions.
namespace
{
int s_WrittenClips = 0;

void WriteClipSeed(const char* folder, uint8_t reader, const dynamic_array<uint8_t>& bytes)
{
    const std::string path = std::string(folder) + "/clip" + std::to_string(s_WrittenClips++);
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fputc(reader, file);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

void WriteClipSeedsOf(const char* folder, AnimationClip& clip)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter writer(bytes);
        BlockWriteTransfer transfer(0);
        transfer.SetCacheWriter(writer);
        clip.Transfer(transfer);
        transfer.CompleteWriting();
    }
    WriteClipSeed(folder, 0, bytes);
    // The same native bytes go out three times, under reader bytes 0x42, 0x52 and 0x62: 2 in the
    // low bits and the version in the high four, as in 2 | (4 << 4) = 66.
    for (uint8_t version : {4, 5, 6})
        WriteClipSeed(folder, static_cast<uint8_t>(2 | (version << 4)), bytes);
    TypeTree tree(kMemTypeTree);
    {
        TypeTreeBuildTransfer build(tree, 0);
        build.BeginTransfer("Base", "AnimationClip", &clip, kNoTransferFlags);
        clip.Transfer(build);
        build.EndTransfer();
    }
    // The swap works in place, so the native seeds have to be written before it. Both seeds after
    // it carry swapped data; 2 | 4 | (6 << 4) gives 102, the version 6 byte with the 4 bit added.
    SwapDataByTypeTree(tree.Root(), bytes.data(), 0, bytes.size());
    WriteClipSeed(folder, 1, bytes);
    WriteClipSeed(folder, static_cast<uint8_t>(2 | 4 | (6 << 4)), bytes);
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
    std::ifstream input(PLIMO_SAMPLE_SHARED_ASSETS, std::ios::binary);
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
            if (file->GetTypes()[object.typeIndex].GetClassID() != 74 ||
                object.byteStart + object.byteSize > sample.size())
                continue;
            AnimationClip clip(kMemAnimation, kCreateObjectFromNonMainThread);
            dynamic_array<uint8_t> bytes(kMemTempAlloc);
            // The object gets a buffer of its own, so the reader's offsets run from 0 to the
            // object's size.
            bytes.assign(sample.data() + object.byteStart,
                         sample.data() + object.byteStart + object.byteSize);
            MemoryCacheReader reader(bytes);
            BlockReadTransferNative transfer(kReadWriteFromSerializedFile, kMemAnimation);
            transfer.SetCacheReader(reader, 0, bytes.size());
            clip.Transfer(transfer);
            transfer.EndReading();
            // Such a clip isn't counted, so a bundle that yields no muscle clip at all ends in the
            // error exit below.
            if (clip.GetMuscleClip() == nullptr)
                continue;
            WriteClipSeedsOf(argv[1], clip);
            ++written;
        }
    }
    file->Release();
    if (written == 0)
    {
        std::fprintf(stderr, "the sample bundle's clips were not readable\n");
        return 1;
    }
    return 0;
}
