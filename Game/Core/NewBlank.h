#pragma once

#include "Platform/Brenic/Runtime.h"

namespace Marrowtide
{
// A zeroed object of class T whose default constructor has not run, for factories that run a
// constructor with arguments themselves.
template <typename T>
brenic::Ref<T> NewBlank()
{
    return brenic::Ref<T>::FromObject(brenic::NewObject(brenic::ClassOf<T>()));
}
} // namespace Marrowtide
