#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"

#include <cstdint>

// Copying managed values to native memory by their layout. Only blittable layouts are copied: a class
// with a field of a reference type other than string cannot be, and says so with the marshal-directive
// error naming the first such field (an array field with the shorter text); strings would need
// converting, which nothing here does.

namespace System::Runtime::InteropServices
{
class MarshalDirectiveException : public SystemException
{
    PLIMO_CLASS(MarshalDirectiveException, SystemException)
};

class Marshal : public Object
{
    PLIMO_CLASS(Marshal, Object)
public:
    // The native size of the type's instance fields; MarshalDirectiveException for a layout that holds
    // references, ArgumentNullException for null.
    static int32_t SizeOf(brenic::Ref<Type> type);
    // Copies the object's fields to ptr; besides SizeOf's errors, NotSupportedException for string fields.
    static void StructureToPtr(brenic::Ref<Object> structure, void* ptr, bool fDeleteOld);
};
} // namespace System::Runtime::InteropServices
