#pragma once

#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/ClassRecord.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Runtime.h"

#include <initializer_list>
#include <string>

// The image of the runtime's test classes (the runtime starts once for the test program), and helpers
// for the managed exceptions the cases expect.
extern const brenic::ImageRecord kBrenicTestImage;

namespace BrenicTesting
{
// The class of the managed exception a call raises, or null when it returns.
template <typename F>
brenic::ClassRecord* RaisedClass(F call)
{
    try
    {
        call();
    }
    catch (const brenic::ManagedException& raised)
    {
        return raised.exception->GetClass();
    }
    return nullptr;
}

template <typename F>
System::Object* RaisedException(F call)
{
    try
    {
        call();
    }
    catch (const brenic::ManagedException& raised)
    {
        return raised.exception;
    }
    return nullptr;
}

std::string MessageOf(System::Object* exception);

inline brenic::Ref<System::String> Text(const char* text)
{
    return brenic::Strings::FromUtf8(text);
}

inline std::string Utf8(brenic::Ref<System::String> text)
{
    return brenic::Strings::ToUtf8(text).c_str();
}

template <typename T>
brenic::Ref<System::Object> Box(T value)
{
    return brenic::Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<T>(), &value));
}

template <typename T>
T Unbox(brenic::Ref<System::Object> box)
{
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(box.GetObject()) + brenic::kBoxPayloadOffset);
}

// An object array of the values, as reflection and formatting take their arguments.
inline brenic::Ref<brenic::Array<brenic::Ref<System::Object>>>
Args(std::initializer_list<brenic::Ref<System::Object>> values)
{
    auto array = brenic::NewArrayOf<brenic::Ref<System::Object>>(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (brenic::Ref<System::Object> value : values)
        array->Data()[i++] = value;
    return array;
}
} // namespace BrenicTesting
