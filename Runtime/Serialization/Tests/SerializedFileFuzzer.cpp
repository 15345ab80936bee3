#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Serialization/Tests/SerializedFileFuzzSupport.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"

// Serialized files come from disk and downloads: any bytes must open or be refused, and every object
// of an opened file must read or be reported, never crash, hang or allocate without bound.
// Input: one mode byte (bit 0 default-resources option, bit 1 skip object reads), then the file.

PLIMO_REGISTER_CLASS(FuzzAsset, kFuzzAssetClassID);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(FuzzAsset)

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    SilenceConsoleForFuzzing();
    RegisterFuzzClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    dynamic_array<uint8_t> bytes(kMemSerialization);
    bytes.assign(data + 1, data + size);
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(bytes);
    const uint32_t options = (mode & 1) != 0 ? 0x1000000u : 0u;
    const SerializedFileOpenResult result = file->OpenWithCacher(cacher, nullptr, options, 0, -1);
    if (result == kSerializedFileOpenSucceeded && (mode & 2) == 0)
    {
        size_t reads = 0;
        for (const SerializedObjectEntry& entry : file->GetObjects())
        {
            if (++reads > 64)
                break;
            Object* object = Object::CreateObjectOfType(FuzzAsset::GetClassTypeRecord(), 0, kMemBaseObject);
            bool found = false;
            file->ReadObject(entry.localIdentifier, reads % 2 == 0 ? 1 : 0, false, nullptr, &found, *object);
            if (!found)
                __builtin_trap();
            Object::DestroyAndFree(object);
        }
    }
    file->Release();
    return 0;
}
