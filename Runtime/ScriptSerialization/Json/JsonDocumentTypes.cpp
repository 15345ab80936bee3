#include "Runtime/ScriptSerialization/Json/JsonDocumentTypes.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <rapidjson/document.h>

namespace
{
const size_t kJsonAlignment = 16;
// A parse or a writer's document starts with one block this size; larger documents add more.
const size_t kPoolChunkCapacity = 16 * 1024;
// The reader's parse stack starts this small; deep documents grow it on the heap, not the C++ stack.
const size_t kParseStackCapacity = 1024;
} // namespace

void* JsonTempAllocator::Malloc(size_t size)
{
    if (size == 0)
        return nullptr;
    return AllocateWithLabel(size, kJsonAlignment, kMemTempAlloc, kAllocateOptionsNone, __FILE__, __LINE__);
}

void* JsonTempAllocator::Realloc(void* original, size_t, size_t newSize)
{
    if (newSize == 0)
    {
        Free(original);
        return nullptr;
    }
    return ReallocateWithLabel(original, newSize, kJsonAlignment, kMemTempAlloc, kAllocateOptionsNone, __FILE__,
                               __LINE__);
}

void JsonTempAllocator::Free(void* block)
{
    FreeWithLabel(block, kMemTempAlloc);
}

struct JsonDocumentStorage
{
    JsonTempAllocator blocks;
    JsonPoolAllocator pool{kPoolChunkCapacity, &blocks};
    JsonDocument document{&pool, kParseStackCapacity, &blocks};
};

JsonDocumentStorage* CreateJsonDocumentStorage()
{
    return PLIMO_NEW(JsonDocumentStorage, kMemTempAlloc);
}

void DestroyJsonDocumentStorage(JsonDocumentStorage* storage)
{
    PLIMO_DELETE(storage, kMemTempAlloc);
}

JsonDocument& GetJsonDocument(JsonDocumentStorage& storage)
{
    return storage.document;
}
