/*
 * Finds the shared copy of a common type name through a hash index. The runtime initialisation
 * creates and fills one table, whose entries point into the static name text instead of copying
 * it; Lookup hashes a text, picks a bucket and compares there. Build and Lookup must use the same
 * hash and bucket rule, or names would be sought in the wrong bucket.
 */
#include "Runtime/Core/Strings/CommonStringTable.h"

#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Strings/CommonTypeNameTable.h"

#include <cstring>

namespace
{
CommonStringTable* s_CommonStringTable = nullptr;

void CreateCommonStringTable(void*)
{
    if (s_CommonStringTable != nullptr)
        return;
    CommonStringTable* table = PLIMO_NEW(CommonStringTable, kMemString)(kMemString);
    table->Build();
    // Published after Build, so GetCommonStringTable does not hand out a half-filled index.
    s_CommonStringTable = table;
}

void DestroyCommonStringTable(void*)
{
    CommonStringTable* table = s_CommonStringTable;
    // Cleared before the deletion, so that FindCommonTypeName goes back to its plain scan.
    s_CommonStringTable = nullptr;
    PLIMO_DELETE(table, kMemString);
}

RegisterRuntimeInitializeAndCleanup s_CommonStringTableRegistration(&CreateCommonStringTable,
                                                                    &DestroyCommonStringTable, 0);
} // namespace

uint32_t HashCommonString(const char* text)
{
    uint32_t hash = 2166136261u;
    // Bytes are read as unsigned, so a value above 127 is not sign-extended into the upper bits of
    // the hash.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
    {
        hash ^= *p;
        hash *= 16777619u;
    }
    return hash;
}

CommonStringTable::CommonStringTable(MemLabelIdentifier label) : m_Label(label)
{
    for (dynamic_array<Entry>& bucket : m_Buckets)
        bucket = dynamic_array<Entry>(label);
}

void CommonStringTable::Build()
{
    for (dynamic_array<Entry>& bucket : m_Buckets)
        bucket.clear();
    // The step covers a name and its NUL: a four-letter name at offset 0 leads to offset 5.
    for (const char* p = GetCommonTypeNameTableBegin(); p < GetCommonTypeNameTableEnd(); p += std::strlen(p) + 1)
    {
        const uint32_t hash = HashCommonString(p);
        m_Buckets[hash % kBucketCount].push_back(Entry{hash, p});
    }
    // The table never changes: each bucket keeps exactly its entries.
    for (dynamic_array<Entry>& bucket : m_Buckets)
        bucket.shrink_to_fit();
}

const char* CommonStringTable::Lookup(const char* text) const
{
    if (text == nullptr)
        return nullptr;
    // This tests the address, so a pointer into the middle of a name also comes back unchanged.
    if (IsInCommonTypeNameTable(text))
        return text;
    const uint32_t hash = HashCommonString(text);
    // Comparing the stored hash first spares the strcmp for names that share the bucket but not
    // the hash.
    for (const Entry& entry : m_Buckets[hash % kBucketCount])
        if (entry.hash == hash && std::strcmp(entry.text, text) == 0)
            return entry.text;
    return nullptr;
}

const CommonStringTable* GetCommonStringTable()
{
    return s_CommonStringTable;
}
