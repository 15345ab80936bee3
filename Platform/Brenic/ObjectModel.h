#pragma once

#include "Platform/Brenic/ManagedClass.h"

#include <cstdint>
#include <new>

// The managed object layout. Every object starts with a 16-byte header: the C++ dispatch pointer,
// then the class record. The one difference from the usual managed header (class, then monitor) is
// that the class is the second word: monitors live in a side table keyed by the object.

namespace System
{
class Object
{
    PLIMO_CLASS(Object, void)
public:
    brenic::ClassRecord* GetClass() const { return m_Class; }
    // Classes that declare their own are finalised at the runtime's finaliser drain, never inside
    // the collector.
    virtual void Finalize() {}

    brenic::ClassRecord* m_Class;
};

// Strings: 32-bit length in UTF-16 code units at 16, the code units from 20, NUL-terminated.
class String : public Object
{
    PLIMO_CLASS(String, Object)
public:
    int32_t GetLength() const { return m_StringLength; }
    uint16_t* GetChars() { return &m_FirstChar; }
    const uint16_t* GetChars() const { return &m_FirstChar; }

    int32_t m_StringLength;
    uint16_t m_FirstChar;
};

// One-dimensional arrays: bounds pointer at 16 (null), element count at 24, elements from 32.
class Array : public Object
{
    PLIMO_CLASS(Array, Object)
public:
    int32_t GetLength() const { return static_cast<int32_t>(m_MaxLength); }
    void* GetElements() { return this + 1; }
    const void* GetElements() const { return this + 1; }

    void* m_Bounds;
    uintptr_t m_MaxLength;
};
} // namespace System

namespace brenic
{
inline constexpr int kObjectHeaderSize = 16;
inline constexpr int kBoxPayloadOffset = 16;
inline constexpr int kArrayBoundsOffset = 16;
inline constexpr int kArrayLengthOffset = 24;
inline constexpr int kArrayElementsOffset = 32;
inline constexpr int kStringLengthOffset = 16;
inline constexpr int kStringCharsOffset = 20;
static_assert(sizeof(System::Object) == kObjectHeaderSize);
static_assert(sizeof(System::Array) == kArrayElementsOffset);
// The length fills 16..20 and the code units start at the next 2-byte boundary.
static_assert(sizeof(System::String) == 24 && alignof(System::String) == 8);

[[noreturn]] void RaiseIndexOutOfRangeException();

ClassRecord* GetArrayClass(ClassRecord* elementClass, int rank);
// The same, for a typed view: arrays of the class are then made as that C++ type, so that they are what
// the view's users take them for.
ClassRecord* GetArrayClass(ClassRecord* elementClass, void (*typedConstruct)(void*));

template <typename T>
void ConstructArrayView(void* memory)
{
    ::new (memory) T;
}

// A typed view of a one-dimensional array of E (a value type, or Ref<T> for references).
template <typename E>
class Array : public System::Array
{
public:
    E* Data() { return static_cast<E*>(GetElements()); }
    const E* Data() const { return static_cast<const E*>(GetElements()); }
    // Raises IndexOutOfRangeException outside 0..length-1.
    E& operator[](int32_t index)
    {
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(GetLength()))
            RaiseIndexOutOfRangeException();
        return Data()[index];
    }
};

template <typename E>
struct ClassTraits<Array<E>>
{
    static ClassRecord* Get() { return GetArrayClass(ClassOf<E>(), &ConstructArrayView<Array<E>>); }
};

// Primitive types map to the class library's value classes.
#define PLIMO_PRIMITIVE_CLASS(Type)                                                                        \
    template <>                                                                                            \
    struct ClassTraits<Type>                                                                               \
    {                                                                                                      \
        static ClassRecord* Get();                                                                         \
    };
PLIMO_PRIMITIVE_CLASS(bool)
PLIMO_PRIMITIVE_CLASS(int8_t)
PLIMO_PRIMITIVE_CLASS(uint8_t)
PLIMO_PRIMITIVE_CLASS(int16_t)
PLIMO_PRIMITIVE_CLASS(uint16_t)
PLIMO_PRIMITIVE_CLASS(char16_t)
PLIMO_PRIMITIVE_CLASS(int32_t)
PLIMO_PRIMITIVE_CLASS(uint32_t)
PLIMO_PRIMITIVE_CLASS(int64_t)
PLIMO_PRIMITIVE_CLASS(uint64_t)
PLIMO_PRIMITIVE_CLASS(float)
PLIMO_PRIMITIVE_CLASS(double)
PLIMO_PRIMITIVE_CLASS(void*)
PLIMO_PRIMITIVE_CLASS(void)
#undef PLIMO_PRIMITIVE_CLASS
} // namespace brenic
