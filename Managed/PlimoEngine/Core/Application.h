#pragma once

#include "Managed/PlimoEngine/Events/PlimoListener.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// The application: platform, quitting and URLs, and the three hooks through which the engine tells
// managed code of low memory, of every log message and of the moment before rendering.

namespace PlimoEngine
{
class LowMemoryHandler : public System::MulticastDelegate
{
    PLIMO_CLASS(LowMemoryHandler, System::MulticastDelegate)
public:
    void Invoke();
};

class LogMessageHandler : public System::MulticastDelegate
{
    PLIMO_CLASS(LogMessageHandler, System::MulticastDelegate)
public:
    void Invoke(brenic::Ref<System::String> condition, brenic::Ref<System::String> stackTrace, int32_t type);
};

class Application : public System::Object
{
    PLIMO_CLASS(Application, System::Object)
public:
    static void Quit();
    static int32_t get_platform();
    static void OpenURL(brenic::Ref<System::String> url);

    // Adding and removing listeners: combined with the delegates already there.
    static void add_lowMemory(brenic::Ref<LowMemoryHandler> value);
    static void remove_lowMemory(brenic::Ref<LowMemoryHandler> value);
    static void add_logMessageReceived(brenic::Ref<LogMessageHandler> value);
    static void remove_logMessageReceived(brenic::Ref<LogMessageHandler> value);
    static void add_logMessageReceivedThreaded(brenic::Ref<LogMessageHandler> value);
    static void remove_logMessageReceivedThreaded(brenic::Ref<LogMessageHandler> value);
    static void add_onBeforeRender(brenic::Ref<Events::PlimoListener<>> value);
    static void remove_onBeforeRender(brenic::Ref<Events::PlimoListener<>> value);

    // Called by the engine.
    static void CallLowMemory();
    // The main-thread handler only for messages of the main thread; the threaded one for every message.
    static void CallLogCallback(brenic::Ref<System::String> logString, brenic::Ref<System::String> stackTrace,
                                int32_t type, bool invokedOnMainThread);
    static void InvokeOnBeforeRender();

    static brenic::Ref<LowMemoryHandler> s_LowMemory;
    static brenic::Ref<LogMessageHandler> s_LogHandler;
    static brenic::Ref<LogMessageHandler> s_ThreadedLogHandler;
    static brenic::Ref<Events::PlimoListener<>> s_BeforeRender;
};

// Frame time and time scale, from the engine's time manager.
class Time : public System::Object
{
    PLIMO_CLASS(Time, System::Object)
public:
    static float get_deltaTime();
    static float get_time();
    static int32_t get_frameCount();
    static float get_maximumDeltaTime();
    // Values outside 0..100 (and NaN) are refused by the engine with a logged error.
    static void set_timeScale(float value);
    static float get_realtimeSinceStartup();
};

class Screen : public System::Object
{
    PLIMO_CLASS(Screen, System::Object)
public:
    static int32_t get_width();
    static int32_t get_height();
};

class Cursor : public System::Object
{
    PLIMO_CLASS(Cursor, System::Object)
public:
    static void set_visible(bool value);
};
} // namespace PlimoEngine
