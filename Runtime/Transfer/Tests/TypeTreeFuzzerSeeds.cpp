#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/TypeTree/TypeTreeIO.h"

#include <cstdio>
#include <string>

// Writes the type-tree fuzzer's seeds into the folder given as the one argument: the sample class's
// generated tree in both stored forms and byte orders, followed by its data.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 1;
    InitializeMemoryManager();
    SampleData sample = MakeSample();
    TypeTree tree;
    GenerateTypeTree(sample, tree, 0);
    dynamic_array<uint8_t> data = WriteToBytes(sample);
    int index = 0;
    for (uint8_t mode = 0; mode < 8; ++mode)
    {
        const bool swap = (mode & 1) != 0;
        dynamic_array<uint8_t> seed(kMemSerialization);
        seed.push_back(mode);
        WriteTypeTree(tree, seed, (mode & 2) != 0 ? 17 : 9, swap);
        // Swapped seeds carry native data: the reader must cope either way.
        seed.insert(seed.end(), data.begin(), data.end());
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(index++);
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return 1;
        std::fwrite(seed.data(), 1, seed.size(), file);
        std::fclose(file);
    }
    return 0;
}
