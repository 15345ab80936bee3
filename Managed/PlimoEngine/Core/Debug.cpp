/*
 * Carries a log message from the static Debug calls to the engine's log. Debug initializes its
 * class and fetches the shared logger, ScriptLogger drops the message or passes it to its handler,
 * and DebugLogHandler merges the text and makes the internal call. Exceptions travel as objects on
 * a path of their own, without formatting or the type filter. A logger stored through
 * set_scriptLogger takes the place of this chain and decides for itself what to let through.
 */
#include "Managed/PlimoEngine/Core/Debug.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/Formatting.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"

using brenic::Array;
using brenic::Ref;
using PlimoEngine::Debug;
using PlimoEngine::DebugLogHandler;
using PlimoEngine::IScriptLogger;
using PlimoEngine::IScriptLogHandler;
using PlimoEngine::ScriptLogger;
using System::String;

typedef Array<Ref<System::Object>> Arguments;

Ref<IScriptLogger> Debug::s_Logger;

void DebugLogHandler::LogFormatted(int32_t logType, Ref<PlimoEngine::Object> context, Ref<String> format,
                                   Ref<Arguments> args)
{
    // The engine takes finished text, so the format and its arguments are merged here. A message
    // that ScriptLogger rejects does not get this far and costs no formatting.
    Internal_Log(logType, brenic::FormatComposite(format, args), context);
}

void DebugLogHandler::LogException(Ref<System::Exception> exception, Ref<PlimoEngine::Object> context)
{
    Internal_LogException(exception, context);
}

void DebugLogHandler::Internal_Log(int32_t level, Ref<String> msg, Ref<PlimoEngine::Object> obj)
{
    // The string names the engine function with its parameter types, and the pointer type must
    // agree with it: the log type crosses as int32_t, references as raw pointers.
    PLIMO_ICALL(
        "PlimoEngine.DebugLogHandler::Internal_Log(PlimoEngine.LogType,System.String,PlimoEngine.Object)",
        void (*)(int32_t, String*, System::Object*))
    (level, msg.Get(), obj.Get());
}

void DebugLogHandler::Internal_LogException(Ref<System::Exception> exception, Ref<PlimoEngine::Object> obj)
{
    PLIMO_ICALL("PlimoEngine.DebugLogHandler::Internal_LogException(System.Exception,PlimoEngine.Object)",
                void (*)(System::Exception*, System::Object*))
    (exception.Get(), obj.Get());
}

// A new logger lets every log type through: the filter starts at 3, the highest ordinary type, and
// exceptions pass it regardless.
void ScriptLogger::Ctor(Ref<IScriptLogHandler> logHandler)
{
    handler = logHandler;
    enabled = true;
    filterLevel = kLogTypeLog;
}

Ref<ScriptLogger> ScriptLogger::New(Ref<IScriptLogHandler> logHandler)
{
    Ref<ScriptLogger> logger =
        Ref<ScriptLogger>::FromObject(brenic::NewObject(brenic::ClassOf<ScriptLogger>()));
    // Ctor must run before the logger is handed out, since accepted messages are sent through the
    // handler it stores.
    logger->Ctor(logHandler);
    return logger;
}

bool ScriptLogger::Accepts(int32_t logType)
{
    if (!enabled)
        return false;
    // Settled before the comparison below, which would reject an exception (4) under any filter
    // from 0 to 3.
    if (logType == kLogTypeException)
        return true;
    // Without this case a filter of 4 would admit everything, because 0 to 3 are all below it.
    if (filterLevel == kLogTypeException)
        return false;
    // Lower numbers are more severe. With a filter of 2, errors (0), asserts (1) and warnings (2)
    // pass, and plain logs (3) do not.
    return logType <= filterLevel;
}

Ref<String> ScriptLogger::MessageText(Ref<System::Object> message)
{
    return message ? brenic::ObjectToString(message) : brenic::Strings::FromUtf8("Null");
}

void ScriptLogger::Log(int32_t logType, Ref<System::Object> message)
{
    // Joins the overload with a context, so that the filter is applied in one place.
    Log(logType, message, nullptr);
}

void ScriptLogger::Log(int32_t logType, Ref<System::Object> message, Ref<PlimoEngine::Object> context)
{
    // The filter comes before MessageText, so the text form of a rejected message is not computed.
    if (!Accepts(logType))
        return;
    Ref<Arguments> args = brenic::NewArrayOf<Ref<System::Object>>(1);
    (*args)[0] = MessageText(message);
    // The text goes in as an argument and not as the format, so braces in it are kept as they are:
    // a message "slot {1}" is printed literally instead of asking for a second argument.
    handler->LogFormatted(logType, context, brenic::Strings::FromUtf8("{0}"), args);
}

void ScriptLogger::LogFormatted(int32_t logType, Ref<PlimoEngine::Object> context, Ref<String> format,
                                Ref<Arguments> args)
{
    if (Accepts(logType))
        handler->LogFormatted(logType, context, format, args);
}

