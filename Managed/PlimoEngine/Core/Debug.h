/*
 * Declares the two contracts of script logging, their default implementations and the static front
 * that scripts call. IScriptLogger extends IScriptLogHandler, so a logger can itself serve as
 * another logger's handler. ScriptLogger holds the filter state, DebugLogHandler holds none, and
 * the calls on Debug share the one logger in its static field.
 */
#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"

#include <cstdint>

// Script logging: Debug hands messages to its logger, the logger filters them by type, and the log
// handler passes them to the engine's log.

namespace PlimoEngine
{
// The order matters: ScriptLogger compares these as numbers, the lower the more severe, and treats
// Exception apart although its number is the highest. The values reach the engine unchanged, so
// they cannot be renumbered on this side alone.
enum LogType : int32_t
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
};

// The output end of logging. LogFormatted receives the format and its arguments unmerged, so each
// implementation does its own formatting.
class IScriptLogHandler
{
    PLIMO_INTERFACE(IScriptLogHandler)
public:
    virtual void LogFormatted(int32_t logType, brenic::Ref<PlimoEngine::Object> context,
                              brenic::Ref<System::String> format,
                              brenic::Ref<brenic::Array<brenic::Ref<System::Object>>> args) = 0;
    virtual void LogException(brenic::Ref<System::Exception> exception,
                              brenic::Ref<PlimoEngine::Object> context) = 0;
};

// Adds logging of plain objects; the message's text form is worked out by the logger, not by the
// caller.
class IScriptLogger : public IScriptLogHandler
{
    PLIMO_INTERFACE(IScriptLogger)
public:
    virtual void Log(int32_t logType, brenic::Ref<System::Object> message) = 0;
    virtual void Log(int32_t logType, brenic::Ref<System::Object> message,
                     brenic::Ref<PlimoEngine::Object> context) = 0;
};

class DebugLogHandler : public System::Object, public IScriptLogHandler
{
    PLIMO_CLASS(DebugLogHandler, System::Object)
public:
    void LogFormatted(int32_t logType, brenic::Ref<PlimoEngine::Object> context,
                      brenic::Ref<System::String> format,
                      brenic::Ref<brenic::Array<brenic::Ref<System::Object>>> args) override;
    void LogException(brenic::Ref<System::Exception> exception,
                      brenic::Ref<PlimoEngine::Object> context) override;

    // The message comes before the object here, while LogFormatted takes the context before the
    // format.
    static void Internal_Log(int32_t level, brenic::Ref<System::String> msg,
                             brenic::Ref<PlimoEngine::Object> obj);
    static void Internal_LogException(brenic::Ref<System::Exception> exception,
                                      brenic::Ref<PlimoEngine::Object> obj);
};

class ScriptLogger : public System::Object, public IScriptLogger
{
    PLIMO_CLASS(ScriptLogger, System::Object)
public:
    void Ctor(brenic::Ref<IScriptLogHandler> logHandler);
    static brenic::Ref<ScriptLogger> New(brenic::Ref<IScriptLogHandler> logHandler);

    brenic::Ref<IScriptLogHandler> get_logHandler() { return handler; }
    // Accepted messages are sent through this handler directly, so it has to be a real one; it is
    // used from the next accepted message on.
    void set_logHandler(brenic::Ref<IScriptLogHandler> value) { handler = value; }
    bool get_logEnabled() { return enabled; }
    void set_logEnabled(bool value) { enabled = value; }
    int32_t get_filterLogType() { return filterLevel; }
    void set_filterLogType(int32_t value) { filterLevel = value; }

    // Disabled passes nothing; exceptions always pass otherwise; a filter of 4 passes only exceptions.
    bool Accepts(int32_t logType);
    void Log(int32_t logType, brenic::Ref<System::Object> message) override;
    void Log(int32_t logType, brenic::Ref<System::Object> message,
             brenic::Ref<PlimoEngine::Object> context) override;
    void LogFormatted(int32_t logType, brenic::Ref<PlimoEngine::Object> context,
                      brenic::Ref<System::String> format,
                      brenic::Ref<brenic::Array<brenic::Ref<System::Object>>> args) override;
    void LogException(brenic::Ref<System::Exception> exception,
                      brenic::Ref<PlimoEngine::Object> context) override;

    brenic::Ref<IScriptLogHandler> handler;
    // Switches off exceptions too, which the filter cannot do.
    bool enabled;
    // The highest LogType number that still passes. A value of 1 lets errors and asserts through
    // and drops warnings and plain logs.
    int32_t filterLevel;

private:
    static brenic::Ref<System::String> MessageText(brenic::Ref<System::Object> message);
};

class Debug : public System::Object
{
    PLIMO_CLASS(Debug, System::Object)
public:
    static void Cctor();

    // Initializes the class before answering, so the default logger is there even when this is the
    // first use of Debug.
    static brenic::Ref<IScriptLogger> get_scriptLogger();
    // Stores another logger: every later message goes to it.
    static void set_scriptLogger(brenic::Ref<IScriptLogger> logger);
    // The message's text form ("Null" for null).
    static void Log(brenic::Ref<System::Object> message);
    static void LogError(brenic::Ref<System::Object> message);
    // The one logging call here that takes a context object; the others pass none.
    static void LogWarning(brenic::Ref<System::Object> message, brenic::Ref<PlimoEngine::Object> context);
    static void LogException(brenic::Ref<System::Exception> exception);

    // Read it through get_scriptLogger, since a direct read does not trigger the initialization
    // that fills it.
    static brenic::Ref<IScriptLogger> s_Logger;
};
} // namespace PlimoEngine
