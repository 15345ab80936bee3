#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"

#include <atomic>
#include <cstdint>

// Data the main thread shares with the render thread (texture pixels, mesh data): reference counted, and
// the holder that drops the last reference destroys it and frees it under its label, on whatever
// thread that is.
class ThreadSharedData
{
public:
    ThreadSharedData(const ThreadSharedData&) = delete;
    ThreadSharedData& operator=(const ThreadSharedData&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }
    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }

protected:
    // Starts with the creator's reference.
    explicit ThreadSharedData(MemLabelIdentifier label) : m_Label(label), m_RefCount(1) {}
    virtual ~ThreadSharedData() = default;

private:
    MemLabelIdentifier m_Label;
    std::atomic<int32_t> m_RefCount;
};
