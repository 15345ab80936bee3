#pragma once

#include "Platform/Brenic/ClassLibrary/Exceptions.h"

#include <cstdint>

// The engine's own exception, raised by native code for engine errors.

namespace PlimoEngine
{
class PlimoException : public System::Exception
{
    PLIMO_CLASS(PlimoException, System::Exception)
public:
    static constexpr int32_t kResult = static_cast<int32_t>(0x80004003u);

    void Ctor();
    void CtorMessage(brenic::Ref<System::String> message);
    void CtorMessageInner(brenic::Ref<System::String> message, brenic::Ref<System::Exception> innerException);
};
} // namespace PlimoEngine
