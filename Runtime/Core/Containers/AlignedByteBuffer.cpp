/*
 * Implements the buffer's ownership: allocation, deep copy and release. The copy constructor and
 * assignment share CopyFrom, which overwrites the fields without freeing anything.
 */
#include "Runtime/Core/Containers/AlignedByteBuffer.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstring>

AlignedByteBuffer::AlignedByteBuffer(size_t capacity, MemLabelIdentifier label) : m_Label(label), m_Capacity(capacity)
{
    if (capacity != 0)
        m_Data = static_cast<uint8_t*>(AllocateWithLabel(capacity, kAlignment, label));
}

AlignedByteBuffer::AlignedByteBuffer(const AlignedByteBuffer& other)
{
    CopyFrom(other);
}

AlignedByteBuffer& AlignedByteBuffer::operator=(const AlignedByteBuffer& other)
{
    if (this != &other)
    {
        // The old block must go first, under its own label, before CopyFrom replaces both pointer
        // and label. The self check keeps the source alive.
        Release();
        CopyFrom(other);
    }
    return *this;
}

AlignedByteBuffer::~AlignedByteBuffer()
{
    Release();
}

void AlignedByteBuffer::CopyFrom(const AlignedByteBuffer& other)
{
    m_Label = other.m_Label;
    m_Capacity = other.m_Capacity;
    m_Size = other.m_Size;
    m_UserWord = other.m_UserWord;
    m_Data = nullptr;
    if (m_Capacity != 0)
    {
        m_Data = static_cast<uint8_t*>(AllocateWithLabel(m_Capacity, kAlignment, m_Label));
        // Bytes between size and capacity are not copied.
        std::memcpy(m_Data, other.m_Data, m_Size);
    }
}

void AlignedByteBuffer::Release()
{
    if (m_Data != nullptr)
        FreeWithLabel(m_Data, m_Label);
    // The label and the user word survive a release.
    m_Data = nullptr;
    m_Capacity = 0;
    m_Size = 0;
}
