/*
 * Keeps, for each event, a list of command buffers and a parallel list of pass masks, where equal
 * indices belong together. Every change therefore touches both lists. Buffers are reference
 * counted: attaching takes a reference, and removing, clearing or destroying gives it back.
 */
#include "Runtime/Cameras/CommandBuffers/CommandBufferEventLists.h"

#include "Runtime/Cameras/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <new>

namespace
{
template <class T>
dynamic_array<T>* MakeLists(MemLabelIdentifier label, int count)
{
    // The block is raw memory, so each list is constructed in place. FreeLists has to mirror this
    // with explicit destructor calls and the same label.
    void* block = AllocateWithLabel(sizeof(dynamic_array<T>) * size_t(count), alignof(dynamic_array<T>), label);
    dynamic_array<T>* lists = static_cast<dynamic_array<T>*>(block);
    for (int i = 0; i < count; ++i)
        new (&lists[i]) dynamic_array<T>(label);
    return lists;
}

template <class T>
void FreeLists(dynamic_array<T>* lists, int count, MemLabelIdentifier label)
{
    for (int i = 0; i < count; ++i)
        lists[i].~dynamic_array<T>();
    FreeWithLabel(lists, label);
}
} // namespace

CommandBufferEventLists::CommandBufferEventLists(MemLabelIdentifier label, int eventCount)
    : m_EventCount(eventCount), m_Buffers(MakeLists<RenderingCommandBuffer*>(label, eventCount)),
      m_Masks(MakeLists<int32_t>(label, eventCount)), m_Label(label)
{
}

CommandBufferEventLists::CommandBufferEventLists(const CommandBufferEventLists& other)
    : CommandBufferEventLists(other.m_Label, other.m_EventCount)
{
    for (int e = 0; e < m_EventCount; ++e)
    {
        // Clone returns a buffer that already carries one reference, which the list takes over. An
        // AddRef here would leave one reference too many.
        for (RenderingCommandBuffer* buffer : other.m_Buffers[e])
            m_Buffers[e].push_back(buffer->Clone());
        m_Masks[e] = other.m_Masks[e];
    }
}

CommandBufferEventLists::~CommandBufferEventLists()
{
    // Has to come before the lists are freed: they hold plain pointers, and destroying them
    // releases no buffer.
    ClearAll();
    FreeLists(m_Buffers, m_EventCount, m_Label);
    FreeLists(m_Masks, m_EventCount, m_Label);
}

void CommandBufferEventLists::Add(int event, RenderingCommandBuffer& buffer, int32_t passMask)
{
    if (event < 0 || event >= m_EventCount)
        return;
    buffer.AddRef();
    m_Buffers[event].push_back(&buffer);
    m_Masks[event].push_back(passMask);
}

void CommandBufferEventLists::Remove(int event, RenderingCommandBuffer& buffer)
{
    if (event < 0 || event >= m_EventCount)
        return;
    dynamic_array<RenderingCommandBuffer*>& buffers = m_Buffers[event];
    for (size_t i = 0; i < buffers.size(); ++i)
    {
        if (buffers[i] != &buffer)
            continue;
        // Both lists lose the same index, which keeps masks paired. Removing A from [A, B, A] with
        // masks [1, 2, 4] leaves [B, A] and [2, 4].
        buffers.erase(buffers.begin() + i);
        m_Masks[event].erase(m_Masks[event].begin() + i);
        // May destroy the buffer, so the reference is not used after this.
        buffer.Release();
        return;
    }
}

void CommandBufferEventLists::ClearEvent(int event)
{
    if (event < 0 || event >= m_EventCount)
        return;
    for (RenderingCommandBuffer* buffer : m_Buffers[event])
        buffer->Release();
    m_Buffers[event].clear_dealloc();
    m_Masks[event].clear_dealloc();
}

void CommandBufferEventLists::ClearAll()
{
    for (int e = 0; e < m_EventCount; ++e)
        ClearEvent(e);
}

int CommandBufferEventLists::Count() const
{
    int count = 0;
    for (int e = 0; e < m_EventCount; ++e)
        count += int(m_Buffers[e].size());
    return count;
}
