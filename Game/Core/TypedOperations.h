#pragma once

#include "Game/World/ObjectPool.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/Object.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"

#include <cstdint>

// The game's typed copies and list lookups, one body for every class that offers them. Destroyed
// objects count as missing (the engine's inequality with null).

namespace Marrowtide
{
namespace Detail
{
[[noreturn]] void RaiseCopyCast(const brenic::ClassRecord* copy, const brenic::ClassRecord* wanted);
} // namespace Detail

template <typename T>
bool Exists(brenic::Ref<T> object)
{
    return PlimoEngine::Object::op_Inequality(object, nullptr);
}

// A copy that is no T raises the invalid-cast exception naming both classes.
template <typename T>
brenic::Ref<T> CastCopy(brenic::Ref<PlimoEngine::Object> copy)
{
    if (copy && !brenic::IsInstanceOf(copy.GetObject(), brenic::ClassOf<T>()))
        Detail::RaiseCopyCast(copy->GetClass(), brenic::ClassOf<T>());
    return brenic::Ref<T>::FromObject(copy.GetObject());
}

// A component's copy at the pose, named after the prefab's game object.
template <typename T>
brenic::Ref<T> CopyAt(brenic::Ref<T> prefab, PlimoEngine::Vector3 position, PlimoEngine::Quaternion rotation)
{
    brenic::Ref<T> copy = CastCopy<T>(PlimoEngine::Object::Instantiate(
        brenic::Ref<PlimoEngine::Object>(prefab), position, rotation));
    copy->set_name(prefab->get_gameObject()->get_name());
    return copy;
}

// A plain copy, named after the prefab itself.
template <typename T>
brenic::Ref<T> CopyOf(brenic::Ref<T> prefab)
{
    brenic::Ref<T> copy = CastCopy<T>(PlimoEngine::Object::Instantiate(brenic::Ref<PlimoEngine::Object>(prefab)));
    copy->set_name(prefab->get_name());
    return copy;
}

// The pool's instance of the prefab's game object at the pose, activated; its T. NullReferenceException when
// the pool gives none.
template <typename T>
brenic::Ref<T> SpawnPooled(brenic::Ref<T> prefab, PlimoEngine::Vector3 position, PlimoEngine::Quaternion rotation)
{
    brenic::Ref<PlimoEngine::GameObject> spawned = ObjectPool::Spawn(prefab->get_gameObject(), position, rotation);
    spawned->SetActive(true);
    return spawned->template GetComponent<T>();
}

// The first entry that is a T and alive; null when there is none.
template <typename T, typename E>
brenic::Ref<T> FindFirstOf(brenic::Ref<System::Collections::Generic::List<brenic::Ref<E>>> list)
{
    const int32_t count = list->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        brenic::Ref<T> entry = brenic::As<T>(list->get_Item(i));
        if (Exists(entry))
            return entry;
    }
    return nullptr;
}

// Null outside the list and for an entry that is no T; liveness is not asked.
template <typename T, typename E>
brenic::Ref<T> EntryAt(brenic::Ref<System::Collections::Generic::List<brenic::Ref<E>>> list, int32_t index)
{
    if (index < 0 || index >= list->get_Count())
        return nullptr;
    return brenic::As<T>(list->get_Item(index));
}

// A new list of every entry that is a T and alive, in order.
template <typename T, typename E>
brenic::Ref<System::Collections::Generic::List<brenic::Ref<T>>>
CollectOf(brenic::Ref<System::Collections::Generic::List<brenic::Ref<E>>> list)
{
    auto result = brenic::New<System::Collections::Generic::List<brenic::Ref<T>>>();
    const int32_t count = list->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        brenic::Ref<T> entry = brenic::As<T>(list->get_Item(i));
        if (Exists(entry))
            result->Add(entry);
    }
    return result;
}

// Sorts a list in place by comparer->Compare (negative: first before second); equal entries keep
// their order.
template <typename T, typename C>
void SortList(brenic::Ref<System::Collections::Generic::List<T>> list, brenic::Ref<C> comparer)
{
    const int32_t count = list->get_Count();
    for (int32_t i = 1; i < count; ++i)
    {
        T moved = list->get_Item(i);
        int32_t j = i;
        for (; j > 0 && comparer->Compare(list->get_Item(j - 1), moved) > 0; --j)
            list->set_Item(j, list->get_Item(j - 1));
        list->set_Item(j, moved);
    }
}
} // namespace Marrowtide
