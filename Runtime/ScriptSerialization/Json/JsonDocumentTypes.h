#pragma once

#include <rapidjson/fwd.h>

#include <cstddef>

// The document types of the JSON back ends: values and copied strings come from a pool that frees
// everything at once, the pool's blocks from the engine's temporary label.

// The allocator RapidJSON sees: AllocateWithLabel under the temporary label, 16-byte aligned.
class JsonTempAllocator
{
public:
    static const bool kNeedFree = true;
    void* Malloc(size_t size);
    void* Realloc(void* original, size_t originalSize, size_t newSize);
    static void Free(void* block);
};

typedef rapidjson::MemoryPoolAllocator<JsonTempAllocator> JsonPoolAllocator;
typedef rapidjson::GenericValue<rapidjson::UTF8<char>, JsonPoolAllocator> JsonValue;
typedef rapidjson::GenericDocument<rapidjson::UTF8<char>, JsonPoolAllocator, JsonTempAllocator> JsonDocument;

// A document with its pool; made and freed as one.
struct JsonDocumentStorage;
JsonDocumentStorage* CreateJsonDocumentStorage();
void DestroyJsonDocumentStorage(JsonDocumentStorage* storage);
JsonDocument& GetJsonDocument(JsonDocumentStorage& storage);
