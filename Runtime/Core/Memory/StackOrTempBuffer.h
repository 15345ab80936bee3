#pragma once

#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstddef>

// Scratch room for count values of a trivially copyable type: on the stack while it needs at most 1999
// bytes, else a temporary block, freed when the scope ends (also when a raise leaves it). Get() is null
// when the temporary block could not be had.
template <class T>
class StackOrTempBuffer
{
public:
    static const size_t kStackBytes = 1999;

    explicit StackOrTempBuffer(size_t count)
        : m_Heap(count * sizeof(T) > kStackBytes
                     ? static_cast<T*>(AllocateWithLabel(count * sizeof(T), alignof(T), kMemTempAlloc,
                                                         kAllocateOptionMayFail))
                     : nullptr),
          m_Pointer(count * sizeof(T) > kStackBytes ? m_Heap : reinterpret_cast<T*>(m_Stack))
    {
    }
    ~StackOrTempBuffer() { FreeWithLabel(m_Heap, kMemTempAlloc); }
    StackOrTempBuffer(const StackOrTempBuffer&) = delete;
    StackOrTempBuffer& operator=(const StackOrTempBuffer&) = delete;

    T* Get() const { return m_Pointer; }

private:
    T* m_Heap;
    T* m_Pointer;
    alignas(T) unsigned char m_Stack[kStackBytes];
};
