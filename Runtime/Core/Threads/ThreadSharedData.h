#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"

#include <atomic>
#include <cstdint>

// Data shared between threads (texture pixels, mesh data, property sheets): reference counted, and the
// holder that drops the last reference destroys it and frees it under its label, on whatever thread that
// is. The record must have been allocated under the stored label. Owners copy a record whose count is
// above 1 before changing it.
class ThreadSharedData
{
public:
    ThreadSharedData& operator=(const ThreadSharedData&) = delete;

    void AddRef() const { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release() const;
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }
    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }

protected:
    // Starts with the creator's reference.
    explicit ThreadSharedData(MemLabelIdentifier label) : m_Label(label), m_RefCount(1) {}
    // A copy is a new record: it has its own single reference.
    ThreadSharedData(const ThreadSharedData& other) : m_Label(other.m_Label), m_RefCount(1) {}
    virtual ~ThreadSharedData() = default;

private:
    MemLabelIdentifier m_Label;
    mutable std::atomic<int32_t> m_RefCount;
};
