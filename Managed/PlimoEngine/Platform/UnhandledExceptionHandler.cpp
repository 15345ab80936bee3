/*
 * Turns an exception that nobody caught into log entries and one call to the engine.
 * RegisterUECatcher has to run first, which ClassLibraryInitializer::Init sees to; from then on
 * the domain's event leads to HandleUnhandledException, which logs through PrintException and then
 * reports to the native handler.
 */
#include "Managed/PlimoEngine/Platform/UnhandledExceptionHandler.h"

#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"

using brenic::Ref;
using PlimoEngine::UnhandledExceptionHandler;

Ref<System::UnhandledExceptionEventHandler> UnhandledExceptionHandler::s_Handler;

void UnhandledExceptionHandler::RegisterUECatcher()
{
    // The delegate has no target because the handler is static. The method is looked up by its
    // registered name and its count of 2 parameters, so a change to either must be made here and
    // in the description below.
    if (!s_Handler)
        s_Handler = brenic::NewDelegate<System::UnhandledExceptionEventHandler>(
            nullptr,
            brenic::FindMethod(brenic::ClassOf<UnhandledExceptionHandler>(), "HandleUnhandledException", 2));
    System::AppDomain::get_CurrentDomain()->add_UnhandledException(s_Handler);
}

void UnhandledExceptionHandler::HandleUnhandledException(Ref<System::Object>,
                                                         Ref<System::UnhandledExceptionEventArgs> args)
{
    // The runtime allows objects that are no exceptions to be thrown. There is nothing to log for
    // them, but the engine is still told, with three nulls.
    Ref<System::Exception> exception = brenic::As<System::Exception>(args->get_ExceptionObject());
    if (!exception)
    {
        NativeUnhandledExceptionHandler(nullptr, nullptr, nullptr);
        return;
    }
    // Logged before the native call, since that call may stop the process.
    PrintException(exception);
    Ref<System::Type> type = brenic::TypeObjectOf(exception->GetClass());
    NativeUnhandledExceptionHandler(type->get_FullName(), exception->get_Message(),
                                    exception->get_StackTrace());
}

void UnhandledExceptionHandler::PrintException(Ref<System::Exception> exception)
{
    // Goes from the outermost exception to the innermost, one log entry each; null logs nothing.
    for (; exception; exception = exception->get_InnerException())
        Debug::LogException(exception);
}

void UnhandledExceptionHandler::NativeUnhandledExceptionHandler(Ref<System::String> managedExceptionType,
                                                                Ref<System::String> managedExceptionMessage,
                                                                Ref<System::String> managedExceptionStack)
{
    // The text names the engine function with its managed signature; the function pointer type
    // must agree with it, as the strings cross as raw pointers.
    PLIMO_ICALL(
        "PlimoEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler(System.String,System.String,"
        "System.String)",
        void (*)(System::String*, System::String*, System::String*))
    (managedExceptionType.Get(), managedExceptionMessage.Get(), managedExceptionStack.Get());
}

PLIMO_DESCRIBE(PlimoEngine::UnhandledExceptionHandler, kPlimoEngineImage, "PlimoEngine",
               "UnhandledExceptionHandler")
{
    d.StaticField("s_Handler", &PlimoEngine::UnhandledExceptionHandler::s_Handler);
    d.Method("RegisterUECatcher", &PlimoEngine::UnhandledExceptionHandler::RegisterUECatcher);
    d.Method("HandleUnhandledException", &PlimoEngine::UnhandledExceptionHandler::HandleUnhandledException,
             brenic::kMethodPrivate);
    d.Method("PrintException", &PlimoEngine::UnhandledExceptionHandler::PrintException,
             brenic::kMethodPrivate);
}

PLIMO_DESCRIBE(PlimoEngine::ClassLibraryInitializer, kPlimoEngineImage, "PlimoEngine",
               "ClassLibraryInitializer")
{
    d.Method("Init", &PlimoEngine::ClassLibraryInitializer::Init);
}
