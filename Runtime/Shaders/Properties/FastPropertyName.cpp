/*
 * Gives property names small integer ids and turns ids back into names, through one process-wide
 * table guarded by its mutex. Init registers a name or finds its earlier id; PropertyToID converts
 * UTF-16 text and goes through Init. An id is the name's position in the names array, so the map
 * and the array must grow together under the lock.
 */
#include "Runtime/Shaders/Properties/FastPropertyName.h"

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Containers/UTF16String.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Strings/UTF8.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <map>

namespace
{
struct PropertyNameTable
{
    Mutex mutex;
    std::map<core::string, int32_t, std::less<core::string>,
             stl_allocator<std::pair<const core::string, int32_t>, kMemShader, 16>>
        ids;
    // Points at the map's own keys: map nodes do not move and no entry is erased, so the pointers
    // stay valid.
    dynamic_array<const char*> names = dynamic_array<const char*>(kMemShader);
};

PropertyNameTable& GetTable()
{
    // Names are registered from static initialisers of any unit; the table lives for the process.
    static PropertyNameTable* table =
        new (AllocateWithLabel(sizeof(PropertyNameTable), alignof(PropertyNameTable), kMemShader))
            PropertyNameTable();
    return *table;
}
} // namespace

void FastPropertyName::Init(const char* name)
{
    if (name == nullptr)
        return;
    PropertyNameTable& table = GetTable();
    Mutex::AutoLock lock(table.mutex);
    // An existing name keeps its id; the proposed one, the current count, is used only for a new
    // name. With 5 names stored, the next gets id 5 and lands at position 5.
    const auto inserted = table.ids.emplace(core::string(name), static_cast<int32_t>(table.names.size()));
    if (inserted.second)
        table.names.push_back(inserted.first->first.c_str());
    index = inserted.first->second;
}

const char* FastPropertyName::GetName(int32_t index)
{
    PropertyNameTable& table = GetTable();
    Mutex::AutoLock lock(table.mutex);
    return index >= 0 && static_cast<size_t>(index) < table.names.size() ? table.names[index] : nullptr;
}

int32_t Shader::PropertyToID(const UTF16String* name)
{
    if (name == nullptr)
        return -1;
    const size_t units = name->length > 0 ? static_cast<size_t>(name->length) : 0;
    char* utf8 = static_cast<char*>(AllocateWithLabel(units * 4 + 1, 1, kMemTempAlloc));
    size_t bytes = 0;
    if (units != 0 && !UTF16ToUTF8(name->text, units, utf8, &bytes))
        bytes = 0;
    utf8[bytes] = '\0';
    FastPropertyName property;
    property.Init(utf8);
    // The table holds its own copy of the name, so the temporary text can go.
    FreeWithLabel(utf8, kMemTempAlloc);
    return property.index;
}
