#include "Runtime/ShaderProperties/FastPropertyName.h"

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Threads/ReaderWriterLock.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"

#include <cstring>
#include <map>

namespace
{
const char kNoninit[] = "<noninit>";

struct PropertyNameTable
{
    ReaderWriterLock lock;
    // Every name resolved so far, built-in ones included; plain names also in the table by id.
    std::map<core::string, int32_t, std::less<core::string>,
             stl_allocator<std::pair<const core::string, int32_t>, kMemShader, 16>>
        ids;
    dynamic_array<const char*> names = dynamic_array<const char*>(kMemDynamicArray);

    PropertyNameTable()
    {
        // The empty name is plain id 0.
        names.push_back(ids.emplace(core::string(), 0).first->first.c_str());
    }
};

PropertyNameTable& GetTable()
{
    // Names are resolved from static initialisers of any unit; the table is made on first use and lives
    // for the process.
    static PropertyNameTable* table =
        new (AllocateWithLabel(sizeof(PropertyNameTable), alignof(PropertyNameTable), kMemShader))
            PropertyNameTable();
    return *table;
}

bool FindBuiltinId(const char* name, int32_t* id)
{
    int index;
    if (FindBuiltinVectorParam(name, &index))
        *id = static_cast<int32_t>(kBuiltinVectorTag | static_cast<uint32_t>(index));
    else if (FindBuiltinMatrixParam(name, &index))
        *id = static_cast<int32_t>(kBuiltinMatrixTag | static_cast<uint32_t>(index));
    else if (FindBuiltinTexParam(name, &index))
        *id = static_cast<int32_t>(kBuiltinTexTag | static_cast<uint32_t>(index));
    else
        return false;
    return true;
}
} // namespace

void FastPropertyName::Init(const char* name)
{
    if (name == nullptr)
        return;
    if (std::strcmp(name, kNoninit) == 0)
    {
        index = -1;
        return;
    }
    PropertyNameTable& table = GetTable();
    core::string key(name);
    {
        ReaderWriterLock::AutoReadLock read(table.lock);
        const auto found = table.ids.find(key);
        if (found != table.ids.end())
        {
            index = found->second;
            return;
        }
    }
    int32_t builtin = -1;
    const bool isBuiltin = FindBuiltinId(name, &builtin);
    ReaderWriterLock::AutoWriteLock write(table.lock);
    // Another thread may have registered the name since the read.
    const int32_t id = isBuiltin ? builtin : static_cast<int32_t>(table.names.size());
    const auto inserted = table.ids.emplace(std::move(key), id);
    if (inserted.second && !isBuiltin)
        table.names.push_back(inserted.first->first.c_str());
    index = inserted.first->second;
}

int32_t FastPropertyName::IDFromString(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

const char* FastPropertyName::GetName(int32_t index)
{
    if (index == -1)
        return kNoninit;
    const uint32_t bits = static_cast<uint32_t>(index);
    const int builtinIndex = static_cast<int>(bits & kBuiltinIndexMask);
    switch (bits & kBuiltinTagMask)
    {
    case kBuiltinVectorTag:
        return GetBuiltinVectorParamName(builtinIndex);
    case kBuiltinMatrixTag:
        return GetBuiltinMatrixParamName(builtinIndex);
    case kBuiltinTexTag:
        return GetBuiltinTexParamName(builtinIndex);
    default:
        break;
    }
    PropertyNameTable& table = GetTable();
    ReaderWriterLock::AutoReadLock read(table.lock);
    return static_cast<size_t>(index) < table.names.size() ? table.names[index] : kNoninit;
}
