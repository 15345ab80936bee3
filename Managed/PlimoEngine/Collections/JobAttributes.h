/*
 * Declares an allocator enum and a set of marker attributes that carry no data, so that the
 * presence of an attribute is all it can tell.
 */
#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/Describe.h" // PLIMO_DECLARE_ENUM

#include <cstdint>

// Native containers' allocator kinds, safety handles and attributes.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine::Collections
{
// No values are named yet, but the fixed int32_t base lets it hold any 32-bit number, so values
// coming from the engine survive a cast unchanged.
enum class Allocator : int32_t
{
};

class NativeContainerAttribute : public System::Attribute
{
    PLIMO_CLASS(NativeContainerAttribute, System::Attribute)
};

class NativeContainerSupportsAtomicWriteAttribute : public System::Attribute
{
    PLIMO_CLASS(NativeContainerSupportsAtomicWriteAttribute, System::Attribute)
};

class NativeContainerSupportsMinMaxWriteRestrictionAttribute : public System::Attribute
{
    PLIMO_CLASS(NativeContainerSupportsMinMaxWriteRestrictionAttribute, System::Attribute)
};

class ReadOnlyAttribute : public System::Attribute
{
    PLIMO_CLASS(ReadOnlyAttribute, System::Attribute)
};

class ReadWriteAttribute : public System::Attribute
{
    PLIMO_CLASS(ReadWriteAttribute, System::Attribute)
};

class WriteOnlyAttribute : public System::Attribute
{
    PLIMO_CLASS(WriteOnlyAttribute, System::Attribute)
};

class DeallocateOnJobCompletionAttribute : public System::Attribute
{
    PLIMO_CLASS(DeallocateOnJobCompletionAttribute, System::Attribute)
};
} // namespace PlimoEngine::Collections
// Stands outside the namespace, hence the full name, and after the enum, which has to be declared
// first.
PLIMO_DECLARE_ENUM(PlimoEngine::Collections::Allocator)
