#pragma once

#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

namespace dynamic_array_detail
{
// count x elementSize in bytes, or false (with an error logged) when the product cannot be represented
// or the count does not fit the 63 capacity bits: a count read from a damaged file must never wrap
// into a small allocation.
bool StorageSize(size_t count, size_t elementSize, size_t* bytes);
} // namespace dynamic_array_detail

// The engine's growable array. Storage comes from the memory manager under the array's memory label.
// The array can also view memory it does not own (a serialized blob, a stack buffer): such storage is
// never freed or resized; growing past it copies the elements into storage of the array's own.
template <typename T, size_t Align = alignof(T)>
class dynamic_array
{
public:
    typedef T value_type;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    typedef T& reference;
    typedef const T& const_reference;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T* iterator;
    typedef const T* const_iterator;

    static constexpr size_t kAlignment = Align < alignof(T) ? alignof(T) : Align;
    static constexpr size_t kNotOwnedBit = size_t(1) << 63;
    static constexpr size_t kCapacityMask = ~kNotOwnedBit;

    dynamic_array() = default;
    explicit dynamic_array(MemLabelIdentifier label) : m_label(label) {}
    // count value-initialised elements.
    dynamic_array(size_t count, MemLabelIdentifier label) : m_label(label)
    {
        resize_initialized(count, T(), true);
    }
    dynamic_array(size_t count, const T& value, MemLabelIdentifier label) : m_label(label)
    {
        resize_initialized(count, value, true);
    }
    // The label is required: with a default, `dynamic_array<int32_t> a{kMemFile}` would pick this
    // constructor and hold one element, the label's number.
    dynamic_array(std::initializer_list<T> values, MemLabelIdentifier label) : m_label(label)
    {
        assign(values.begin(), values.end());
    }

    // A copy takes the source's label and always owns its storage, even when the source is a view.
    dynamic_array(const dynamic_array& other) : m_label(other.m_label) { assign(other.begin(), other.end()); }
    dynamic_array(const dynamic_array& other, MemLabelIdentifier label) : m_label(label)
    {
        assign(other.begin(), other.end());
    }

    // Storage travels with its label, so a move takes both.
    dynamic_array(dynamic_array&& other) noexcept
        : m_data(other.m_data), m_label(other.m_label), m_size(other.m_size), m_capacity(other.m_capacity)
    {
        other.m_data = nullptr;
        other.m_size = 0;
        other.m_capacity = 0;
    }

