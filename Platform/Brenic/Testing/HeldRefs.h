#pragma once

#include "Platform/Brenic/Handles.h"
#include "Platform/Brenic/Ref.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace brenic
{
// A list of managed objects kept in native memory, for tests: the collector does not scan a
// std::vector's buffer, so a plain vector of Refs lets an object whose engine side was destroyed be
// collected while the list still names it. Each entry here is a strong collector handle.
template <typename T>
class HeldRefs
{
public:
    HeldRefs() = default;
    HeldRefs(std::initializer_list<Ref<T>> refs)
    {
        for (const Ref<T>& ref : refs)
            push_back(ref);
    }
    ~HeldRefs()
    {
        for (uint32_t handle : m_Handles)
            FreeHandle(handle);
    }
    HeldRefs(const HeldRefs&) = delete;
    HeldRefs& operator=(const HeldRefs&) = delete;

    void push_back(Ref<T> ref) { m_Handles.push_back(NewStrongHandle(ref.GetObject())); }
    Ref<T> operator[](size_t index) const { return Ref<T>::FromObject(GetHandleTarget(m_Handles[index])); }
    Ref<T> back() const { return (*this)[m_Handles.size() - 1]; }
    size_t size() const { return m_Handles.size(); }
    bool empty() const { return m_Handles.empty(); }

    class Iterator
    {
    public:
        Iterator(const HeldRefs* list, size_t index) : m_List(list), m_Index(index) {}
        Ref<T> operator*() const { return (*m_List)[m_Index]; }
        Iterator& operator++()
        {
            ++m_Index;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_Index != other.m_Index; }

    private:
        const HeldRefs* m_List;
        size_t m_Index;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, m_Handles.size()); }

private:
    std::vector<uint32_t> m_Handles;
};
} // namespace brenic
