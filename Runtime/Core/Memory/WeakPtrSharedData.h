#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"

#include <atomic>
#include <cstdint>

// The shared record behind weak pointers: the owners count references to it, and the target getter
// answers null once the target is gone. Each WeakPtr<T> supplies its own record subclass.
class WeakPtrSharedData
{
public:
    explicit WeakPtrSharedData(MemLabelIdentifier label) : m_Label(label), m_RefCount(1) {}
    virtual ~WeakPtrSharedData() {}
    virtual void* GetTarget() const = 0;

    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // True for the owner that dropped the last reference; it destroys the record.
    bool Release() { return m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1; }

    WeakPtrSharedData(const WeakPtrSharedData&) = delete;
    WeakPtrSharedData& operator=(const WeakPtrSharedData&) = delete;

private:
    MemLabelIdentifier m_Label;
    std::atomic<int32_t> m_RefCount;
};
