#pragma once

#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <mutex>

// The classes this program links, registered once for every case that needs a settings object.
inline void RegisterTestClassesOnce()
{
    static std::once_flag registered;
    std::call_once(registered,
                   []
                   {
                       TypeRegistry& registry = GetTypeRegistry();
                       RegisterBuiltinValueTypes(registry);
                       RegisterStaticClasses();
                       registry.AssignRuntimeTypeIndices();
                   });
}

// A settings manager in its slot while the scope exists, with its defaults.
template <class T>
class GameManagerScope
{
public:
    explicit GameManagerScope(int slot) : m_Slot(slot)
    {
        RegisterTestClassesOnce();
        m_Manager = static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject));
        m_Manager->ResetDefaults();
        SetGameManager(m_Slot, m_Manager);
    }
    ~GameManagerScope()
    {
        SetGameManager(m_Slot, nullptr);
        Object::DestroyAndFree(m_Manager);
    }
    GameManagerScope(const GameManagerScope&) = delete;
    GameManagerScope& operator=(const GameManagerScope&) = delete;

    T& operator*() const { return *m_Manager; }
    T* operator->() const { return m_Manager; }

private:
    int m_Slot;
    T* m_Manager;
};
