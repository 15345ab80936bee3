#pragma once

#include <cstdint>

namespace uikit
{
class ViewController;
}
class AppControllerEngine;
class DisplayConnection;
class PlimoView;
class RenderPluginDelegateProtocol;

// The application controller as the displays, views, input and device information reach it: they sit
// below it, so it answers through this base, and records itself as the current one while it lives.
class AppControllerAccess
{
public:
    virtual AppControllerEngine& engine() const = 0;
    virtual PlimoView* plimoView() const = 0;
    virtual uikit::ViewController* rootViewController() const = 0;
    virtual DisplayConnection* mainDisplay() const = 0;
    // The chosen API without the contract check: 0 before the choice.
    virtual int renderingAPIChosen() const = 0;
    virtual void RunFrame() = 0;
    virtual void InterfaceWillChangeOrientationTo(int32_t orientation) = 0;
    virtual void InterfaceDidChangeOrientationFrom(int32_t orientation) = 0;
    virtual void UpdateAppOrientation(int32_t orientation) = 0;

    RenderPluginDelegateProtocol* renderDelegate = nullptr;

protected:
    ~AppControllerAccess() = default;
};

// The application's controller; null before it is made.
AppControllerAccess* CurrentAppController();
void SetCurrentAppController(AppControllerAccess* controller);
uikit::ViewController* AppRootViewController();
PlimoView* AppMainView();
RenderPluginDelegateProtocol* AppRenderDelegate();
