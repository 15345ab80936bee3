#pragma once

// Template bodies of Runtime.h.

namespace brenic
{
void CallCtorOf(System::Object* object);

template <typename T>
Ref<T> New()
{
    T* object = static_cast<T*>(NewObject(ClassOf<T>()));
    CallCtorOf(object);
    return Ref<T>(object);
}
} // namespace brenic
