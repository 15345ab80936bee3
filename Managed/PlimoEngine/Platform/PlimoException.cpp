/*
 * Builds the engine's exception in three ways, each of which ends with kResult as the result code;
 * the form without arguments supplies a fixed message and goes through CtorMessage.
 */
#include "Managed/PlimoEngine/Platform/PlimoException.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
using PlimoEngine::PlimoException;

void PlimoException::Ctor()
{
    CtorMessage(brenic::Strings::FromUtf8("The engine reported an error."));
}

void PlimoException::CtorMessage(Ref<System::String> message)
{
    System::Exception::CtorMessage(message);
    // Set after the base constructor, so a code stored there cannot replace it. As a signed value
    // it is -2147467261.
    _HResult = kResult;
}

void PlimoException::CtorMessageInner(Ref<System::String> message, Ref<System::Exception> innerException)
{
    System::Exception::CtorMessageInner(message, innerException);
    _HResult = kResult;
}

PLIMO_DESCRIBE(PlimoException, kPlimoEngineImage, "PlimoEngine", "PlimoException")
{
    d.Method(".ctor", &PlimoException::CtorMessage);
    d.Method(".ctor", &PlimoException::CtorMessageInner);
}
