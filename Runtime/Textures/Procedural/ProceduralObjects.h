#pragma once

#include "Runtime/SceneGraph/Objects/Object.h"

// Usage modes the procedural code tells apart: a normal map with X in alpha, and a plain one.
enum : int32_t
{
    kProceduralUsageNormalXInAlpha = 3,
    kProceduralUsageNormalPlain = 4,
};

// The object of an instance ID when it is of class T (or derived), else null.
template <typename T>
T* ResolveProceduralObject(int32_t instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->IsDerivedFrom(T::GetClassTypeRecord()) ? static_cast<T*>(object) : nullptr;
}
