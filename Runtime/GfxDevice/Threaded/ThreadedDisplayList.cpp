#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"

#include <cstring>

ThreadedDisplayList::ThreadedDisplayList(const void* data, int size)
    : m_Data(kMemGfxDevice), m_CalledLists(kMemGfxDevice)
{
    m_Data.resize_uninitialized(static_cast<size_t>(size));
    if (size > 0)
        std::memcpy(m_Data.data(), data, static_cast<size_t>(size));
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    for (ThreadedDisplayList* list : m_CalledLists)
        list->Release();
}

void ThreadedDisplayList::AdoptCalledLists(dynamic_array<ThreadedDisplayList*>& lists)
{
    m_CalledLists.swap(lists);
    lists.clear();
}

void ThreadedDisplayList::Release()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        PLIMO_DELETE(this, kMemGfxDevice);
}

void ThreadedDisplayList::Call(GfxDeviceClient& client)
{
    client.CallDisplayList(*this);
}
