#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Tools/DataWriter/DataDescription.h"
#include "Tools/DataWriter/DescribedObject.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

// Writes the sample bundle's texture objects, as the data writer lays them out, once per reader
// selector (native, swapped, by tree; not readable and readable).
int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    std::ifstream input(std::string(PLIMO_SAMPLE_DESCRIPTIONS) + "/sharedassets0.assets.json");
    std::stringstream text;
    text << input.rdbuf();
    DataDescription description;
    std::string error;
    if (!ParseDataDescription(text.str(), description, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    int written = 0;
    for (const DescribedObject& object : description.objects)
    {
        if (object.classID != 28)
            continue;
        const std::vector<uint8_t> bytes = WriteDescribedObject(object);
        for (uint8_t selector : {0, 1, 2, 0x80, 0x81, 0x82})
        {
            const std::string path = std::string(argv[1]) + "/texture" + std::to_string(written++);
            if (FILE* file = std::fopen(path.c_str(), "wb"))
            {
                std::fputc(selector, file);
                std::fwrite(bytes.data(), 1, bytes.size(), file);
                std::fclose(file);
            }
        }
    }
    return written > 0 ? 0 : 1;
}
