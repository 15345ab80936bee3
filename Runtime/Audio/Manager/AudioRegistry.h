#pragma once

#include <cstddef>

template <typename T>
class AudioRegistry;

// A membership in one of the audio manager's lists: the node lives inside the registered object, so
// linking and unlinking allocate nothing, and an object is in each list at most once.
template <typename T>
class AudioRegistryNode
{
public:
    explicit AudioRegistryNode(T* owner) : m_Owner(owner) {}
    ~AudioRegistryNode() { Unlink(); }
    AudioRegistryNode(const AudioRegistryNode&) = delete;
    AudioRegistryNode& operator=(const AudioRegistryNode&) = delete;

    bool IsLinked() const { return m_List != nullptr; }
    void Unlink();
    T* GetOwner() const { return m_Owner; }
    AudioRegistryNode* Next() const { return m_Next; }

private:
    template <typename>
    friend class AudioRegistry;
    T* m_Owner;
    AudioRegistryNode* m_Previous = nullptr;
    AudioRegistryNode* m_Next = nullptr;
    AudioRegistry<T>* m_List = nullptr;
};

template <typename T>
class AudioRegistry
{
public:
    typedef AudioRegistryNode<T> Node;
    AudioRegistry() = default;
    ~AudioRegistry() { Clear(); }
    AudioRegistry(const AudioRegistry&) = delete;
    AudioRegistry& operator=(const AudioRegistry&) = delete;

    // A node already in a list (this one included) leaves it first and joins at the end.
    void PushBack(Node& node)
    {
        node.Unlink();
        node.m_List = this;
        node.m_Previous = m_Last;
        node.m_Next = nullptr;
        if (m_Last != nullptr)
            m_Last->m_Next = &node;
        else
            m_First = &node;
        m_Last = &node;
        ++m_Size;
    }
    // The same, at the front.
    void PushFront(Node& node)
    {
        node.Unlink();
        node.m_List = this;
        node.m_Previous = nullptr;
        node.m_Next = m_First;
        if (m_First != nullptr)
            m_First->m_Previous = &node;
        else
            m_Last = &node;
        m_First = &node;
        ++m_Size;
    }
    void Remove(Node& node)
    {
        if (node.m_List != this)
            return;
        (node.m_Previous != nullptr ? node.m_Previous->m_Next : m_First) = node.m_Next;
        (node.m_Next != nullptr ? node.m_Next->m_Previous : m_Last) = node.m_Previous;
        node.m_Previous = node.m_Next = nullptr;
        node.m_List = nullptr;
        --m_Size;
    }
    void Clear()
    {
        while (m_First != nullptr)
            Remove(*m_First);
    }
    Node* First() const { return m_First; }
    bool Empty() const { return m_First == nullptr; }
    size_t Size() const { return m_Size; }

    // Calls f with every owner; the current node may leave the list (or be moved to its end) inside f.
    template <typename F>
    void ForEach(F&& f)
    {
        Node* node = m_First;
        Node* const last = m_Last;
        while (node != nullptr)
        {
            Node* next = node->m_Next;
            const bool wasLast = node == last;
            f(*node->m_Owner);
            if (wasLast)
                break;
            node = next;
        }
    }

private:
    Node* m_First = nullptr;
    Node* m_Last = nullptr;
    size_t m_Size = 0;
};

template <typename T>
void AudioRegistryNode<T>::Unlink()
{
    if (m_List != nullptr)
        m_List->Remove(*this);
}
