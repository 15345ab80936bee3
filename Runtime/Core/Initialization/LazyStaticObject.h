#pragma once

#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"

// A process-wide object that the runtime clean-up destroys: made when registered, at runtime
// initialisation or on first use. Constant-initialisable, so a holder at namespace scope is usable from
// any static initialiser. Main thread only.
template <class T>
class LazyStaticObject
{
public:
    enum Mode
    {
        kCreateAtRegistration = 0,
        kCreateAtInitialization = 1,
        kCreateOnFirstUse = 2,
    };

    constexpr LazyStaticObject(MemLabelIdentifier label, Mode mode) : m_Object(nullptr), m_Label(label), m_Mode(mode)
    {
    }
    LazyStaticObject(const LazyStaticObject&) = delete;
    LazyStaticObject& operator=(const LazyStaticObject&) = delete;

    // The holder's record in the table: its initialisation (mode 1 only) and its clean-up.
    void Register(RuntimeInitializeAndCleanupTable& table, int order = 0)
    {
        if (m_Mode == kCreateAtRegistration)
            Get();
        table.Register(m_Mode == kCreateAtInitialization ? &Initialize : nullptr, &Cleanup, order, this);
    }

    T* Get()
    {
        if (m_Object == nullptr)
            m_Object = new (m_Label, 16, "", 0) T();
        return m_Object;
    }
    T* GetIfExists() const { return m_Object; }

    // The pointer is cleared first: what the destructor calls never meets a half-destroyed object.
    void Destroy()
    {
        T* object = m_Object;
        m_Object = nullptr;
        DeleteWithLabel(object, m_Label);
    }

private:
    static void Initialize(void* holder) { static_cast<LazyStaticObject*>(holder)->Get(); }
    static void Cleanup(void* holder) { static_cast<LazyStaticObject*>(holder)->Destroy(); }

    T* m_Object;
    MemLabelIdentifier m_Label;
    Mode m_Mode;
};
