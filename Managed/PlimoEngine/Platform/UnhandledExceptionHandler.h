#pragma once

#include "Platform/Brenic/ClassLibrary/AppDomain.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"

// Catches the domain's unhandled exceptions: logs each (with its inner exceptions) and hands it to the
// engine's crash handling, which stops the process when it happened on the main thread.

namespace PlimoEngine
{
class UnhandledExceptionHandler : public System::Object
{
    PLIMO_CLASS(UnhandledExceptionHandler, System::Object)
public:
    // Subscribes HandleUnhandledException to the domain's event, through one delegate kept for good.
    static void RegisterUECatcher();
    static void HandleUnhandledException(brenic::Ref<System::Object> sender,
                                         brenic::Ref<System::UnhandledExceptionEventArgs> args);
    static void PrintException(brenic::Ref<System::Exception> exception);
    static void NativeUnhandledExceptionHandler(brenic::Ref<System::String> managedExceptionType,
                                                brenic::Ref<System::String> managedExceptionMessage,
                                                brenic::Ref<System::String> managedExceptionStack);

    static brenic::Ref<System::UnhandledExceptionEventHandler> s_Handler;
};

class ClassLibraryInitializer : public System::Object
{
    PLIMO_CLASS(ClassLibraryInitializer, System::Object)
public:
    static void Init() { UnhandledExceptionHandler::RegisterUECatcher(); }
};
} // namespace PlimoEngine
