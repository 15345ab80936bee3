#pragma once

#include <cstddef>

// The links an element of an intrusive list carries, so that moving it between lists never allocates.
// An element is in at most one list at a time.
class ListElement
{
public:
    ListElement() = default;
    ListElement(const ListElement&) = delete;
    ListElement& operator=(const ListElement&) = delete;
    ~ListElement() { RemoveFromList(); }

    bool IsInList() const { return m_Previous != nullptr; }
    void RemoveFromList()
    {
        if (m_Previous == nullptr)
            return;
        m_Previous->m_Next = m_Next;
        m_Next->m_Previous = m_Previous;
        m_Previous = m_Next = nullptr;
    }

private:
    template <typename T>
    friend class IntrusiveList;

    ListElement* m_Previous = nullptr;
    ListElement* m_Next = nullptr;
};

// A doubly linked ring through a sentinel; iteration follows insertion order. T derives from
// ListElement.
template <typename T>
class IntrusiveList
{
public:
    IntrusiveList() { m_Root.m_Previous = m_Root.m_Next = &m_Root; }
    IntrusiveList(const IntrusiveList&) = delete;
    IntrusiveList& operator=(const IntrusiveList&) = delete;
    ~IntrusiveList() { Clear(); }

    bool IsEmpty() const { return m_Root.m_Next == &m_Root; }
    // Unlinks the element from any list it is in first.
    void PushBack(T& element)
    {
        ListElement& link = element;
        link.RemoveFromList();
        link.m_Previous = m_Root.m_Previous;
        link.m_Next = &m_Root;
        m_Root.m_Previous->m_Next = &link;
        m_Root.m_Previous = &link;
    }
    void Clear()
    {
        while (!IsEmpty())
            m_Root.m_Next->RemoveFromList();
    }
    size_t Count() const
    {
        size_t count = 0;
        for (const ListElement* e = m_Root.m_Next; e != &m_Root; e = e->m_Next)
            ++count;
        return count;
    }

    class iterator
    {
    public:
        explicit iterator(ListElement* at) : m_At(at) {}
        T& operator*() const { return static_cast<T&>(*m_At); }
        T* operator->() const { return static_cast<T*>(m_At); }
        iterator& operator++()
        {
            m_At = m_At->m_Next;
            return *this;
        }
        bool operator!=(const iterator& other) const { return m_At != other.m_At; }
        bool operator==(const iterator& other) const { return m_At == other.m_At; }

    private:
        ListElement* m_At;
    };
    iterator begin() { return iterator(m_Root.m_Next); }
    iterator end() { return iterator(&m_Root); }
    T* Front() { return IsEmpty() ? nullptr : static_cast<T*>(m_Root.m_Next); }

private:
    ListElement m_Root;
};
