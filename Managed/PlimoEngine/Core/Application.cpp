/*
 * Links managed code with the engine's application, time, screen and cursor services in both
 * directions. Outgoing calls are thin wrappers that find an engine function by its signature text.
 * Incoming ones arrive at CallLowMemory, CallLogCallback and InvokeOnBeforeRender, which run the
 * listeners held in static delegate fields. The add and remove methods change those fields, and
 * the descriptions at the end publish the methods and fields by name.
 */
#include "Managed/PlimoEngine/Core/Application.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Metadata.h"

using brenic::Ref;
using PlimoEngine::Application;
using PlimoEngine::Cursor;
using PlimoEngine::LogMessageHandler;
using PlimoEngine::LowMemoryHandler;
using PlimoEngine::Screen;
using PlimoEngine::Time;
using PlimoEngine::Events::PlimoListener;

// Each field holds all listeners of one event as a single combined delegate and is null while
// there are none, so it is tested before every call.
Ref<LowMemoryHandler> Application::s_LowMemory;
Ref<LogMessageHandler> Application::s_LogHandler;
Ref<LogMessageHandler> Application::s_ThreadedLogHandler;
Ref<PlimoListener<>> Application::s_BeforeRender;

void LowMemoryHandler::Invoke()
{
    brenic::InvokeDelegate(this);
}

// The message type is handed to the listeners as a plain integer, just as it came in.
void LogMessageHandler::Invoke(Ref<System::String> condition, Ref<System::String> stackTrace, int32_t type)
{
    brenic::InvokeDelegate(this, condition, stackTrace, type);
}

void Application::Quit()
{
    PLIMO_ICALL("PlimoEngine.Application::Quit()", void (*)())();
}

int32_t Application::get_platform()
{
    return PLIMO_ICALL("PlimoEngine.Application::get_platform()", int32_t(*)())();
}

void Application::OpenURL(Ref<System::String> url)
{
    PLIMO_ICALL("PlimoEngine.Application::OpenURL(System.String)", void (*)(System::String*))(url.Get());
}

namespace
{
// Shared by the four add methods. Combine yields a delegate that runs the existing listeners first
// and then the new one; with an empty field the result is just the new one. Adding the same
// listener twice makes it run twice.
template <typename D>
void Add(Ref<D>& field, Ref<D> value)
{
    // Touching a static field from C++ does not run the managed class initializer, so it is run
    // explicitly before the field is read or replaced.
    brenic::EnsureClassInitialized(brenic::ClassOf<Application>());
    field = Ref<D>::FromObject(System::Delegate::Combine(field, value).GetObject());
}

// Takes out the last matching entry: removing A from A, B, A leaves A, B. Removing the sole
// listener leaves null, and removing one that was never added changes nothing.
template <typename D>
void Remove(Ref<D>& field, Ref<D> value)
{
    brenic::EnsureClassInitialized(brenic::ClassOf<Application>());
    field = Ref<D>::FromObject(System::Delegate::Remove(field, value).GetObject());
}
} // namespace

void Application::add_lowMemory(Ref<LowMemoryHandler> value)
{
    Add(s_LowMemory, value);
}
void Application::remove_lowMemory(Ref<LowMemoryHandler> value)
{
    Remove(s_LowMemory, value);
}
void Application::add_logMessageReceived(Ref<LogMessageHandler> value)
{
    Add(s_LogHandler, value);
}
void Application::remove_logMessageReceived(Ref<LogMessageHandler> value)
{
    Remove(s_LogHandler, value);
}
void Application::add_logMessageReceivedThreaded(Ref<LogMessageHandler> value)
{
    Add(s_ThreadedLogHandler, value);
}
void Application::remove_logMessageReceivedThreaded(Ref<LogMessageHandler> value)
{
    Remove(s_ThreadedLogHandler, value);
}
void Application::add_onBeforeRender(Ref<PlimoListener<>> value)
{
    Add(s_BeforeRender, value);
}
void Application::remove_onBeforeRender(Ref<PlimoListener<>> value)
{
    Remove(s_BeforeRender, value);
}

void Application::CallLowMemory()
{
    // The local copy keeps the test and the call on the same delegate. A listener that removes
    // itself while running replaces the field, not the list now being run.
    Ref<LowMemoryHandler> handler = s_LowMemory;
    if (handler)
        handler->Invoke();
}

// A main-thread message reaches the ordinary listeners first and the threaded ones second; a
// message from another thread skips the first group. Threaded listeners must therefore cope with
// being called on any thread.
void Application::CallLogCallback(Ref<System::String> logString, Ref<System::String> stackTrace, int32_t type,
                                  bool invokedOnMainThread)
{
    if (invokedOnMainThread)
    {
        Ref<LogMessageHandler> handler = s_LogHandler;
        if (handler)
            handler->Invoke(logString, stackTrace, type);
    }
    // Read after the ordinary listeners have run, so a threaded listener that one of them adds
    // already receives this message.
    Ref<LogMessageHandler> threaded = s_ThreadedLogHandler;
    if (threaded)
        threaded->Invoke(logString, stackTrace, type);
}

