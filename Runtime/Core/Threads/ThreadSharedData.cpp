#include "Runtime/Core/Threads/ThreadSharedData.h"

#include "Runtime/Core/Memory/MemoryManager.h"

void ThreadSharedData::Release() const
{
    // Release for every drop, acquire for the last: the freeing thread sees every holder's writes.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    const MemLabelIdentifier label = m_Label;
    ThreadSharedData* self = const_cast<ThreadSharedData*>(this);
    // The allocation starts at the most derived object, which need not be this base.
    void* block = dynamic_cast<void*>(self);
    self->~ThreadSharedData();
    FreeWithLabel(block, label);
}
