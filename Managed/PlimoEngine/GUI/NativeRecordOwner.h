#pragma once

#include "Platform/Brenic/ObjectModel.h"
#include "Platform/Brenic/Runtime.h"

// What the managed owners of native records share: making them without running the default
// constructor, and their finaliser.

namespace PlimoEngine
{
// An object whose default constructor has not run: the factories that give it a record (or a view) of
// their own construct it themselves, so that no record is made only to be overwritten.
template <typename T>
brenic::Ref<T> NewUnconstructed()
{
    return brenic::Ref<T>::FromObject(brenic::NewObject(brenic::ClassOf<T>()));
}

// The clean-up, then the base finaliser, which runs even when the clean-up raises; the exception then
// goes on.
template <typename Cleanup>
void FinalizeOwner(System::Object* self, Cleanup cleanup)
{
    try
    {
        cleanup();
    }
    catch (...)
    {
        self->System::Object::Finalize();
        throw;
    }
    self->System::Object::Finalize();
}
} // namespace PlimoEngine
