#pragma once

#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <new>

// Creation modes of a runtime-registered global.
enum RuntimeGlobalCreationMode
{
    kRuntimeGlobalCreateNow = 0,              // created by the constructor (static initialisation)
    kRuntimeGlobalCreateAtInitialization = 1, // created by the runtime initialise pass
    kRuntimeGlobalCreateOnDemand = 2,         // created by the first Get
};

// A process-wide object that lives in labelled memory and is destroyed by the runtime cleanup pass.
// Declared as a static of the unit that owns the object.
template <typename T>
class RuntimeRegisteredGlobal
{
public:
    RuntimeRegisteredGlobal(const char* name, const char* areaName, int creationMode, int order,
                            MemLabelIdentifier label, int alignment = alignof(T),
                            RuntimeInitializeAndCleanupTable* table = nullptr)
        : m_Object(nullptr), m_Label(label), m_Alignment(alignment)
    {
        CopyName(m_Name, name);
        CopyName(m_AreaName, areaName);
        if (creationMode == kRuntimeGlobalCreateNow)
            Create();
        // Tests pass a table of their own; everything else registers with the process's.
        RuntimeInitializeAndCleanupTable& target =
            table != nullptr ? *table : RegisterRuntimeInitializeAndCleanup::GetTable();
        target.Register(creationMode == kRuntimeGlobalCreateAtInitialization ? &InitializeThunk : nullptr,
                        &CleanupThunk, order, this);
    }

    RuntimeRegisteredGlobal(const RuntimeRegisteredGlobal&) = delete;
    RuntimeRegisteredGlobal& operator=(const RuntimeRegisteredGlobal&) = delete;

    // Creates the object when it does not exist yet.
    T& Get()
    {
        if (m_Object == nullptr)
            Create();
        return *m_Object;
    }
    // Null before creation and after cleanup.
    T* GetIfExists() const { return m_Object; }
    T* operator->() { return &Get(); }

    void Create()
    {
        if (m_Object != nullptr)
            return;
        void* storage = AllocateWithLabel(sizeof(T), static_cast<size_t>(m_Alignment), m_Label);
        m_Object = new (storage) T();
    }

    void Destroy()
    {
        if (m_Object == nullptr)
            return;
        T* object = m_Object;
        m_Object = nullptr;
        object->~T();
        FreeWithLabel(object, m_Label);
    }

    const char* GetName() const { return m_Name; }
    const char* GetAreaName() const { return m_AreaName; }
    MemLabelIdentifier GetLabel() const { return m_Label; }

private:
    static void CopyName(char (&destination)[32], const char* source)
    {
        int i = 0;
        for (; source != nullptr && source[i] != '\0' && i < 31; ++i)
            destination[i] = source[i];
        destination[i] = '\0';
    }
    static void InitializeThunk(void* self) { static_cast<RuntimeRegisteredGlobal*>(self)->Create(); }
    static void CleanupThunk(void* self) { static_cast<RuntimeRegisteredGlobal*>(self)->Destroy(); }

    T* m_Object;
    MemLabelIdentifier m_Label;
    int m_Alignment;
    char m_Name[32];
    char m_AreaName[32];
};

// The name the engine-wide callback registries use for the same holder.
template <typename T>
using LazyGlobal = RuntimeRegisteredGlobal<T>;
