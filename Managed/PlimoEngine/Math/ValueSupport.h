#pragma once

#include "Managed/PlimoEngine/Platform/PlimoString.h"
#include "Platform/Brenic/ClassRecord.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/ObjectModel.h"

#include <cstdint>
#include <cstring>

// What the math value types share: float equality and hashing as the class library defines them, the
// exact-type test of Equals, the run-once class initialisation on hot paths, and text forms.

namespace PlimoEngine::MathSupport
{
// Degrees and radians, as floats.
inline constexpr float kDegreesPerRadian = 57.29578f;
inline constexpr float kRadiansPerDegree = 0.0174532924f;

// The class library's single-precision equality: NaN equals NaN, otherwise ==.
inline bool FloatEquals(float a, float b)
{
    return a == b || (a != a && b != b);
}

// A float's hash: its bit pattern read as a signed integer.
inline int32_t FloatHash(float value)
{
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline int32_t ShiftLeft(int32_t value, int bits)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) << bits);
}

// h0 ^ (h1 << 2) ^ (h2 >> 2) ^ (h3 >> 1), right shifts arithmetic: the four-part combination.
inline int32_t CombineHashes(int32_t h0, int32_t h1, int32_t h2, int32_t h3)
{
    return h0 ^ ShiftLeft(h1, 2) ^ (h2 >> 2) ^ (h3 >> 1);
}

// The payload of a box holding exactly a T; null for null and for any other class.
template <typename T>
const T* UnboxExact(brenic::Ref<System::Object> value)
{
    System::Object* object = value.GetObject();
    if (object == nullptr || object->GetClass() != brenic::ClassOf<T>())
        return nullptr;
    return reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(object) +
                                      brenic::kBoxPayloadOffset);
}

// The class's run-once initialisation, with the finished case inline.
template <typename T>
inline void EnsureInitialized()
{
    brenic::ClassRecord* klass = brenic::ClassOf<T>();
    if (klass->initState.load(std::memory_order_acquire) != brenic::kClassInitDone)
        brenic::EnsureClassInitialized(klass);
}

// PlimoString.Format of the literal with the count values (each stride bytes apart) boxed in order as
// the class's values.
brenic::Ref<System::String> FormatBoxed(const char* format, brenic::ClassRecord* klass, const void* values,
                                        size_t stride, int32_t count);
template <typename T>
brenic::Ref<System::String> FormatValues(const char* format, const T* values, int32_t count)
{
    return FormatBoxed(format, brenic::ClassOf<T>(), values, sizeof(T), count);
}
inline brenic::Ref<System::String> FormatFloats(const char* format, const float* values, int32_t count)
{
    return FormatValues(format, values, count);
}

// Raises IndexOutOfRangeException with the message.
[[noreturn]] void RaiseIndexOutOfRange(const char* message);
} // namespace PlimoEngine::MathSupport