void Application::InvokeOnBeforeRender()
{
    // Copied for the same reason as in CallLowMemory.
    Ref<PlimoListener<>> listener = s_BeforeRender;
    if (listener)
        listener->Invoke();
}

float Time::get_deltaTime()
{
    return PLIMO_ICALL("PlimoEngine.Time::get_deltaTime()", float (*)())();
}

float Time::get_time()
{
    return PLIMO_ICALL("PlimoEngine.Time::get_time()", float (*)())();
}

int32_t Time::get_frameCount()
{
    return PLIMO_ICALL("PlimoEngine.Time::get_frameCount()", int32_t (*)())();
}

float Time::get_maximumDeltaTime()
{
    return PLIMO_ICALL("PlimoEngine.Time::get_maximumDeltaTime()", float (*)())();
}

// System.Single is the managed name of float; the signature text must use managed names, or the
// lookup will not match.
void Time::set_timeScale(float value)
{
    PLIMO_ICALL("PlimoEngine.Time::set_timeScale(System.Single)", void (*)(float))(value);
}

float Time::get_realtimeSinceStartup()
{
    return PLIMO_ICALL("PlimoEngine.Time::get_realtimeSinceStartup()", float (*)())();
}

int32_t Screen::get_width()
{
    return PLIMO_ICALL("PlimoEngine.Screen::get_width()", int32_t(*)())();
}

int32_t Screen::get_height()
{
    return PLIMO_ICALL("PlimoEngine.Screen::get_height()", int32_t(*)())();
}

void Cursor::set_visible(bool value)
{
    PLIMO_ICALL("PlimoEngine.Cursor::set_visible(System.Boolean)", void (*)(bool))(value);
}

PLIMO_DESCRIBE(LowMemoryHandler, kPlimoEngineImage, "PlimoEngine", "LowMemoryHandler")
{
    // The string is the name the runtime knows, so renaming the C++ method must leave it as it is.
    d.Method("Invoke", &LowMemoryHandler::Invoke);
}

PLIMO_DESCRIBE(LogMessageHandler, kPlimoEngineImage, "PlimoEngine", "LogMessageHandler")
{
    d.Method("Invoke", &LogMessageHandler::Invoke);
}

PLIMO_DESCRIBE(Application, kPlimoEngineImage, "PlimoEngine", "Application")
{
    // The descriptions take the addresses of the fields themselves, so the runtime sees each
    // replacement made by Add and Remove.
    d.StaticField("s_LowMemory", &Application::s_LowMemory);
    d.StaticField("s_LogHandler", &Application::s_LogHandler);
    d.StaticField("s_ThreadedLogHandler", &Application::s_ThreadedLogHandler);
    d.StaticField("s_BeforeRender", &Application::s_BeforeRender);
    d.Method("Quit", &Application::Quit);
    d.Method("get_platform", &Application::get_platform);
    d.Method("OpenURL", &Application::OpenURL);
    d.Method("add_lowMemory", &Application::add_lowMemory);
    d.Method("remove_lowMemory", &Application::remove_lowMemory);
    d.Method("add_logMessageReceived", &Application::add_logMessageReceived);
    d.Method("remove_logMessageReceived", &Application::remove_logMessageReceived);
    d.Method("add_logMessageReceivedThreaded", &Application::add_logMessageReceivedThreaded);
    d.Method("remove_logMessageReceivedThreaded", &Application::remove_logMessageReceivedThreaded);
    d.Method("add_onBeforeRender", &Application::add_onBeforeRender);
    d.Method("remove_onBeforeRender", &Application::remove_onBeforeRender);
    // This method and the two after it are entry points for the engine, which is why they are
    // published although no C++ code here calls them.
    d.Method("CallLogCallback", &Application::CallLogCallback);
    d.Method("CallLowMemory", &Application::CallLowMemory);
    d.Method("InvokeOnBeforeRender", &Application::InvokeOnBeforeRender);
}

PLIMO_DESCRIBE(Time, kPlimoEngineImage, "PlimoEngine", "Time")
{
    d.Method("get_deltaTime", &Time::get_deltaTime);
    d.Method("get_time", &Time::get_time);
    d.Method("get_frameCount", &Time::get_frameCount);
    d.Method("get_maximumDeltaTime", &Time::get_maximumDeltaTime);
    d.Method("set_timeScale", &Time::set_timeScale);
    d.Method("get_realtimeSinceStartup", &Time::get_realtimeSinceStartup);
}

PLIMO_DESCRIBE(Screen, kPlimoEngineImage, "PlimoEngine", "Screen")
{
    d.Method("get_width", &Screen::get_width);
    d.Method("get_height", &Screen::get_height);
}

PLIMO_DESCRIBE(Cursor, kPlimoEngineImage, "PlimoEngine", "Cursor")
{
    d.Method("set_visible", &Cursor::set_visible);
}
