#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Memory/MemoryLabels.h"

#include <cstdint>

// The hash index of the common type-name table: recognises a text equal to one of the table's names so
// that callers can point at the shared entry instead of copying the text. Built once, read-only after.
class CommonStringTable
{
public:
    enum
    {
        kBucketCount = 20
    };

    struct Entry
    {
        uint32_t hash;
        const char* text;
    };

    explicit CommonStringTable(MemLabelIdentifier label);
    CommonStringTable(const CommonStringTable&) = delete;
    CommonStringTable& operator=(const CommonStringTable&) = delete;

    // Files every name of the table, in table order, under its hash.
    void Build();

    // The table's entry equal to the text, or null; a pointer already inside the table comes back as is.
    const char* Lookup(const char* text) const;

    const dynamic_array<Entry>& GetBucket(unsigned index) const { return m_Buckets[index]; }

private:
    MemLabelIdentifier m_Label;
    dynamic_array<Entry> m_Buckets[kBucketCount];
};

// The 32-bit FNV-1a hash the table files its entries under.
uint32_t HashCommonString(const char* text);

// The process's table, built by the runtime initialisation; null before it and after the clean-up.
const CommonStringTable* GetCommonStringTable();
