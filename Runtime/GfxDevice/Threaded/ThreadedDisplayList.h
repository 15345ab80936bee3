#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

#include <atomic>
#include <cstdint>

class GfxDeviceClient;

// Commands recorded once and played any number of times. The creator holds one reference and every
// play still in the stream holds another, dropped by the render thread at the list's end command, so
// the creator may let go of a list while a play of it is queued.
class ThreadedDisplayList
{
public:
    ThreadedDisplayList(const void* data, int size);
    // Only through Release.
    ~ThreadedDisplayList();
    ThreadedDisplayList(const ThreadedDisplayList&) = delete;
    ThreadedDisplayList& operator=(const ThreadedDisplayList&) = delete;

    void AddRef() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last one destroys the list.
    void Release();
    int GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_acquire); }

    const uint8_t* GetData() const { return m_Data.data(); }
    int GetSize() const { return static_cast<int>(m_Data.size()); }

    // The lists this one calls: it holds one reference to each for as long as it lives.
    void AdoptCalledLists(dynamic_array<ThreadedDisplayList*>& lists);

    // Plays the list on the client's device: queued behind what the client recorded, or run now.
    void Call(GfxDeviceClient& client);

private:
    std::atomic<int32_t> m_ReferenceCount{1};
    dynamic_array<uint8_t> m_Data;
    dynamic_array<ThreadedDisplayList*> m_CalledLists;
};
