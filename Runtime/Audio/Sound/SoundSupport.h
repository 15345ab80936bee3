#pragma once

#include "Runtime/Core/Memory/WeakPtrSharedData.h"
#include "Runtime/Core/Threads/Thread.h"

#include <cstdint>

// What sounds, their handles and their channels share: the main-thread check, the weak-handle blocks,
// the tagged user data the kit hands back to callbacks, and the intrusive lists the sound manager keeps.

// On any other thread than the main one: logs "Function %s may only be called from main thread!" and ends
// the program through the engine's fatal path.
[[noreturn]] void FailMainThreadCheck(const char* signature);
inline void CheckMainThread(const char* signature)
{
    if (!Thread::CurrentThreadIsMainThread())
        FailMainThreadCheck(signature);
}

// A weak handle's block for targets of type T; the owner clears the target when it dies.
template <class T>
struct WeakPtr
{
    class SharedData : public WeakPtrSharedData
    {
    public:
        explicit SharedData(T* target);
        void* GetTarget() const override { return m_Target; }
        T* Target() const { return m_Target; }
        void ClearTarget() { m_Target = nullptr; }

    private:
        T* m_Target;
    };
};

// New blocks carry the audio label; dropping the last reference frees the block with its own label.
WeakPtrSharedData* AllocateWeakBlock(size_t size, size_t alignment);
void DropWeakReference(WeakPtrSharedData* block);

template <class T>
WeakPtr<T>::SharedData::SharedData(T* target) : WeakPtrSharedData(kMemAudio), m_Target(target)
{
}

template <class T>
typename WeakPtr<T>::SharedData* NewWeakBlock(T* target)
{
    void* memory =
        AllocateWeakBlock(sizeof(typename WeakPtr<T>::SharedData), alignof(typename WeakPtr<T>::SharedData));
    return new (memory) typename WeakPtr<T>::SharedData(target);
}

// Set as a kit object's user data: a type tag (the CRC-32 of the type text), the engine object and the
// text. A record is trusted only when its tag matches and its object is set.
struct SoundUserDataGeneric
{
    uint32_t m_Tag;
    void* m_Instance;
    const char* m_TypeText;
};

template <class T>
struct SoundUserDataType;

uint32_t SoundUserDataTag(const char* typeText);

template <class T>
uint32_t SoundUserDataTagOf()
{
    static const uint32_t tag = SoundUserDataTag(SoundUserDataType<T>::kText);
    return tag;
}

template <class T>
SoundUserDataGeneric MakeSoundUserData(T* instance)
{
    return {SoundUserDataTagOf<T>(), instance, SoundUserDataType<T>::kText};
}

// The object of a record of type T, or null for a missing record, another type or a cleared object.
template <class T>
T* ReadSoundUserData(const void* userData)
{
    const SoundUserDataGeneric* record = static_cast<const SoundUserDataGeneric*>(userData);
    if (record == nullptr || record->m_Tag != SoundUserDataTagOf<T>())
        return nullptr;
    return static_cast<T*>(record->m_Instance);
}

// A circular intrusive list; a node knows its owner and leaves its list when destroyed.
template <class T>
class SoundListNode
{
public:
    explicit SoundListNode(T* owner) : m_Owner(owner) {}
    ~SoundListNode() { RemoveFromList(); }
    SoundListNode(const SoundListNode&) = delete;
    SoundListNode& operator=(const SoundListNode&) = delete;

    bool IsInList() const { return m_Next != nullptr; }
    void RemoveFromList()
    {
        if (m_Next == nullptr)
            return;
        m_Previous->m_Next = m_Next;
        m_Next->m_Previous = m_Previous;
        m_Next = m_Previous = nullptr;
    }
    T* GetOwner() const { return m_Owner; }
    SoundListNode* Next() const { return m_Next; }

private:
    template <class>
    friend class SoundList;
    T* m_Owner;
    SoundListNode* m_Previous = nullptr;
    SoundListNode* m_Next = nullptr;
};

template <class T>
class SoundList
{
public:
    SoundList() : m_Root(nullptr) { m_Root.m_Previous = m_Root.m_Next = &m_Root; }
    ~SoundList() { Clear(); }
    SoundList(const SoundList&) = delete;
    SoundList& operator=(const SoundList&) = delete;

    bool IsEmpty() const { return m_Root.m_Next == &m_Root; }
    void PushBack(SoundListNode<T>& node)
    {
        node.RemoveFromList();
        node.m_Previous = m_Root.m_Previous;
        node.m_Next = &m_Root;
        m_Root.m_Previous->m_Next = &node;
        m_Root.m_Previous = &node;
    }
    SoundListNode<T>* First() const { return m_Root.m_Next; }
    const SoundListNode<T>* End() const { return &m_Root; }
    int Count() const
    {
        int count = 0;
        for (const SoundListNode<T>* node = m_Root.m_Next; node != &m_Root; node = node->m_Next)
            ++count;
        return count;
    }
    void Clear()
    {
        while (!IsEmpty())
            m_Root.m_Next->RemoveFromList();
    }

private:
    SoundListNode<T> m_Root;
};
