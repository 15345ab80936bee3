#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Shaders/Tests/SampleShaderObjects.h"

#include <cstdio>
#include <string>

// The materials the data writer stored in the sample bundle, once for every reader of the fuzz target
// (the swapped one reads them as damaged input).
int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    const std::vector<std::vector<uint8_t>> materials = ReadSampleObjects({{"sharedassets0.assets", 6}});
    bool ok = materials.size() == 1;
    int written = 0;
    for (const std::vector<uint8_t>& material : materials)
    {
        for (int selector = 0; selector < 3; ++selector)
        {
            const std::string path = std::string(argv[1]) + "/material" + std::to_string(written++);
            FILE* out = std::fopen(path.c_str(), "wb");
            if (out == nullptr)
                return 1;
            const uint8_t first = static_cast<uint8_t>(selector);
            ok = std::fwrite(&first, 1, 1, out) == 1 &&
                 std::fwrite(material.data(), 1, material.size(), out) == material.size() && ok;
            ok = std::fclose(out) == 0 && ok;
        }
    }
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    return ok ? 0 : 1;
}
