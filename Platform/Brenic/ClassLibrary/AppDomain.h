/*
 * Declares the event's argument and delegate types and the domain object that holds the
 * subscribers. Handlers are combined into the domain's one delegate field; for an unhandled
 * exception the implementation fills an UnhandledExceptionEventArgs and invokes that field with
 * the domain as sender.
 */
#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"

// System.AppDomain: the runtime's one domain, with its UnhandledException event, raised when the
// runtime is told of an exception nobody caught (brenic::NotifyUnhandledException).

namespace System
{
class EventArgs : public Object
{
    PLIMO_CLASS(EventArgs, Object)
};

class UnhandledExceptionEventArgs : public EventArgs
{
    PLIMO_CLASS(UnhandledExceptionEventArgs, EventArgs)
public:
    brenic::Ref<Object> get_ExceptionObject() { return _Exception; }
    bool get_IsTerminating() { return _IsTerminating; }

    // Written by the raiser straight after the object is made; handlers read it through
    // get_ExceptionObject.
    brenic::Ref<Object> _Exception;
    bool _IsTerminating;
};

class UnhandledExceptionEventHandler : public MulticastDelegate
{
    PLIMO_CLASS(UnhandledExceptionEventHandler, MulticastDelegate)
public:
    void Invoke(brenic::Ref<Object> sender, brenic::Ref<UnhandledExceptionEventArgs> e)
    {
        brenic::InvokeDelegate(this, sender, e);
    }
};

class AppDomain : public Object
{
    PLIMO_CLASS(AppDomain, Object)
public:
    static void Cctor();
    static brenic::Ref<AppDomain> get_CurrentDomain();
    void add_UnhandledException(brenic::Ref<UnhandledExceptionEventHandler> value);
    void remove_UnhandledException(brenic::Ref<UnhandledExceptionEventHandler> value);
    brenic::Ref<String> get_FriendlyName();

    // The subscribers combined into one delegate; null is taken to mean there is nobody to call.
    brenic::Ref<UnhandledExceptionEventHandler> UnhandledException;

    static brenic::Ref<AppDomain> s_CurrentDomain;
};
} // namespace System
