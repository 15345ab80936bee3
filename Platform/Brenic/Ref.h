#pragma once

#include "Platform/Brenic/ClassRecord.h"

#include <cstddef>
#include <type_traits>

namespace brenic
{
[[noreturn]] void RaiseNullReferenceException();
// The address of an interface's part of an object, through the object's interface table; null when
// the object's class does not implement it.
void* InterfaceCast(System::Object* object, const ClassRecord* interface);
bool IsInstanceOf(const System::Object* object, const ClassRecord* klass);
// InterfaceCast without a call when the object's own class lists the interface first, which is how a
// script's enumerator or callback class usually implements the one interface the engine calls it
// through. A template only so that the object's class need not be complete here.
template <typename ObjectType>
inline void* InterfaceCastOwnFirst(ObjectType* object, const ClassRecord* interface)
{
    const ClassRecord* klass = object->GetClass();
    if (klass->interfaceCount > 0 && klass->interfaces[0].interface == interface) [[likely]]
        return reinterpret_cast<unsigned char*>(object) + klass->interfaces[0].offset;
    return InterfaceCast(object, interface);
}

template <typename T>
inline constexpr bool kIsManagedClass = std::is_base_of_v<System::Object, T>;

// A managed reference: the object's start, whatever T is (a class or an interface). Trivial, so that
// it may be a field of a managed object; a default-constructed Ref is only null in zeroed memory.
template <typename T>
class Ref
{
public:
    Ref() = default;
    Ref(std::nullptr_t) : m_Object(nullptr) {}
    Ref(T* object) requires kIsManagedClass<T> : m_Object(object) {}
    template <typename U>
    Ref(Ref<U> other) requires std::is_convertible_v<U*, T*> : m_Object(other.GetObject())
    {
    }

    static Ref FromObject(System::Object* object)
    {
        Ref ref;
        ref.m_Object = object;
        return ref;
    }

    // Raises NullReferenceException on null.
    T* operator->() const
    {
        if (m_Object == nullptr)
            RaiseNullReferenceException();
        return Get();
    }
    T& operator*() const { return *operator->(); }

    // Null for null.
    T* Get() const
    {
        if constexpr (kIsManagedClass<T>)
            return static_cast<T*>(m_Object);
        else
            return m_Object == nullptr ? nullptr
                                       : static_cast<T*>(InterfaceCastOwnFirst(m_Object, ClassOf<T>()));
    }
    System::Object* GetObject() const { return m_Object; }

    explicit operator bool() const { return m_Object != nullptr; }
    template <typename U>
    bool operator==(Ref<U> other) const
    {
        return m_Object == other.GetObject();
    }
    bool operator==(std::nullptr_t) const { return m_Object == nullptr; }

private:
    System::Object* m_Object;
};

template <typename T>
struct ClassTraits<Ref<T>>
{
    static ClassRecord* Get() { return ClassOf<T>(); }
};

// Null when the object is not an instance of T.
template <typename T, typename U>
Ref<T> As(Ref<U> object)
{
    return IsInstanceOf(object.GetObject(), ClassOf<T>()) ? Ref<T>::FromObject(object.GetObject()) : nullptr;
}
} // namespace brenic
