#pragma once

#include <cstddef>
#include <cstdint>

namespace kinevra
{
// A reference stored as the distance from the field itself to its target, so a record and its targets
// can be moved or copied as one block of bytes. 0 is null. Copying the field alone would change its
// target, so it cannot be copied.
template <typename T>
class OffsetPtr
{
public:
    typedef T value_type;

    OffsetPtr() = default;
    OffsetPtr(const OffsetPtr&) = delete;
    OffsetPtr& operator=(const OffsetPtr&) = delete;

    T* Get() const
    {
        if (m_Offset == 0)
            return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(this) + static_cast<uintptr_t>(m_Offset));
    }
    void Set(T* target)
    {
        m_Offset = target == nullptr
                       ? 0
                       : static_cast<int64_t>(reinterpret_cast<uintptr_t>(target) - reinterpret_cast<uintptr_t>(this));
    }
    OffsetPtr& operator=(T* target)
    {
        Set(target);
        return *this;
    }
    bool IsNull() const { return m_Offset == 0; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](size_t index) const { return Get()[index]; }
    int64_t GetOffset() const { return m_Offset; }

private:
    int64_t m_Offset = 0;
};
static_assert(sizeof(OffsetPtr<int>) == 8, "an offset pointer is one 64-bit word");
} // namespace kinevra
