#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <cstring>

// The loaded component of type T on the game object of that name, or null.
template <class T>
T* FindComponentOnNamedObject(const char* name)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindInstanceIDsOfType(T::GetClassTypeRecord(), ids);
    for (int32_t id : ids)
    {
        T* component = static_cast<T*>(Object::IDToPointer(id));
        if (component->IsAttached() && std::strcmp(component->GetGameObject().GetName(), name) == 0)
            return component;
    }
    return nullptr;
}