    ~dynamic_array() { clear_dealloc(); }

    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }

    // Keeps this array's label.
    dynamic_array& operator=(std::initializer_list<T> values)
    {
        assign(values.begin(), values.end());
        return *this;
    }

    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this != &other)
        {
            clear_dealloc();
            swap(other);
        }
        return *this;
    }

    void swap(dynamic_array& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_label, other.m_label);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

    // Makes room for n elements. False (array unchanged) when n elements cannot be represented or
    // the memory manager gave no memory.
    bool reserve(size_t n)
    {
        if (capacity() >= n)
            return true;
        T* storage = grow_storage(m_data, m_size, owns_data(), m_label, n);
        if (storage == nullptr)
            return false;
        m_data = storage;
        m_capacity = n;
        return true;
    }

    // Size n without constructing new elements; growth reserves n when exact or n is at least twice the
    // capacity, else twice the capacity.
    bool resize_uninitialized(size_t n, bool exact = false)
    {
        // Value types with an empty default constructor (vectors, colours) qualify; owners of memory do not.
        static_assert(std::is_trivially_destructible_v<T> && std::is_trivially_copyable_v<T>,
                      "only plain values may be left uninitialised");
        if (!grow_for(n, exact))
            return false;
        m_size = n;
        return true;
    }

    // Size n; new elements are copies of value, elements past n are destroyed.
    bool resize_initialized(size_t n, const T& value = T(), bool exact = false)
    {
        if (n <= m_size)
        {
            destroy_range(n, m_size);
            m_size = n;
            return true;
        }
        if (capacity() < n && is_inside(&value))
        {
            // Growing would move the value away from under us.
            T copy(value);
            return resize_initialized(n, copy, exact);
        }
        if (!grow_for(n, exact))
            return false;
        for (size_t i = m_size; i < n; ++i)
            new (m_data + i) T(value);
        m_size = n;
        return true;
    }

    // Keeps the existing elements; new ones get the fill value.
    bool resize_filled(size_t n, const T& value, bool exact = false)
    {
        return resize_initialized(n, value, exact);
    }

    void push_back(const T& value)
    {
        if (m_size < capacity()) [[likely]]
        {
            new (m_data + m_size) T(value);
            ++m_size;
            return;
        }
        // Copied before growing: the value may be one of this array's elements.
        append_growing(T(value));
    }

    void push_back(T&& value)
    {
        if (m_size < capacity()) [[likely]]
        {
            new (m_data + m_size) T(std::move(value));
            ++m_size;
            return;
        }
        append_growing(T(std::move(value)));
    }

    // Constructs an element at the end. Gives null when there was no room to be had.
    template <typename... Args>
    T* emplace_back(Args&&... args)
    {
        if (m_size < capacity()) [[likely]]
        {
            T* element = new (m_data + m_size) T(std::forward<Args>(args)...);
            ++m_size;
            return element;
        }
        return append_growing(T(std::forward<Args>(args)...));
    }

    void pop_back()
    {
        --m_size;
        m_data[m_size].~T();
    }

    iterator insert(const_iterator position, const T& value) { return insert(position, &value, &value + 1); }

    // Inserts [first, last), which may come from this array. Gives the position of the first inserted
    // element, or end() when there was no room to be had.
    iterator insert(const_iterator position, const T* first, const T* last)
    {
        const size_t index = position - m_data;
        const size_t count = last - first;
        if (count == 0)
            return m_data + index;
        if (is_inside(first))
        {
            // Growing or shifting would move the source under us.
            dynamic_array copy(first, last, m_label);
            if (copy.size() != count)
                return end();
            return insert(m_data + index, copy.begin(), copy.end());
        }
        if (!grow_for(m_size + count, false))
            return end();
        for (size_t i = m_size; i > index; --i)
        {
            new (m_data + i - 1 + count) T(std::move(m_data[i - 1]));
            m_data[i - 1].~T();
        }
        for (size_t i = 0; i < count; ++i)
            new (m_data + index + i) T(first[i]);
        m_size += count;
        return m_data + index;
    }

    iterator erase(const_iterator position) { return erase(position, position + 1); }

    iterator erase(const_iterator first, const_iterator last)
    {
        const size_t index = first - m_data;
        const size_t count = last - first;
        for (size_t i = index; i + count < m_size; ++i)
            m_data[i] = std::move(m_data[i + count]);
        destroy_range(m_size - count, m_size);
        m_size -= count;
        return m_data + index;
    }

    // Replaces the contents with copies of [first, last), which must not lie inside this array.
    void assign(const T* first, const T* last)
    {
        clear();
        const size_t count = last - first;
        if (!reserve(count))
            return;
        for (size_t i = 0; i < count; ++i)
            new (m_data + i) T(first[i]);
        m_size = count;
    }

    // Makes the array a view of [begin, capacityEnd) holding the elements [begin, end) without owning
    // them: owned storage is freed first, the view is never freed, and growing past it copies.
    void assign_external(T* begin, T* end, T* capacityEnd = nullptr)
    {
        static_assert(std::is_trivially_copyable_v<T>, "views hold elements that need no destruction");
        clear_dealloc();
        if (capacityEnd == nullptr)
            capacityEnd = end;
        m_data = begin;
        m_size = end - begin;
        m_capacity = size_t(capacityEnd - begin) | kNotOwnedBit;
    }

    // Destroys the elements and keeps the storage.
    void clear()
    {
        destroy_range(0, m_size);
        m_size = 0;
    }

    // Destroys the elements and frees owned storage; a view is only forgotten.
    void clear_dealloc()
    {
        clear();
        if (owns_data() && m_data != nullptr)
            FreeWithLabel(m_data, m_label);
        m_data = nullptr;
        m_capacity = 0;
    }

    void clear_and_free() { clear_dealloc(); }

    // Owned storage shrinks to exactly the size; a view stays as it is.
    void shrink_to_fit()
    {
        if (!owns_data() || capacity() == m_size)
            return;
        if (m_size == 0)
        {
            clear_dealloc();
            return;
        }
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            T* storage = static_cast<T*>(
                ReallocateWithLabel(m_data, m_size * sizeof(T), kAlignment, m_label, kAllocateOptionsNone));
            if (storage != nullptr)
            {
                m_data = storage;
                m_capacity = m_size;
            }
            return;
        }
        dynamic_array shrunk(m_label);
        if (!shrunk.reserve(m_size))
            return;
        for (size_t i = 0; i < m_size; ++i)
            new (shrunk.m_data + i) T(std::move(m_data[i]));
        shrunk.m_size = m_size;
        *this = std::move(shrunk);
    }

    // The label applies to storage the array allocates from now on; it cannot change under owned storage,
    // which must be freed under the label it came from.
    bool set_memory_label(MemLabelIdentifier label)
    {
        if (owns_data() && m_data != nullptr)
            return label == m_label;
        m_label = label;
        return true;
    }
    MemLabelIdentifier get_memory_label() const { return m_label; }

    bool owns_data() const { return (m_capacity & kNotOwnedBit) == 0; }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity & kCapacityMask; }
    bool empty() const { return m_size == 0; }

    T* data() { return m_data; }
    const T* data() const { return m_data; }
    iterator begin() { return m_data; }
    iterator end() { return m_data + m_size; }
    const_iterator begin() const { return m_data; }
    const_iterator end() const { return m_data + m_size; }
    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }
    T& front() { return m_data[0]; }
    const T& front() const { return m_data[0]; }
    T& back() { return m_data[m_size - 1]; }
    const T& back() const { return m_data[m_size - 1]; }

