/*
 * Converts text between C++ and managed strings, and runs a call to hand back the managed
 * exception it raised, or null when there was none.
 */
#pragma once

#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Runtime.h"

#include <string>

// Helpers of the interface's cases: strings both ways and the exception a call raises.
namespace PlimoEngineTesting
{
inline brenic::Ref<System::String> Text(const char* text)
{
    return brenic::Strings::FromUtf8(text);
}

inline std::string Utf8(brenic::Ref<System::String> text)
{
    // Null becomes the text "<null>", which keeps it apart from an empty string.
    return text ? brenic::Strings::ToUtf8(text).c_str() : "<null>";
}

template <typename F>
System::Object* RaisedBy(F call)
{
    try
    {
        call();
    }
    catch (const brenic::ManagedException& raised)
    {
        // Other C++ exceptions are not caught and pass on to the caller.
        return raised.exception;
    }
    return nullptr;
}

template <typename F>
brenic::ClassRecord* RaisedClass(F call)
{
    System::Object* raised = RaisedBy(call);
    return raised != nullptr ? raised->GetClass() : nullptr;
}

std::string MessageOf(System::Object* exception);
} // namespace PlimoEngineTesting