void ScriptLogger::LogException(Ref<System::Exception> exception, Ref<PlimoEngine::Object> context)
{
    // For exceptions only the enabled flag counts; Accepts would give the same answer for type 4.
    if (enabled)
        handler->LogException(exception, context);
}

void Debug::Cctor()
{
    // DebugLogHandler has no fields to set, so the object is used straight after allocation, with
    // no constructor call.
    Ref<DebugLogHandler> handler =
        Ref<DebugLogHandler>::FromObject(brenic::NewObject(brenic::ClassOf<DebugLogHandler>()));
    s_Logger = ScriptLogger::New(handler);
}

namespace
{
// The logging calls and the getter read s_Logger through here. Initialization has to come first,
// because Cctor is what puts the default logger into the field.
Ref<IScriptLogger> Logger()
{
    brenic::EnsureClassInitialized(brenic::ClassOf<Debug>());
    return Debug::s_Logger;
}
} // namespace

Ref<IScriptLogger> Debug::get_scriptLogger()
{
    return Logger();
}

void Debug::set_scriptLogger(Ref<IScriptLogger> logger)
{
    // Initialization comes before the store. If it ran afterwards, Cctor would replace the given
    // logger with the default one.
    brenic::EnsureClassInitialized(brenic::ClassOf<Debug>());
    s_Logger = logger;
}

void Debug::Log(Ref<System::Object> message)
{
    Logger()->Log(kLogTypeLog, message);
}

void Debug::LogError(Ref<System::Object> message)
{
    Logger()->Log(kLogTypeError, message);
}

void Debug::LogWarning(Ref<System::Object> message, Ref<PlimoEngine::Object> context)
{
    Logger()->Log(kLogTypeWarning, message, context);
}

void Debug::LogException(Ref<System::Exception> exception)
{
    Logger()->LogException(exception, nullptr);
}

PLIMO_DESCRIBE_INTERFACE(IScriptLogHandler, kPlimoEngineImage, "PlimoEngine", "IScriptLogHandler")
{
    d.Method("LogFormatted", &IScriptLogHandler::LogFormatted);
    d.Method("LogException", &IScriptLogHandler::LogException);
}

PLIMO_DESCRIBE_INTERFACE(IScriptLogger, kPlimoEngineImage, "PlimoEngine", "IScriptLogger")
{
    d.Implements<IScriptLogHandler>();
    // Log is overloaded, so the cast chooses which member's address is taken; the bare name would
    // be ambiguous.
    d.Method("Log", static_cast<void (IScriptLogger::*)(int32_t, Ref<System::Object>)>(&IScriptLogger::Log));
    d.Method("Log",
             static_cast<void (IScriptLogger::*)(int32_t, Ref<System::Object>, Ref<PlimoEngine::Object>)>(
                 &IScriptLogger::Log));
}

PLIMO_DESCRIBE(DebugLogHandler, kPlimoEngineImage, "PlimoEngine", "DebugLogHandler")
{
    d.Implements<IScriptLogHandler>();
    d.Method("LogFormatted", &DebugLogHandler::LogFormatted);
    d.Method("LogException", &DebugLogHandler::LogException);
    d.Method("Internal_Log", &DebugLogHandler::Internal_Log);
    d.Method("Internal_LogException", &DebugLogHandler::Internal_LogException);
}

PLIMO_DESCRIBE(ScriptLogger, kPlimoEngineImage, "PlimoEngine", "ScriptLogger")
{
    d.Implements<IScriptLogger>();
    d.Field("handler", &ScriptLogger::handler);
    d.Field("enabled", &ScriptLogger::enabled);
    d.Field("filterLevel", &ScriptLogger::filterLevel);
    d.Method(".ctor", &ScriptLogger::Ctor);
    d.Method("Accepts", &ScriptLogger::Accepts);
    d.Method("get_logHandler", &ScriptLogger::get_logHandler);
    d.Method("set_logHandler", &ScriptLogger::set_logHandler);
    d.Method("get_logEnabled", &ScriptLogger::get_logEnabled);
    d.Method("set_logEnabled", &ScriptLogger::set_logEnabled);
    d.Method("get_filterLogType", &ScriptLogger::get_filterLogType);
    d.Method("set_filterLogType", &ScriptLogger::set_filterLogType);
}

PLIMO_DESCRIBE(Debug, kPlimoEngineImage, "PlimoEngine", "Debug")
{
    d.StaticField("s_Logger", &Debug::s_Logger);
    d.Method("get_scriptLogger", &Debug::get_scriptLogger);
    d.Method("Log", &Debug::Log);
    d.Method("LogError", &Debug::LogError);
    d.Method("LogWarning", &Debug::LogWarning);
    d.Method("LogException", &Debug::LogException);
}
