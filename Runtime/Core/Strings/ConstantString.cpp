/*
 * Implements a string that is a single pointer, either into the common type-name table or to
 * characters that follow a small header on the heap. The address alone tells the two apart, so
 * table texts skip all counting. Copies of a heap text raise an atomic count in the header, and
 * the release that drops the last reference frees the block.
 */
#include "Runtime/Core/Strings/ConstantString.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Strings/CommonStringTable.h"
#include "Runtime/Core/Strings/CommonTypeNameTable.h"

#include <atomic>
#include <cstdint>

namespace
{
// Lies directly before the characters of a heap copy, so HeaderOf steps back 8 bytes from the
// buffer. Table entries have no header, which is why IsHeapCopy is asked first.
struct HeapHeader
{
    int32_t referenceCount;
    // Kept with the block because the last holder may not be the string that allocated it.
    int32_t label;
};
static_assert(sizeof(HeapHeader) == 8);

const char* const kEmptyEntry = kCommonTypeNameTable + kCommonStringEmpty;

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

const char* FindCommonTypeName(const char* text)
{
    if (const CommonStringTable* table = GetCommonStringTable())
        return table->Lookup(text);
    // Before the runtime initialisation built the index.
    if (IsInCommonTypeNameTable(text))
        return text;
    for (const char* p = GetCommonTypeNameTableBegin(); p < GetCommonTypeNameTableEnd(); p += std::strlen(p) + 1)
        if (std::strcmp(p, text) == 0)
            return p;
    return nullptr;
}

ConstantString::ConstantString() : m_Buffer(kEmptyEntry)
{
}

ConstantString::ConstantString(const ConstantString& other) : m_Buffer(other.m_Buffer)
{
    // Relaxed order is enough: the other string holds a reference during the copy, so the count
    // cannot reach zero meanwhile.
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
    // If two strings share one heap copy, its count goes from 2 to 1 and back to 2; the other
    // string's reference keeps it alive in between.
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
        // fetch_sub returns the count before the decrement, so 1 marks the last holder. The
        // acquire-release order makes the other holders' accesses happen before the block is
        // freed.
        if (ReferenceCountOf(m_Buffer).fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            HeapHeader* header = HeaderOf(m_Buffer);
            FreeWithLabel(header, header->label);
        }
    }
    // Except in the destructor, the caller stores a new buffer next, since empty() and the
    // comparisons read through the pointer.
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
        // A three-letter name outside the table takes 3 + 1 + 8 = 12 bytes. Existing heap copies
        // are not searched, so sharing comes from copying a ConstantString, not from assigning an
        // equal text twice.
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
