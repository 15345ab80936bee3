#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <atomic>
#include <cstdint>

// Base of records that one owner builds and several threads then read: a reference count that starts
// at 1 and the label the record was allocated with, so the holder that drops the last reference can
// destroy and free it without knowing who made it. Owners copy a record whose count is above 1 before
// changing it. The record must have been allocated with AllocateWithLabel under the stored label.
template <class T>
class ThreadSharedObject
{
public:
    explicit ThreadSharedObject(MemLabelIdentifier label) : m_Label(label) {}
    // A copy is a new record: it has its own single reference.
    ThreadSharedObject(const ThreadSharedObject& other) : m_Label(other.m_Label) {}
    ThreadSharedObject& operator=(const ThreadSharedObject&) { return *this; }
    virtual ~ThreadSharedObject() = default;

    void AddRef() const { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release() const
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_release) != 1)
            return;
        // Every other holder's writes happened before their release; see them before destroying. An
        // acquire load of the count does what an acquire fence would, in a form ThreadSanitizer follows.
        (void)m_RefCount.load(std::memory_order_acquire);
        const MemLabelIdentifier label = m_Label;
        T* self = const_cast<T*>(static_cast<const T*>(this));
        void* block = dynamic_cast<void*>(self);
        self->~T();
        FreeWithLabel(block, label);
    }

    int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }
    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }

protected:
    MemLabelIdentifier m_Label;

private:
    mutable std::atomic<int32_t> m_RefCount{1};
};
