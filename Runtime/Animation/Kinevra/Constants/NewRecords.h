#pragma once

#include "Runtime/Animation/Kinevra/Constants/OffsetPtr.h"
#include "Runtime/Animation/Kinevra/Memory/Allocator.h"

#include <cstdint>
#include <new>

namespace kinevra
{
// count default-constructed records from the allocator; null for 0 and when it fails.
template <typename T>
T* NewRecords(memory::Allocator& allocator, uint64_t count)
{
    if (count == 0 || count > SIZE_MAX / sizeof(T))
        return nullptr;
    void* memory = allocator.Allocate(static_cast<size_t>(sizeof(T) * count), alignof(T));
    if (memory == nullptr)
        return nullptr;
    T* records = static_cast<T*>(memory);
    for (uint64_t i = 0; i < count; ++i)
        new (records + i) T();
    return records;
}

// n default records as an array field: its pointer and count are set; null and a count of 0 for 0 and
// when the allocator fails.
template <typename T>
T* NewRecordArray(OffsetPtr<T>& data, uint32_t& count, uint64_t n, memory::Allocator& allocator)
{
    T* elements = NewRecords<T>(allocator, n);
    data.Set(elements);
    count = elements != nullptr ? static_cast<uint32_t>(n) : 0;
    return elements;
}
} // namespace kinevra
