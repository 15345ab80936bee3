/*
 * Builds a folder of seed files from controller constants. Each file holds one selector byte
 * followed by the serialized constant. The program sets up the runtime, then passes two constants
 * built in memory and those read out of the bundles to WriteSeedsOf, which stores each one in six
 * encodings. WriteBundleSeeds returns how many controllers it decoded, and main compares those
 * counts with fixed numbers to choose the exit code.
 */
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/Kinevra/Memory/ChainedAllocator.h"
#include "Runtime/Animation/Kinevra/StateMachine/ControllerConstantTransfer.h"
#include "Runtime/Animation/Tests/KinevraControllerFixture.h"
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

// Writes controller constants for every reader the fuzz target picks: an empty constant, the test
// fixture's, and the controllers the data writer stores in the sample and game bundles, natively,
// byte-swapped, and by stored tree at the current and the older versions.
namespace
{
// Number of the next seed file. It runs on across all sources, so no name repeats within a run.
int s_Written = 0;

// The selector byte comes first and the constant follows directly, with no length field, so a
// reader takes the rest of the file as data.
void WriteSeed(const char* folder, uint8_t reader, const dynamic_array<uint8_t>& bytes)
{
    const std::string path = std::string(folder) + "/controller" + std::to_string(s_Written++);
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fputc(reader, file);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

void WriteSeedsOf(const char* folder, kinevra::ControllerConstant& constant,
                  kinevra::memory::Allocator& allocator)
{
    using namespace kinevra_test;
    dynamic_array<uint8_t> bytes = WriteStreamed(constant, &allocator);
    WriteSeed(folder, 0, bytes);
    // The selector holds 2 in its low bits and the version from bit 4 up, so version 3 gives 2 |
    // 48 = 50. The bytes are identical for the three versions; the selector alone differs.
    for (uint8_t version : {1, 2, 3})
        WriteSeed(folder, static_cast<uint8_t>(2 | (version << 4)), bytes);
    TypeTree tree;
    GenerateTypeTree(constant, tree, 0);
    // The swap works in place, so the native-order seeds have to be written before it. The tree
    // generated from the constant tells it where the fields lie.
    SwapDataByTypeTree(tree.Root(), bytes.data(), 0, bytes.size());
    WriteSeed(folder, 1, bytes);
    // Same swapped buffer as the seed before; the added 4 goes with swapped data, giving 2 | 4 |
    // 48 = 54.
    WriteSeed(folder, static_cast<uint8_t>(2 | 4 | (3 << 4)), bytes);
}

// The controllers of one serialized file, read as the player reads them.
int WriteBundleSeeds(const char* folder, const char* path)
{
    std::ifstream input(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. A file that
    // cannot be opened gives an empty vector, which ends in a count of 0.
    const std::vector<char> text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    dynamic_array<uint8_t> data(kMemTempAlloc);
    data.assign(reinterpret_cast<const uint8_t*>(text.data()),
                reinterpret_cast<const uint8_t*>(text.data()) + text.size());
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(data);
    int written = 0;
    if (!data.empty() && file->OpenWithCacher(cacher, nullptr, 0, 0, -1) == kSerializedFileOpenSucceeded)
    {
        for (const SerializedObjectEntry& object : file->GetObjects())
        {
            // Objects of other classes are passed over, and so is one whose computed end lies
            // beyond the data, before its bytes are copied.
            if (file->GetTypes()[object.typeIndex].GetClassID() != 91 ||
                object.byteStart + object.byteSize > data.size())
                continue;
            // Made off the registry: only its stored fields are used.
            AnimatorController controller(kMemAnimation, kCreateObjectFromNonMainThread);
            // The object is copied out so that the reader counts its offsets from 0.
            dynamic_array<uint8_t> bytes(kMemTempAlloc);
            bytes.assign(data.data() + object.byteStart, data.data() + object.byteStart + object.byteSize);
            MemoryCacheReader reader(bytes);
            BlockReadTransferNative transfer(kReadWriteFromSerializedFile, kMemAnimation);
            transfer.SetCacheReader(reader, 0, bytes.size());
            controller.Transfer(transfer);
            transfer.EndReading();
            const kinevra::ControllerConstant* constant = controller.GetControllerConstant();
            if (constant == nullptr)
                continue;
            // The constant comes from the controller, which dies at the end of this iteration, so
            // its seeds are written here. The cast is needed because WriteSeedsOf takes a
            // non-const reference.
            WriteSeedsOf(folder, *const_cast<kinevra::ControllerConstant*>(constant),
                         controller.GetAllocator());
            ++written;
        }
    }
    file->Release();
    return written;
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
    {
        kinevra::memory::ChainedAllocator allocator(kMemAnimation);
        WriteSeedsOf(argv[1], *kinevra::NewRecords<kinevra::ControllerConstant>(allocator, 1), allocator);
        WriteSeedsOf(argv[1], *kinevra_test::MakeSampleControllerConstant(allocator), allocator);
    }
    // The sample's walker and the game's three fighters.
    const int fromSample = WriteBundleSeeds(argv[1], PLIMO_SAMPLE_SHARED_ASSETS);
    const int fromGame = WriteBundleSeeds(argv[1], PLIMO_GAME_TEST_SCENES "/level0") +
                         WriteBundleSeeds(argv[1], PLIMO_GAME_TEST_SCENES "/creatures");
    // The sample must give one controller and the two game files three together. Other counts fail
    // the run, though the seeds written so far stay in the folder.
    if (fromSample != 1 || fromGame != 3)
    {
        std::fprintf(stderr,
                     "the bundles' controllers were not readable (%d of the sample's, %d of the game's)\n",
                     fromSample, fromGame);
        return 1;
    }
    std::printf("%d controller seeds\n", s_Written);
    return 0;
}
