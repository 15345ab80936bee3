#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/ScriptSerialization/Tests/ScriptSerializationTestClasses.h"
#include "Runtime/ScriptSerialization/Tests/ScriptSerializationTestSupport.h"

#include <cstdio>
#include <string>

// Writes the script reader fuzzer's seeds into the folder given as the one argument: the writer's output
// for each fuzzed class, with filled arrays, lists and nested objects, in both byte orders' modes.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 1;
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    SetUpScriptSerializationEnvironment();
    int index = 0;
    for (uint8_t classIndex = 0; classIndex < kFuzzedScriptClassCount; ++classIndex)
    {
        ScriptingObjectPtr instance = NewScriptInstance(FuzzedScriptClass(classIndex));
        FillFuzzSeedInstance(instance);
        const dynamic_array<uint8_t> bytes = WriteScript(instance);
        // The swapped mode reads the same bytes as data of the other order.
        for (uint8_t swapped : {0, 8})
        {
            const std::string path = std::string(argv[1]) + "/seed" + std::to_string(index++);
            FILE* file = std::fopen(path.c_str(), "wb");
            if (file == nullptr)
                return 1;
            std::fputc(FuzzModeOfClass(classIndex) | swapped, file);
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
    }
    return 0;
}
