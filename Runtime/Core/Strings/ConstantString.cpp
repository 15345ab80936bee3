#include "Runtime/Core/Strings/ConstantString.h"

#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Strings/CommonTypeNameTable.h"

#include <atomic>
#include <cstdint>

namespace
{
struct HeapHeader
{
    int32_t referenceCount;
    int32_t label;
};
static_assert(sizeof(HeapHeader) == 8);

const char* const kEmptyEntry = kCommonTypeNameTable + kCommonStringEmpty;

// Index of the common table by hash, built at runtime initialisation and read-only afterwards.
struct CommonStringEntry
{
    uint32_t hash;
    const char* text;
};

struct CommonStringBucket
{
    CommonStringEntry* entries;
    uint32_t count;
};

enum
{
    kCommonStringBucketCount = 20
};

struct CommonStringIndex
{
    int32_t label;
    CommonStringBucket buckets[kCommonStringBucketCount];
};

CommonStringIndex* s_Index = nullptr;

void CreateCommonStringIndex(void*)
{
    if (s_Index != nullptr)
        return;
    CommonStringIndex* index = static_cast<CommonStringIndex*>(
        AllocateWithLabel(sizeof(CommonStringIndex), alignof(CommonStringIndex), kMemString));
    index->label = kMemString;
    uint32_t counts[kCommonStringBucketCount] = {};
    for (const char* p = GetCommonTypeNameTableBegin(); p < GetCommonTypeNameTableEnd();
         p += std::strlen(p) + 1)
        ++counts[HashCommonString(p) % kCommonStringBucketCount];
    // Each bucket is sized exactly: the table never changes.
    for (int i = 0; i < kCommonStringBucketCount; ++i)
    {
        index->buckets[i].count = 0;
        index->buckets[i].entries =
            counts[i] == 0
                ? nullptr
                : static_cast<CommonStringEntry*>(AllocateWithLabel(counts[i] * sizeof(CommonStringEntry),
                                                                    alignof(CommonStringEntry), kMemString));
    }
    for (const char* p = GetCommonTypeNameTableBegin(); p < GetCommonTypeNameTableEnd();
         p += std::strlen(p) + 1)
    {
        const uint32_t hash = HashCommonString(p);
        CommonStringBucket& bucket = index->buckets[hash % kCommonStringBucketCount];
        bucket.entries[bucket.count++] = {hash, p};
    }
    s_Index = index;
}

void DestroyCommonStringIndex(void*)
{
    CommonStringIndex* index = s_Index;
    if (index == nullptr)
        return;
    s_Index = nullptr;
    for (int i = 0; i < kCommonStringBucketCount; ++i)
        if (index->buckets[i].entries != nullptr)
            FreeWithLabel(index->buckets[i].entries, index->label);
    FreeWithLabel(index, kMemString);
}

RegisterRuntimeInitializeAndCleanup s_CommonStringIndexRegistration(&CreateCommonStringIndex,
                                                                    &DestroyCommonStringIndex, 0);

HeapHeader* HeaderOf(const char* buffer)
{
    return reinterpret_cast<HeapHeader*>(const_cast<char*>(buffer) - sizeof(HeapHeader));
}

bool IsHeapCopy(const char* buffer)
{
    return buffer != nullptr && !IsInCommonTypeNameTable(buffer);
}

std::atomic_ref<int32_t> ReferenceCountOf(const char* buffer)
{
    return std::atomic_ref<int32_t>(HeaderOf(buffer)->referenceCount);
}
} // namespace

unsigned HashCommonString(const char* text)
{
    uint32_t hash = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
    {
        hash ^= *p;
        hash *= 16777619u;
    }
    return hash;
}

const char* FindCommonTypeName(const char* text)
{
    if (IsInCommonTypeNameTable(text))
        return text;
    if (s_Index == nullptr)
    {
        for (const char* p = GetCommonTypeNameTableBegin(); p < GetCommonTypeNameTableEnd();
             p += std::strlen(p) + 1)
            if (std::strcmp(p, text) == 0)
                return p;
        return nullptr;
    }
    const uint32_t hash = HashCommonString(text);
    const CommonStringBucket& bucket = s_Index->buckets[hash % kCommonStringBucketCount];
    for (uint32_t i = 0; i < bucket.count; ++i)
        if (bucket.entries[i].hash == hash && std::strcmp(bucket.entries[i].text, text) == 0)
            return bucket.entries[i].text;
    return nullptr;
}

ConstantString::ConstantString() : m_Buffer(kEmptyEntry)
{
}

ConstantString::ConstantString(const ConstantString& other) : m_Buffer(other.m_Buffer)
{
    if (IsHeapCopy(m_Buffer))
        ReferenceCountOf(m_Buffer).fetch_add(1, std::memory_order_relaxed);
}

ConstantString::~ConstantString()
{
    release();
}

ConstantString& ConstantString::operator=(const ConstantString& other)
{
    if (this == &other)
        return *this;
    release();
    m_Buffer = other.m_Buffer;
    if (IsHeapCopy(m_Buffer))
        ReferenceCountOf(m_Buffer).fetch_add(1, std::memory_order_relaxed);
    return *this;
}

void ConstantString::release()
{
    if (IsHeapCopy(m_Buffer))
    {
        if (ReferenceCountOf(m_Buffer).fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            HeapHeader* header = HeaderOf(m_Buffer);
            FreeWithLabel(header, header->label);
        }
    }
    m_Buffer = nullptr;
}

void ConstantString::reset()
{
    release();
    m_Buffer = kEmptyEntry;
}

void ConstantString::assign(const char* text, MemLabelIdentifier label)
{
    // The new buffer is made before the old one is released: the text may be our own heap copy.
    const char* buffer = FindCommonTypeName(text);
    if (buffer == nullptr)
    {
        const size_t length = std::strlen(text);
        char* block = static_cast<char*>(AllocateWithLabel(length + 1 + sizeof(HeapHeader), 16, label));
        HeapHeader* header = reinterpret_cast<HeapHeader*>(block);
        header->referenceCount = 1;
        header->label = label;
        std::memcpy(block + sizeof(HeapHeader), text, length + 1);
        buffer = block + sizeof(HeapHeader);
    }
    release();
    m_Buffer = buffer;
}

bool ConstantString::owns_no_memory() const
{
    return !IsHeapCopy(m_Buffer);
}

int GetConstantStringReferenceCount(const ConstantString& text)
{
    if (!IsHeapCopy(text.c_str()))
        return -1;
    return ReferenceCountOf(text.c_str()).load(std::memory_order_relaxed);
}