private:
    dynamic_array(const T* first, const T* last, MemLabelIdentifier label) : m_label(label)
    {
        assign(first, last);
    }

    bool is_inside(const T* p) const
    {
        // Compared as integers: pointers into different objects have no order.
        const uintptr_t address = reinterpret_cast<uintptr_t>(p);
        return address >= reinterpret_cast<uintptr_t>(m_data) &&
               address < reinterpret_cast<uintptr_t>(m_data + m_size);
    }

    bool grow_for(size_t n, bool exact)
    {
        const size_t current = capacity();
        if (current >= n)
            return true;
        const size_t doubled = current <= kCapacityMask / 2 ? current * 2 : kCapacityMask;
        return reserve(exact || n >= doubled ? n : doubled);
    }

    // Storage for n elements holding the current ones, or null. Out of line and given the fields by
    // value, so that a local array's fields can stay in registers across its appends.
    __attribute__((noinline)) static T* grow_storage(T* data, size_t size, bool owned,
                                                     MemLabelIdentifier label, size_t n)
    {
        size_t bytes;
        if (!dynamic_array_detail::StorageSize(n, sizeof(T), &bytes))
            return nullptr;
        if (owned && std::is_trivially_copyable_v<T>)
            return static_cast<T*>(ReallocateWithLabel(data, bytes, kAlignment, label, kAllocateOptionsNone));

        T* storage = static_cast<T*>(AllocateWithLabel(bytes, kAlignment, label, kAllocateOptionsNone));
        if (storage == nullptr)
            return nullptr;
        if (owned)
        {
            // Types that may point into themselves are moved, never copied bytewise.
            for (size_t i = 0; i < size; ++i)
            {
                new (storage + i) T(std::move(data[i]));
                data[i].~T();
            }
            if (data != nullptr)
                FreeWithLabel(data, label);
        }
        else if (size != 0)
        {
            // The viewed memory belongs to someone else: copy out of it, leave it untouched.
            std::memcpy(static_cast<void*>(storage), data, size * sizeof(T));
        }
        return storage;
    }

    T* append_growing(T&& value)
    {
        if (!grow_for(m_size + 1, false))
            return nullptr;
        T* element = new (m_data + m_size) T(std::move(value));
        ++m_size;
        return element;
    }

    void destroy_range(size_t from, size_t to)
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
        {
            for (size_t i = from; i < to; ++i)
                m_data[i].~T();
        }
    }

    T* m_data = nullptr;
    MemLabelIdentifier m_label = kMemDynamicArray;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

template <typename T, size_t Align>
inline void swap(dynamic_array<T, Align>& a, dynamic_array<T, Align>& b) noexcept
{
    a.swap(b);
}
