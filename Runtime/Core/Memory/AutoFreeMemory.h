/*
 * Takes ownership of an already allocated block together with its label; copying is deleted
 * because two owners would free the same block twice.
 */
#pragma once

#include "Runtime/Core/Memory/MemoryManager.h"

// Frees a labelled block when the scope ends.
class AutoFreeMemory
{
public:
    AutoFreeMemory(void* p, MemLabelIdentifier label) : m_Pointer(p), m_Label(label) {}
    ~AutoFreeMemory() { FreeWithLabel(m_Pointer, m_Label); }

    AutoFreeMemory(const AutoFreeMemory&) = delete;
    AutoFreeMemory& operator=(const AutoFreeMemory&) = delete;

    void* Get() const { return m_Pointer; }

private:
    void* m_Pointer;
    MemLabelIdentifier m_Label;
};
