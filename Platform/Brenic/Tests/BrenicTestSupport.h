#pragma once

#include "Platform/Brenic/ClassRecord.h"
#include "Platform/Brenic/Exceptions.h"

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
} // namespace BrenicTesting
