/*
 * Writes one folder of numbered seed files, each a reader byte followed by the bytes of one avatar
 * constant. Two constants are made in code and the rest are read from the sample bundle; all go
 * through WriteSeedsOf, which serializes a constant once and turns that single buffer into six
 * files. The memory manager and the registered initializations have to run before the first
 * allocator is created.
 */
#include "Runtime/Animation/Avatar/AvatarTransfer.h"
#include "Runtime/Animation/Kinevra/Memory/ChainedAllocator.h"
#include "Runtime/Animation/Tests/KinevraTestRecords.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Writes avatar constants for every reader the fuzz target picks: a default constant, a full humanoid made
// in code and the sample character's avatar as the data writer stores it in the sample bundle, natively,
// byte-swapped, and by stored tree at the current and the older versions.
namespace
{
// Shared by every constant, so the order of calls fixes the names: the default constant takes
// avatar0 to avatar5, the humanoid avatar6 to avatar11, and the bundle starts at avatar12.
int s_Written = 0;

void WriteSeed(const char* folder, uint8_t reader, const dynamic_array<uint8_t>& bytes)
{
    const std::string path = std::string(folder) + "/avatar" + std::to_string(s_Written++);
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        // The fuzz target takes this byte off the front and reads the constant from the second
        // byte on.
        std::fputc(reader, file);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}
void WriteSeedsOf(const char* folder, kinevra::AvatarConstant& avatar, kinevra::memory::Allocator& allocator)
{
    using namespace kinevra_test;
    dynamic_array<uint8_t> bytes = WriteStreamed(avatar, &allocator);
    WriteSeed(folder, 0, bytes);
    // Version 1 gives 2 | 16 = 18: 18 % 4 is 2, which picks the stored tree, 18 & 4 is 0 for
    // native order, and 18 >> 4 gives the version back.
    for (uint8_t version : {1, 2, 3})
        WriteSeed(folder, static_cast<uint8_t>(2 | (version << 4)), bytes);
    TypeTree tree;
    GenerateTypeTree(avatar, tree, 0);
    // Swaps in place, so the native seeds above have to be written first. The last reader byte
    // below is 54, which picks the stored tree with bit 4 set and version 3.
    SwapDataByTypeTree(tree.Root(), bytes.data(), 0, bytes.size());
    WriteSeed(folder, 1, bytes);
    WriteSeed(folder, static_cast<uint8_t>(2 | 4 | (3 << 4)), bytes);
}

// The avatars of the sample bundle's shared assets, read as the player reads them.
int WriteSampleBundleSeeds(const char* folder)
{
    std::ifstream input(PLIMO_SAMPLE_SHARED_ASSETS, std::ios::binary);
    // A file that cannot be opened leaves this empty; the open below is then skipped and the
    // function returns 0.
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
            // The range is checked because the bytes are copied straight out of the sample below.
            if (file->GetTypes()[object.typeIndex].GetClassID() != 90 ||
                object.byteStart + object.byteSize > sample.size())
                continue;
            // Made off the registry: only its stored fields are used.
            Avatar avatar(kMemAnimation, kCreateObjectFromNonMainThread);
            dynamic_array<uint8_t> bytes(kMemTempAlloc);
            bytes.assign(sample.data() + object.byteStart, sample.data() + object.byteStart + object.byteSize);
            MemoryCacheReader reader(bytes);
            BlockReadTransferNative transfer(kReadWriteFromSerializedFile, kMemAnimation);
            transfer.SetCacheReader(reader, 0, bytes.size());
            avatar.Transfer(transfer);
            transfer.EndReading();
            if (avatar.GetAsset() == nullptr)
                continue;
            WriteSeedsOf(folder, *const_cast<kinevra::AvatarConstant*>(avatar.GetAsset()), avatar.GetAllocator());
            ++written;
        }
    }
    file->Release();
    return written;
}
} // namespace

int main(int argc, char** argv)
{
    using namespace kinevra_test;
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 1;
    }
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    for (int sample = 0; sample < 2; ++sample)
    {
        kinevra::memory::ChainedAllocator allocator(kMemAnimation);
        kinevra::AvatarConstant* avatar =
            sample == 0 ? kinevra::CreateAvatarConstant(allocator) : MakeSampleAvatarConstant(allocator);
        WriteSeedsOf(argv[1], *avatar, allocator);
    }
    if (WriteSampleBundleSeeds(argv[1]) == 0)
    {
        std::fprintf(stderr, "the sample bundle's avatar was not readable\n");
        return 1;
    }
    return 0;
}
