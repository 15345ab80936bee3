#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripts/MonoScriptCache.h"
#include "Runtime/ScriptSerialization/Tests/ScriptSerializationTestSupport.h"
#include "Runtime/Transfer/Transfer/TransferFlags.h"
#include "Runtime/Transfer/TypeTree/TypeTreeIO.h"

#include <cstddef>
#include <cstdint>

// Script fields read through the type tree stored beside them: any tree and any bytes read into any
// script class must end without a crash, a hang or an unbounded allocation.
// Input: one mode byte (bits 0-2 the class, bit 3 the other byte order, bit 4 callbacks skipped), the
// stored tree in blob form, then the object's data.

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    SetUpScriptSerializationEnvironment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    const bool swapped = (mode & 8) != 0;
    const uint8_t* cursor = data + 1;
    const uint8_t* end = data + size;
    TypeTree tree(kMemTypeTree);
    if (!ReadTypeTreeBlob(tree, &cursor, end, swapped))
        return 0;
    ScriptingClassPtr klass = FuzzedScriptClass(FuzzedScriptClassIndex(mode));
    static MonoScriptCache* caches[kFuzzedScriptClassCount] = {};
    MonoScriptCache*& cache = caches[FuzzedScriptClassIndex(mode)];
    if (cache == nullptr)
        cache = AcquireScriptCache(klass, nullptr, 0);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(cursor, end);
    ScriptingObjectPtr instance = NewScriptInstance(klass);
    const uint32_t options = (swapped ? uint32_t(kSwapEndianess) : 0u) |
                             ((mode & 16) != 0 ? uint32_t(kSkipSerializationCallbacks) : 0u);
    ReadScriptByTree(tree, bytes, instance, options, cache);
    // What was read must write again.
    WriteScript(instance, 0, cache);
    return 0;
}
