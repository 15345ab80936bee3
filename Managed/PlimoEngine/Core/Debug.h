#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"

#include <cstdint>

// PlimoEngine.Debug, as far as the log writer, the exception handler and behaviours use it: a message
// or an exception handed to the engine's log.

namespace PlimoEngine
{
enum LogType : int32_t
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
};

class Debug : public System::Object
{
    PLIMO_CLASS(Debug, System::Object)
public:
    // The message's text form ("Null" for null) with type log.
    static void Log(brenic::Ref<System::Object> message);
    static void LogException(brenic::Ref<System::Exception> exception);
};
} // namespace PlimoEngine
