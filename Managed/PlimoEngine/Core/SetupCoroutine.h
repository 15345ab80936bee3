#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

// The two entry points through which the engine steps a coroutine and calls a method by name.

namespace PlimoEngine
{
class SetupCoroutine : public System::Object
{
    PLIMO_CLASS(SetupCoroutine, System::Object)
public:
    // Steps the enumerator and stores the answer as one byte (1 or 0) at the address; a zero address
    // raises ArgumentException before any step.
    static void InvokeMoveNext(brenic::Ref<System::Collections::IEnumerator> enumerator,
                               void* returnValueAddress);
    // The named instance method of the behaviour's class chain (public or not) with the argument, or
    // none when it is null; MissingMethodException for any other name.
    static brenic::Ref<System::Object> InvokeMember(brenic::Ref<System::Object> behaviour,
                                                    brenic::Ref<System::String> name,
                                                    brenic::Ref<System::Object> variable);

    static constexpr int32_t kInvokeMemberFlags = 308; // invoke a method; instance, public and not
};
} // namespace PlimoEngine
