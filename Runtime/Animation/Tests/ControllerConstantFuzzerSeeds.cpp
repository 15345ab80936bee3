#include "Runtime/Animation/Kinevra/Memory/ChainedAllocator.h"
#include "Runtime/Animation/Kinevra/StateMachine/ControllerConstantTransfer.h"
#include "Runtime/Animation/Tests/KinevraControllerFixture.h"
#include "Runtime/Animation/Tests/KinevraTestRecords.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <cstdio>
#include <string>

// Writes controller constants for every reader the fuzz target picks: an empty constant and the test
// fixture's, natively, byte-swapped, and by stored tree at the current and the older versions.
namespace
{
int s_Written = 0;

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

void WriteSeedsOf(const char* folder, kinevra::ControllerConstant& constant, kinevra::memory::Allocator& allocator)
{
    using namespace kinevra_test;
    dynamic_array<uint8_t> bytes = WriteStreamed(constant, &allocator);
    WriteSeed(folder, 0, bytes);
    for (uint8_t version : {1, 2, 3})
        WriteSeed(folder, static_cast<uint8_t>(2 | (version << 4)), bytes);
    TypeTree tree;
    GenerateTypeTree(constant, tree, 0);
    SwapDataByTypeTree(tree.Root(), bytes.data(), 0, bytes.size());
    WriteSeed(folder, 1, bytes);
    WriteSeed(folder, static_cast<uint8_t>(2 | 4 | (3 << 4)), bytes);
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
    std::printf("%d controller seeds\n", s_Written);
    return 0;
}
