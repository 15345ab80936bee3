#include "Runtime/Animation/Kinevra/Memory/ChainedAllocator.h"
#include "Runtime/Animation/Tests/KinevraTestRecords.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <cstdio>
#include <string>

// Writes avatar constants made in code for every reader the fuzz target picks: a default constant and a
// full humanoid, natively, byte-swapped, and by stored tree at the current and the older versions.
namespace
{
int s_Written = 0;

void WriteSeed(const char* folder, uint8_t reader, const dynamic_array<uint8_t>& bytes)
{
    const std::string path = std::string(folder) + "/avatar" + std::to_string(s_Written++);
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fputc(reader, file);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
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
    for (int sample = 0; sample < 2; ++sample)
    {
        kinevra::memory::ChainedAllocator allocator(kMemAnimation);
        kinevra::AvatarConstant* avatar =
            sample == 0 ? kinevra::CreateAvatarConstant(allocator) : MakeSampleAvatarConstant(allocator);
        dynamic_array<uint8_t> bytes = WriteStreamed(*avatar, &allocator);
        WriteSeed(argv[1], 0, bytes);
        for (uint8_t version : {1, 2, 3})
            WriteSeed(argv[1], static_cast<uint8_t>(2 | (version << 4)), bytes);
        TypeTree tree;
        GenerateTypeTree(*avatar, tree, 0);
        SwapDataByTypeTree(tree.Root(), bytes.data(), 0, bytes.size());
        WriteSeed(argv[1], 1, bytes);
        WriteSeed(argv[1], static_cast<uint8_t>(2 | 4 | (3 << 4)), bytes);
    }
    return 0;
}
