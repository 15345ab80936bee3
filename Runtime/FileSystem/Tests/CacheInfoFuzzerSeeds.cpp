/*
 * Builds six seed texts, four through the format functions and two by hand, and writes them as
 * seed0 to seed5.
 */
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/FileSystem/Cache/LocalCacheInfo.h"

#include <cstdio>
#include <string>

// Writes the "__info" fuzzer's seed inputs, made by the writers, into the folder given as the one argument.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 1;
    InitializeMemoryManager();
    std::string seeds[6];
    core::string text;
    StringArray names;
    FormatItemInfo(names, 1700000000, text);
    seeds[0] = text.c_str();
    names.emplace_back("texture.bin");
    names.emplace_back("sub/mesh.bin");
    FormatItemInfo(names, 4102444800, text);
    seeds[1] = text.c_str();
    seeds[2] = FormatCacheInfo(2147483647, 0).c_str();
    seeds[3] = FormatCacheInfo(1800000000, 1700000000).c_str();
    // Written by hand for values out of the ordinary: negative numbers, 18446744073709551615,
    // which is one more than twice the int64_t maximum, and 2147483647 followed by a single line.
    seeds[4] = "-1\n-2085978496\n2\na\n";
    seeds[5] = "18446744073709551615\n5\n2147483647\nx\n";
    int index = 0;
    for (const std::string& seed : seeds)
    {
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(index++);
        // Binary mode keeps the newlines as they are on every platform.
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return 1;
        std::fwrite(seed.data(), 1, seed.size(), file);
        std::fclose(file);
    }
    return 0;
}
