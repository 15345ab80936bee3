#include "Managed/PlimoEngine/Core/Debug.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/Formatting.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"

using brenic::Ref;
using PlimoEngine::Debug;

void Debug::Log(Ref<System::Object> message)
{
    Ref<System::String> text = message ? brenic::ObjectToString(message) : brenic::Strings::FromUtf8("Null");
    PLIMO_ICALL(
        "PlimoEngine.DebugLogHandler::Internal_Log(PlimoEngine.LogType,System.String,PlimoEngine.Object)",
        void (*)(int32_t, System::String*, System::Object*))
    (kLogTypeLog, text.Get(), nullptr);
}

void Debug::LogException(Ref<System::Exception> exception)
{
    PLIMO_ICALL("PlimoEngine.DebugLogHandler::Internal_LogException(System.Exception,PlimoEngine.Object)",
                void (*)(System::Exception*, System::Object*))
    (exception.Get(), nullptr);
}

PLIMO_DESCRIBE(Debug, kPlimoEngineImage, "PlimoEngine", "Debug")
{
    d.Method("Log", &Debug::Log);
    d.Method("LogException", &Debug::LogException);
}
