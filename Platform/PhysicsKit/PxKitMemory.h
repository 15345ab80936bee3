#pragma once

#include "Platform/PhysicsKit/PxFoundation.h"

#include <new>
#include <utility>

// Kit-internal: objects and arrays live in memory of the foundation's allocator callback only.
namespace physx
{
namespace kit
{
void* Allocate(size_t size, const char* typeName, const char* file, int line);
void Deallocate(void* ptr);

template <typename T, typename... Args>
T* New(const char* typeName, Args&&... args)
{
    void* storage = Allocate(sizeof(T), typeName, __FILE__, __LINE__);
    return storage != nullptr ? new (storage) T(std::forward<Args>(args)...) : nullptr;
}

template <typename T>
void Delete(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    Deallocate(object);
}

// A growable array of trivially copyable values.
template <typename T>
class Array
{
public:
    Array() = default;
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    ~Array() { Deallocate(m_Data); }

    PxU32 size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    T& operator[](PxU32 i) { return m_Data[i]; }
    const T& operator[](PxU32 i) const { return m_Data[i]; }
    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Size; }
    bool pushBack(const T& value)
    {
        if (m_Size == m_Capacity)
        {
            const PxU32 capacity = m_Capacity == 0 ? 8 : m_Capacity * 2;
            T* data = static_cast<T*>(Allocate(sizeof(T) * capacity, "kit::Array", __FILE__, __LINE__));
            if (data == nullptr)
                return false;
            for (PxU32 i = 0; i < m_Size; ++i)
                data[i] = m_Data[i];
            Deallocate(m_Data);
            m_Data = data;
            m_Capacity = capacity;
        }
        m_Data[m_Size++] = value;
        return true;
    }
    // Order is not kept: the last element takes the place.
    bool findAndReplaceWithLast(const T& value)
    {
        for (PxU32 i = 0; i < m_Size; ++i)
        {
            if (m_Data[i] == value)
            {
                m_Data[i] = m_Data[--m_Size];
                return true;
            }
        }
        return false;
    }
    void clear() { m_Size = 0; }
    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    // Grows or shrinks to count elements; new ones are uninitialised. False when out of memory.
    bool resize(PxU32 count)
    {
        if (count > m_Capacity)
        {
            // Doubling keeps growth by small steps linear.
            const PxU32 capacity = count > m_Capacity * 2 ? count : m_Capacity * 2;
            T* data = static_cast<T*>(Allocate(sizeof(T) * capacity, "kit::Array", __FILE__, __LINE__));
            if (data == nullptr)
                return false;
            for (PxU32 i = 0; i < m_Size; ++i)
                data[i] = m_Data[i];
            Deallocate(m_Data);
            m_Data = data;
            m_Capacity = capacity;
        }
        m_Size = count;
        return true;
    }

private:
    T* m_Data = nullptr;
    PxU32 m_Size = 0;
    PxU32 m_Capacity = 0;
};
} // namespace kit
} // namespace physx
