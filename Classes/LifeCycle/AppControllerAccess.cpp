/*
 * Keeps one process-wide pointer to the application controller and answers the layers below
 * through it. The shortcuts look it up afresh on each call and give null while none is set.
 */
#include "Classes/LifeCycle/AppControllerAccess.h"

namespace
{
// The one controller of the process, as the application's delegate; asked on every frame.
AppControllerAccess* s_AppController = nullptr;
} // namespace

AppControllerAccess* CurrentAppController()
{
    return s_AppController;
}

// Borrowed, not owned: the base's protected destructor rules out deleting the controller through
// this pointer.
void SetCurrentAppController(AppControllerAccess* controller)
{
    s_AppController = controller;
}

uikit::ViewController* AppRootViewController()
{
    AppControllerAccess* controller = CurrentAppController();
    return controller != nullptr ? controller->rootViewController() : nullptr;
}

PlimoView* AppMainView()
{
    AppControllerAccess* controller = CurrentAppController();
    return controller != nullptr ? controller->plimoView() : nullptr;
}

RenderPluginDelegateProtocol* AppRenderDelegate()
{
    AppControllerAccess* controller = CurrentAppController();
    return controller != nullptr ? controller->renderDelegate : nullptr;
}
