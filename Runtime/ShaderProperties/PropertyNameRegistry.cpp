/*
 * Gives each property name one integer id and turns ids back into names. A name is first looked up
 * in a sorted map under the reader lock; a miss copies the text and inserts it under the writer
 * lock, with a tagged id from the device's tables or the next plain index. Map and name table
 * share the same copies. Until Initialize publishes the map, Resolve only queues its arguments,
 * and Initialize then replays them through the same path.
 */
#include "Runtime/ShaderProperties/PropertyNameRegistry.h"

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/RegistryNames.h"

#include <cstring>
#include <map>

namespace
{
const char kNoninit[] = "<noninit>";

// Puts the kind's tag in the top bits and the table position below: vector 5 becomes 0x40000005.
// *id is left alone when none of the three tables has the name.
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

constinit PropertyNameRegistry s_Registry;
} // namespace

// Keys are the registry's own name copies, shared with the name table.
struct PropertyNameRegistry::NameMap
    : std::map<const char*, int32_t, RegistryNameLess,
               stl_allocator<std::pair<const char* const, int32_t>, kMemShader>>
{
};

struct PropertyNameRegistry::NameTable
{
    // The name with plain id i sits at position i, so taking an index and pushing its name must
    // happen under one write lock.
    dynamic_array<const char*> names{kMemDynamicArray};
};

PropertyNameRegistry& PropertyNameRegistry::Get()
{
    return s_Registry;
}

void PropertyNameRegistry::Resolve(int32_t* id, const char* name)
{
    NameMap* map = m_Map.load(std::memory_order_acquire);
    if (map == nullptr)
    {
        // The queue keeps both pointers as given, so the id variable must still exist at the
        // replay, not just the text.
        if (m_PendingCount < kPendingCapacity)
            m_Pending[m_PendingCount++] = Pending{id, name};
        else if (m_RefusedCount++ == 0)
            m_FirstRefused = name;
        return;
    }
    // Caught before the map, so this text never takes an id of its own.
    if (std::strcmp(name, kNoninit) == 0)
    {
        *id = -1;
        return;
    }
    {
        SpinReaderWriterLock::AutoReadLock read(m_Lock);
        const auto found = map->find(name);
        if (found != map->end())
        {
            *id = found->second;
            return;
        }
    }
    // The table look-up and the allocation run outside the spin lock to keep the write section
    // short; the price is a copy that may turn out unneeded.
    int32_t builtin = -1;
    const bool isBuiltin = FindBuiltinId(name, &builtin);
    char* copy = CopyRegistryName(name);
    bool inserted;
    int32_t result;
    {
        SpinReaderWriterLock::AutoWriteLock write(m_Lock);
        // If two threads race on a new name with m_NextIndex at 7, the first stores 7; the second
        // takes 8, finds the entry, puts the counter back to 8 and also returns 7.
        const int32_t candidate = isBuiltin ? builtin : m_NextIndex++;
        const auto entry = map->emplace(copy, candidate);
        inserted = entry.second;
        if (inserted)
        {
            // Built-ins stay out of the table, since their ids are not positions in it.
            if (!isBuiltin)
                m_Table->names.push_back(copy);
        }
        else if (!isBuiltin)
        {
            // Another thread registered it since the look-up: give the index back.
            --m_NextIndex;
        }
        result = entry.first->second;
    }
    if (!inserted)
        FreeRegistryName(copy);
    *id = result;
}

const char* PropertyNameRegistry::GetName(int32_t id) const
{
    // Must come before the tag switch: -1 has both top bits set and would pass for a texture id.
    if (id == -1)
        return kNoninit;
    const uint32_t bits = static_cast<uint32_t>(id);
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
    if (!Exists())
        return kNoninit;
    SpinReaderWriterLock::AutoReadLock read(m_Lock);
    return static_cast<size_t>(id) < m_Table->names.size() ? m_Table->names[id] : kNoninit;
}

// Hashes every registered name on each call, so the cost grows with the registry. A built-in is
// found only after something has resolved it.
int32_t PropertyNameRegistry::FindByNameCRC(uint32_t checksum) const
{
    const NameMap* map = m_Map.load(std::memory_order_acquire);
    if (map == nullptr)
        return -1;
    int32_t found = -1;
    SpinReaderWriterLock::AutoReadLock read(m_Lock);
    // No early exit: of names sharing a checksum the last in byte order wins.
    for (const auto& entry : *map)
        if (FastPropertyName::ComputeNameCRC(entry.first) == checksum)
            found = entry.second;
    return found;
}

void PropertyNameRegistry::Initialize()
{
    if (Exists())
        return;
    m_Table = PLIMO_NEW(NameTable, kMemShader)();
    // The table must exist before the map is stored, because a non-null map tells other calls that
    // the registry is ready. From here on Resolve registers instead of queueing.
    m_Map.store(PLIMO_NEW(NameMap, kMemShader)(), std::memory_order_release);
    int32_t empty = -1;
    Resolve(&empty, "");
    for (int i = 0; i < m_PendingCount; ++i)
        Resolve(m_Pending[i].id, m_Pending[i].name);
    if (m_RefusedCount > 0)
        LogReport(
            kLogModeError, 0,
            "%d shader property names were resolved before start-up beyond the %d that can wait for it; "
            "they stay unset. The first was '%s'.",
            m_RefusedCount, int(kPendingCapacity), m_FirstRefused);
}

void PropertyNameRegistry::Cleanup()
{
    // Taking the pointer out first makes a second call do nothing.
    NameMap* map = m_Map.exchange(nullptr, std::memory_order_acq_rel);
    if (map == nullptr)
        return;
    // The map's keys are the only pointers freed; the name table holds the same ones.
    for (const auto& entry : *map)
        FreeRegistryName(entry.first);
    PLIMO_DELETE(map, kMemShader);
    PLIMO_DELETE(m_Table, kMemShader);
    m_Table = nullptr;
}
