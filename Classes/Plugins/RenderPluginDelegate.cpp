/*
 * Turns application notifications and main-display events into calls on native rendering plug-ins.
 * A table ties each life-cycle bit to a notification and a method, and registration walks it once
 * per listener. The base delegate registers itself when it is given the display surface; the array
 * delegate does the same and then passes what it receives on to its own list. Apart from the
 * initial surface call, a delegate's bit mask is asked before a hook is called.
 */
#include "Classes/Plugins/RenderPluginDelegate.h"

#include "Platform/UIKit/NotificationCenter.h"

namespace
{
struct LifeCycleNotification
{
    // The bit is tested against RespondsTo. The name is held as the address of the global that
    // stores it and is read only at registration, so the table does not depend on the order in
    // which other source files initialise their globals.
    unsigned selector;
    const char* const* name;
    void (LifeCycleListener::*method)(const uikit::Notification&);
};

// Row i is served by kHandlers[i], which reads the same row back. Rows may change places freely,
// but a new row needs a new entry in kHandlers, or registration would index past its end.
const LifeCycleNotification kLifeCycleNotifications[] = {
    {LifeCycleListener::kDidFinishLaunching, &uikit::kUIApplicationDidFinishLaunchingNotification,
     &LifeCycleListener::DidFinishLaunching},
    {LifeCycleListener::kDidBecomeActive, &uikit::kUIApplicationDidBecomeActiveNotification,
     &LifeCycleListener::DidBecomeActive},
    {LifeCycleListener::kWillResignActive, &uikit::kUIApplicationWillResignActiveNotification,
     &LifeCycleListener::WillResignActive},
    {LifeCycleListener::kDidEnterBackground, &uikit::kUIApplicationDidEnterBackgroundNotification,
     &LifeCycleListener::DidEnterBackground},
    {LifeCycleListener::kWillEnterForeground, &uikit::kUIApplicationWillEnterForegroundNotification,
     &LifeCycleListener::WillEnterForeground},
    {LifeCycleListener::kWillTerminate, &uikit::kUIApplicationWillTerminateNotification,
     &LifeCycleListener::WillTerminate},
};

// The index is a template argument because a plain function pointer cannot carry the row number.
// The observer must have started as a LifeCycleListener pointer: RenderPluginDelegate has two
// bases, so a pointer of the delegate's own type may hold a different address, and this cast from
// void would not correct it.
template <size_t Index>
void DeliverLifeCycle(void* observer, const uikit::Notification& notification)
{
    (static_cast<LifeCycleListener*>(observer)->*kLifeCycleNotifications[Index].method)(notification);
}

const uikit::NotificationHandler kHandlers[] = {&DeliverLifeCycle<0>, &DeliverLifeCycle<1>,
                                                &DeliverLifeCycle<2>, &DeliverLifeCycle<3>,
                                                &DeliverLifeCycle<4>, &DeliverLifeCycle<5>};
} // namespace

void AddLifeCycleListener(LifeCycleListener* listener)
{
    // The mask is read once, so bits that change later do not alter the registrations. The array
    // delegate, for example, reports bits 1 to 5 (2+4+8+16+32 = 62), so row 0, the launch
    // notification, is skipped for it. The listener must outlive the notifications.
    const unsigned responds = listener->RespondsTo();
    for (size_t i = 0; i < sizeof(kLifeCycleNotifications) / sizeof(kLifeCycleNotifications[0]); ++i)
    {
        if (responds & kLifeCycleNotifications[i].selector)
            uikit::NotificationCenter::Default().AddObserver(listener, *kLifeCycleNotifications[i].name,
                                                             kHandlers[i]);
    }
}

void RenderPluginDelegate::MainDisplayInited(PlimoDisplaySurfaceBase* surface)
{
    // An override has to call this version, as the array delegate does, or the surface is not kept
    // and no notification arrives.
    mainDisplaySurface = surface;
    AddLifeCycleListener(this);
}

