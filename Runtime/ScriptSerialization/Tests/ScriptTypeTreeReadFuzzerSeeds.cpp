#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/ScriptSerialization/Tests/ScriptSerializationTestSupport.h"
#include "Runtime/Transfer/TypeTree/TypeTreeIO.h"

#include <cstdio>
#include <string>

// Writes the type-tree reader fuzzer's seeds into the folder given as the one argument: for each fuzzed
// class with filled fields, its tree and the writer's output, read by the tree of its own class and by
// the tree of the next one.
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
        TypeTree tree(kMemTypeTree);
        BuildScriptTypeTree(instance, tree);
        dynamic_array<uint8_t> input(kMemTempAlloc);
        WriteTypeTree(tree, input, 17, false);
        const dynamic_array<uint8_t> bytes = WriteScript(instance);
        for (uint8_t target : {classIndex, uint8_t((classIndex + 1) % kFuzzedScriptClassCount)})
        {
            const std::string path = std::string(argv[1]) + "/seed" + std::to_string(index++);
            FILE* file = std::fopen(path.c_str(), "wb");
            if (file == nullptr)
                return 1;
            std::fputc(FuzzModeOfClass(target), file);
            std::fwrite(input.data(), 1, input.size(), file);
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
    }
    return 0;
}
