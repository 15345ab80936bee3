#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripts/MonoScriptCache.h"
#include "Runtime/ScriptSerialization/Tests/ScriptSerializationTestClasses.h"
#include "Runtime/ScriptSerialization/Tests/ScriptSerializationTestSupport.h"
#include "Runtime/Transfer/Transfer/TransferFlags.h"

#include <cstddef>
#include <cstdint>

// Script fields come from files: any bytes read into any script class, in either byte order, must end
// without a crash, a hang or an unbounded allocation.
// Input: one mode byte (bits 0-2 the class, bit 3 the other byte order, bit 4 callbacks skipped), then
// the object's data.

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
    ScriptingClassPtr klass = FuzzedScriptClass(FuzzedScriptClassIndex(mode));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    // The cached lists, as loading uses them; the swapped reader builds its list per read.
    static MonoScriptCache* caches[kFuzzedScriptClassCount] = {};
    MonoScriptCache*& cache = caches[FuzzedScriptClassIndex(mode)];
    if (cache == nullptr)
        cache = AcquireScriptCache(klass, nullptr, 0);
    ScriptingObjectPtr instance = NewScriptInstance(klass);
    const uint32_t options = (mode & 16) != 0 ? uint32_t(kSkipSerializationCallbacks) : 0u;
    ReadScript(bytes, instance, (mode & 8) != 0, options, cache);
    // What was read must write again.
    WriteScript(instance, 0, cache);
    return 0;
}