void RenderPluginArrayDelegate::MainDisplayInited(PlimoDisplaySurfaceBase* surface)
{
    RenderPluginDelegate::MainDisplayInited(surface);
    // A copy: a delegate may change the array while it is told.
    const dynamic_array<RenderPluginDelegateProtocol*> delegates(m_Delegates, kMemTempAlloc);
    // No mask is tested here, since this method is pure virtual in the protocol and so always
    // implemented.
    for (RenderPluginDelegateProtocol* delegate : delegates)
        delegate->MainDisplayInited(surface);
}

void RenderPluginArrayDelegate::OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
{
    // Only the pointers are copied. A delegate taken out of the array during the loop is still
    // called in this round and must stay alive until it ends; one put in is first told at the next
    // event.
    const dynamic_array<RenderPluginDelegateProtocol*> delegates(m_Delegates, kMemTempAlloc);
    for (RenderPluginDelegateProtocol* delegate : delegates)
    {
        // The protocol's default mask is 0, so a delegate must override RespondsToRendering to get
        // this call. All delegates receive the same params, so a later one sees what an earlier
        // one changed.
        if (delegate->RespondsToRendering() & kOnBeforeMainDisplaySurfaceRecreate)
            delegate->OnBeforeMainDisplaySurfaceRecreate(params);
    }
}

void RenderPluginArrayDelegate::OnAfterMainDisplaySurfaceRecreate()
{
    const dynamic_array<RenderPluginDelegateProtocol*> delegates(m_Delegates, kMemTempAlloc);
    for (RenderPluginDelegateProtocol* delegate : delegates)
    {
        if (delegate->RespondsToRendering() & kOnAfterMainDisplaySurfaceRecreate)
            delegate->OnAfterMainDisplaySurfaceRecreate();
    }
}

void RenderPluginArrayDelegate::OnFrameResolved()
{
    const dynamic_array<RenderPluginDelegateProtocol*> delegates(m_Delegates, kMemTempAlloc);
    for (RenderPluginDelegateProtocol* delegate : delegates)
    {
        if (delegate->RespondsToRendering() & kOnFrameResolved)
            delegate->OnFrameResolved();
    }
}

template <class Call>
void RenderPluginArrayDelegate::ToListeners(unsigned selector, Call call)
{
    // Unlike registration, which reads the mask once, this asks each listener again at every
    // notification.
    const dynamic_array<RenderPluginDelegateProtocol*> delegates(m_Delegates, kMemTempAlloc);
    for (RenderPluginDelegateProtocol* delegate : delegates)
    {
        // Only delegates that are listeners too can implement the life-cycle methods.
        LifeCycleListener* listener = dynamic_cast<LifeCycleListener*>(delegate);
        if (listener != nullptr && (listener->RespondsTo() & selector))
            call(*listener);
    }
}

void RenderPluginArrayDelegate::DidBecomeActive(const uikit::Notification& notification)
{
    ToListeners(kDidBecomeActive,
                [&](LifeCycleListener& listener) { listener.DidBecomeActive(notification); });
}

void RenderPluginArrayDelegate::WillResignActive(const uikit::Notification& notification)
{
    ToListeners(kWillResignActive,
                [&](LifeCycleListener& listener) { listener.WillResignActive(notification); });
}

void RenderPluginArrayDelegate::DidEnterBackground(const uikit::Notification& notification)
{
    ToListeners(kDidEnterBackground,
                [&](LifeCycleListener& listener) { listener.DidEnterBackground(notification); });
}

void RenderPluginArrayDelegate::WillEnterForeground(const uikit::Notification& notification)
{
    ToListeners(kWillEnterForeground,
                [&](LifeCycleListener& listener) { listener.WillEnterForeground(notification); });
}

void RenderPluginArrayDelegate::WillTerminate(const uikit::Notification& notification)
{
    // The bit and the method in the lambda must belong together, since ToListeners tests one and
    // calls the other without comparing them. Capturing the notification by reference works
    // because the lambda runs before ToListeners returns.
    ToListeners(kWillTerminate, [&](LifeCycleListener& listener) { listener.WillTerminate(notification); });
}
