/*
 * Keeps the single domain object and turns the runtime's notice of an unhandled exception into the
 * managed event. get_CurrentDomain makes sure Cctor has run, which creates the domain and
 * registers RaiseUnhandledExceptionEvent with the runtime. From then on a notice reads the
 * domain's handler list, builds the event arguments and invokes the list. The describe blocks at
 * the end give the runtime the names of the fields and methods.
 */
#include "Platform/Brenic/ClassLibrary/AppDomain.h"

#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Threads.h"
#include "Runtime/Core/Logging/LogMessage.h"

using brenic::ClassOf;
using brenic::Ref;
using System::AppDomain;

// Null until Cctor has run, so readers go through get_CurrentDomain.
Ref<AppDomain> AppDomain::s_CurrentDomain;

namespace
{
// The runtime's notification: each handler of the event gets the domain and the exception, which
// terminates. A handler that raises is reported and the others still run.
void RaiseUnhandledExceptionEvent(System::Object* exception)
{
    try
    {
        Ref<AppDomain> domain = AppDomain::get_CurrentDomain();
        // Held in a local, so the test and the call below see the same list even if a handler is
        // removed in between.
        Ref<System::UnhandledExceptionEventHandler> handlers = domain->UnhandledException;
        if (!handlers)
            return;
        Ref<System::UnhandledExceptionEventArgs> args = brenic::New<System::UnhandledExceptionEventArgs>();
        args->_Exception = Ref<System::Object>::FromObject(exception);
        args->_IsTerminating = true;
        handlers->Invoke(domain, args);
    }
    catch (const brenic::ManagedException& raised)
    {
        char message[1024];
        brenic::GetExceptionMessage(raised.exception, message, sizeof message);
        // The text is passed as an argument and not as the format, so a percent sign in an
        // exception's message prints as it stands.
        LogReport(kLogModeError, 0, "%s", message);
    }
}
} // namespace

// Has to run just once: a second run would replace the domain, losing its subscribers, and
// register the notification twice.
void AppDomain::Cctor()
{
    s_CurrentDomain = brenic::New<AppDomain>();
    // Registered after the domain is stored, so a notice finds one to read.
    brenic::AddUnhandledExceptionHandler(&RaiseUnhandledExceptionEvent);
}

Ref<AppDomain> AppDomain::get_CurrentDomain()
{
    brenic::EnsureClassInitialized(ClassOf<AppDomain>());
    return s_CurrentDomain;
}

void AppDomain::add_UnhandledException(Ref<UnhandledExceptionEventHandler> value)
{
    // The field holds one delegate for all subscribers, so the combined result has to be written
    // back over it.
    UnhandledException = Ref<UnhandledExceptionEventHandler>::FromObject(
        Delegate::Combine(UnhandledException, value).GetObject());
}

void AppDomain::remove_UnhandledException(Ref<UnhandledExceptionEventHandler> value)
{
    UnhandledException = Ref<UnhandledExceptionEventHandler>::FromObject(
        Delegate::Remove(UnhandledException, value).GetObject());
}

Ref<System::String> AppDomain::get_FriendlyName()
{
    return Ref<String>(brenic::NewString(brenic::GetDomain()->name));
}

PLIMO_DESCRIBE(System::EventArgs, brenic::kCorlibImage, "System", "EventArgs")
{
}

PLIMO_DESCRIBE(System::UnhandledExceptionEventArgs, brenic::kCorlibImage, "System",
               "UnhandledExceptionEventArgs")
{
    d.Field("_Exception", &System::UnhandledExceptionEventArgs::_Exception);
    d.Field("_IsTerminating", &System::UnhandledExceptionEventArgs::_IsTerminating);
    d.Method("get_ExceptionObject", &System::UnhandledExceptionEventArgs::get_ExceptionObject);
    d.Method("get_IsTerminating", &System::UnhandledExceptionEventArgs::get_IsTerminating);
}

PLIMO_DESCRIBE(System::UnhandledExceptionEventHandler, brenic::kCorlibImage, "System",
               "UnhandledExceptionEventHandler")
{
    d.Method("Invoke", &System::UnhandledExceptionEventHandler::Invoke);
}

PLIMO_DESCRIBE(AppDomain, brenic::kCorlibImage, "System", "AppDomain")
{
    d.Field("UnhandledException", &AppDomain::UnhandledException);
    d.StaticField("s_CurrentDomain", &AppDomain::s_CurrentDomain);
    d.Method("get_CurrentDomain", &AppDomain::get_CurrentDomain);
    d.Method("add_UnhandledException", &AppDomain::add_UnhandledException);
    d.Method("remove_UnhandledException", &AppDomain::remove_UnhandledException);
    d.Method("get_FriendlyName", &AppDomain::get_FriendlyName);
}
