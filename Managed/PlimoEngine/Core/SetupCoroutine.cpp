#include "Managed/PlimoEngine/Core/SetupCoroutine.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"

using brenic::Ref;
using PlimoEngine::SetupCoroutine;

void SetupCoroutine::InvokeMoveNext(Ref<System::Collections::IEnumerator> enumerator,
                                    void* returnValueAddress)
{
    if (returnValueAddress == nullptr)
    {
        System::ArgumentException* error = static_cast<System::ArgumentException*>(
            brenic::CreateException(brenic::ClassOf<System::ArgumentException>(),
                                    "The address of the return value must not be zero."));
        error->_paramName = brenic::Strings::FromUtf8("returnValueAddress");
        brenic::Raise(error);
    }
    *static_cast<uint8_t*>(returnValueAddress) = enumerator->MoveNext() ? 1 : 0;
}

Ref<System::Object> SetupCoroutine::InvokeMember(Ref<System::Object> behaviour, Ref<System::String> name,
                                                 Ref<System::Object> variable)
{
    Ref<brenic::Array<Ref<System::Object>>> arguments = nullptr;
    if (variable)
    {
        arguments = brenic::NewArrayOf<Ref<System::Object>>(1);
        arguments->Data()[0] = variable;
    }
    Ref<System::Type> type = brenic::TypeObjectOf(behaviour->GetClass());
    return type->InvokeMember(name, kInvokeMemberFlags, nullptr, behaviour, arguments);
}

PLIMO_DESCRIBE(SetupCoroutine, kPlimoEngineImage, "PlimoEngine", "SetupCoroutine")
{
    d.Method("InvokeMoveNext", &SetupCoroutine::InvokeMoveNext);
    d.Method("InvokeMember", &SetupCoroutine::InvokeMember);
}
