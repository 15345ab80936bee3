#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

struct PlimoDisplaySurfaceBase;
struct RenderingSurfaceParams;
namespace uikit
{
struct Notification;
}

// The life cycle as notifications, for native plug-ins; every method is optional (RespondsTo says which
// ones an object implements).
class LifeCycleListener
{
public:
    enum Selector : unsigned
    {
        kDidFinishLaunching = 1u << 0,
        kDidBecomeActive = 1u << 1,
        kWillResignActive = 1u << 2,
        kDidEnterBackground = 1u << 3,
        kWillEnterForeground = 1u << 4,
        kWillTerminate = 1u << 5,
    };
    virtual ~LifeCycleListener() = default;
    virtual unsigned RespondsTo() const = 0;
    virtual void DidFinishLaunching(const uikit::Notification&) {}
    virtual void DidBecomeActive(const uikit::Notification&) {}
    virtual void WillResignActive(const uikit::Notification&) {}
    virtual void DidEnterBackground(const uikit::Notification&) {}
    virtual void WillEnterForeground(const uikit::Notification&) {}
    virtual void WillTerminate(const uikit::Notification&) {}
};

// Registers the listener on the default centre, from any sender, for each application notification whose
// method it implements. Nothing removes it again.
void AddLifeCycleListener(LifeCycleListener* listener);

// A native rendering plug-in's hooks into the main display: told the surface when graphics start, may
// change every main-surface rebuild's parameters, hears rebuilds and resolved frames. Only
// MainDisplayInited is required of a delegate.
class RenderPluginDelegateProtocol
{
public:
    enum Selector : unsigned
    {
        kOnBeforeMainDisplaySurfaceRecreate = 1u << 8,
        kOnAfterMainDisplaySurfaceRecreate = 1u << 9,
        kOnFrameResolved = 1u << 10,
    };
    virtual ~RenderPluginDelegateProtocol() = default;
    virtual unsigned RespondsToRendering() const { return 0; }
    virtual void MainDisplayInited(PlimoDisplaySurfaceBase* surface) = 0;
    virtual void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) {}
    virtual void OnAfterMainDisplaySurfaceRecreate() {}
    virtual void OnFrameResolved() {}
};

// The base delegate: keeps the surface and listens to the life cycle.
class RenderPluginDelegate : public RenderPluginDelegateProtocol, public LifeCycleListener
{
public:
    void MainDisplayInited(PlimoDisplaySurfaceBase* surface) override;
    unsigned RespondsTo() const override { return 0; }
    PlimoDisplaySurfaceBase* mainDisplaySurface = nullptr;
};

// Fans everything out to its delegates, in order, to each that implements the method.
class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    void SetDelegateArray(const dynamic_array<RenderPluginDelegateProtocol*>& delegates)
    {
        m_Delegates = delegates;
    }
    const dynamic_array<RenderPluginDelegateProtocol*>& delegateArray() const { return m_Delegates; }

    // Every rendering hook and the five life-cycle notifications after launch.
    unsigned RespondsToRendering() const override
    {
        return kOnBeforeMainDisplaySurfaceRecreate | kOnAfterMainDisplaySurfaceRecreate | kOnFrameResolved;
    }
    unsigned RespondsTo() const override
    {
        return kDidBecomeActive | kWillResignActive | kDidEnterBackground | kWillEnterForeground |
               kWillTerminate;
    }
    void MainDisplayInited(PlimoDisplaySurfaceBase* surface) override;
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
    void OnAfterMainDisplaySurfaceRecreate() override;
    void OnFrameResolved() override;
    void DidBecomeActive(const uikit::Notification& notification) override;
    void WillResignActive(const uikit::Notification& notification) override;
    void DidEnterBackground(const uikit::Notification& notification) override;
    void WillEnterForeground(const uikit::Notification& notification) override;
    void WillTerminate(const uikit::Notification& notification) override;

private:
    template <class Call>
    void ToListeners(unsigned selector, Call call);
    dynamic_array<RenderPluginDelegateProtocol*> m_Delegates{kMemDefault};
};
