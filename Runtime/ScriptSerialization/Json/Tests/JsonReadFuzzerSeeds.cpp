#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/ScriptSerialization/Json/JsonWriteTransfer.h"
#include "Runtime/ScriptSerialization/Json/Tests/JsonTestSupport.h"

#include <cstdio>
#include <string>
#include <vector>

// Writes the JSON reader fuzzer's seeds into the folder given as the one argument: the sample record
// in the writer's compact and pretty forms under every mode, and a document holding it as elements.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 1;
    InitializeMemoryManager();
    int index = 0;
    for (uint8_t mode = 0; mode < 8; ++mode)
    {
        JsonSample sample = MakeJsonSample();
        JsonWriteTransfer writer((mode & 1) != 0 ? kReadWriteFromSerializedFile : 0u);
        sample.Transfer(writer);
        if ((mode & 2) != 0)
        {
            std::vector<JsonSample> samples(2, MakeJsonSample());
            writer.TransferArray(samples, "samples");
        }
        core::string text;
        writer.WriteText(text, (mode & 4) != 0 ? 1 : 0);
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(index++);
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return 1;
        std::fputc(mode, file);
        std::fwrite(text.c_str(), 1, text.size(), file);
        std::fclose(file);
    }
    return 0;
}
