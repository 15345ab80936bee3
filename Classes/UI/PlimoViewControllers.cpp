/*
 * Turns the kit's view controller callbacks into notifications and into orientation calls on the
 * application controller. Lifecycle callbacks each post one name, which the notification centre
 * passes to the registered listeners through a common trampoline. Rotation takes one of two paths,
 * chosen when the controller is constructed: a single size transition, or a will/did pair whose
 * two halves must both run. In either path animations are set before the change and turned on
 * again after it.
 */
#include "Classes/UI/PlimoViewControllers.h"

#include "Classes/LifeCycle/AppControllerAccess.h"
#include "Classes/LifeCycle/AppControllerEngine.h"
#include "Classes/LifeCycle/PlatformFlags.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/PlimoView.h"
#include "Platform/UIKit/NotificationCenter.h"
#include "Platform/UIKit/PropertyList.h"

#include <cstring>

// These strings are the keys under which observers are registered, and also what Notified
// receives.
const char* const kPlimoViewWillLayoutSubviews = "kPlimoViewWillLayoutSubviews";
const char* const kPlimoViewDidLayoutSubviews = "kPlimoViewDidLayoutSubviews";
const char* const kPlimoViewWillDisappear = "kPlimoViewWillDisappear";
const char* const kPlimoViewDidDisappear = "kPlimoViewDidDisappear";
const char* const kPlimoViewWillAppear = "kPlimoViewWillAppear";
const char* const kPlimoViewDidAppear = "kPlimoViewDidAppear";
const char* const kPlimoInterfaceWillChangeOrientation = "kPlimoInterfaceWillChangeOrientation";
const char* const kPlimoInterfaceDidChangeOrientation = "kPlimoInterfaceDidChangeOrientation";

namespace
{
// The position here is the bit number in RespondsTo: bit 0 is kPlimoViewWillLayoutSubviews and bit
// 7 is kPlimoInterfaceDidChangeOrientation. Reordering the entries would subscribe listeners to
// the wrong notifications.
const char* const* const kNotifications[] = {
    &kPlimoViewWillLayoutSubviews,
    &kPlimoViewDidLayoutSubviews,
    &kPlimoViewWillDisappear,
    &kPlimoViewDidDisappear,
    &kPlimoViewWillAppear,
    &kPlimoViewDidAppear,
    &kPlimoInterfaceWillChangeOrientation,
    &kPlimoInterfaceDidChangeOrientation,
};

void DeliverToViewControllerListener(void* observer, const uikit::Notification& notification)
{
    // The cast is valid because AddViewControllerListener registers the pointer as exactly this
    // type. Registering a derived class's pointer directly could give a wrong address.
    static_cast<PlimoViewControllerListener*>(observer)->Notified(notification.name);
}

int32_t ClampControllerOrientation(int32_t orientation)
{
    return orientation > 4 ? 1 : orientation;
}
} // namespace

void AddViewControllerListener(PlimoViewControllerListener* listener)
{
    // Asked once, at registration; a mask that changes later has no effect. A mask of 3 subscribes
    // to the first two names.
    const unsigned responds = listener->RespondsTo();
    for (size_t i = 0; i < sizeof(kNotifications) / sizeof(kNotifications[0]); ++i)
    {
        if (responds & (1u << i))
            uikit::NotificationCenter::Default().AddObserver(listener, *kNotifications[i],
                                                             &DeliverToViewControllerListener);
    }
}

void RemoveViewControllerListener(PlimoViewControllerListener* listener)
{
    // Goes through all the names instead of asking RespondsTo, so removal does not depend on the
    // mask being the same as at registration.
    for (const char* const* name : kNotifications)
        uikit::NotificationCenter::Default().RemoveObserver(listener, *name);
}

void PostViewControllerNotification(const char* name)
{
    uikit::NotificationCenter::Default().Post(name, AppRootViewController());
}

// The flag is fixed here for the controller's lifetime, so one rotation can't be handled by both
// paths.
PlimoViewControllerBase::PlimoViewControllerBase() : m_UsesSizeTransition(iosAtLeast80)
{
}

bool PlimoViewControllerBase::PrefersStatusBarHidden() const
{
    // Read from the bundle's information on the first call and then shared by all controllers.
    static const bool s_Hidden = uikit::GetMainBundleInfo().GetBool("UIStatusBarHidden", true);
    return s_Hidden;
}

int32_t PlimoViewControllerBase::PreferredStatusBarStyle() const
{
    static const int32_t s_Style = []
    {
        const char* style = uikit::GetMainBundleInfo().GetString("UIStatusBarStyle");
        // A missing key or any other style gives 0.
        return style != nullptr && std::strcmp(style, "UIStatusBarStyleLightContent") == 0 ? 1 : 0;
    }();
    return s_Style;
}

void PlimoViewControllerBase::ViewWillLayoutSubviews()
{
    PostViewControllerNotification(kPlimoViewWillLayoutSubviews);
}

void PlimoViewControllerBase::ViewDidLayoutSubviews()
{
    PostViewControllerNotification(kPlimoViewDidLayoutSubviews);
}

void PlimoViewControllerBase::ViewWillAppear(bool)
{
    PostViewControllerNotification(kPlimoViewWillAppear);
}

void PlimoViewControllerBase::ViewDidAppear(bool)
{
    PostViewControllerNotification(kPlimoViewDidAppear);
}

void PlimoViewControllerBase::ViewWillDisappear(bool)
{
    PostViewControllerNotification(kPlimoViewWillDisappear);
}

void PlimoViewControllerBase::ViewDidDisappear(bool)
{
    PostViewControllerNotification(kPlimoViewDidDisappear);
}

void PlimoViewControllerBase::ViewWillTransitionToSize(uikit::Size /*size*/, int32_t quarterTurns)
{
    AppControllerAccess* controller = CurrentAppController();
    if (!m_UsesSizeTransition || controller == nullptr)
        return;
    const int32_t current = ClampControllerOrientation(InterfaceOrientation());
    // The coordinator's transform turns the content; the target is where the current one ends up.
    int32_t target = current;
    // Brings the count into 0 to 3 and takes that many plus quarter turns. For -1 turn it makes
    // three steps, and from portrait the target goes 1, 3, 2, 4.
    for (int i = 0; i < ((quarterTurns % 4) + 4) % 4; ++i)
        target = OrientationAfterRotation(target, 1, 3);
    target = ClampControllerOrientation(target);
    // Bit n stands for orientation n. Leaving here comes before animations are touched, so nothing
    // has to be restored. A controller locked to 1 ignores a quarter turn this way, because bit 3
    // is not in its mask.
    if ((SupportedInterfaceOrientations() & (1u << target)) == 0)
        return;
    // Animations may be off from here until the last line of the method, so a return added in
    // between would leave them off.
    uikit::SetAnimationsEnabled(controller->engine().UsesSystemAutorotation());
    controller->InterfaceWillChangeOrientationTo(target);
    // The transition's completion: the kit has no animation, so it completes at once.
    if (view != nullptr)
        view->SetNeedsLayout();
    // Takes the orientation that was left, not the new one, which is why it was saved before the
    // change.
    controller->InterfaceDidChangeOrientationFrom(current);
    uikit::SetAnimationsEnabled(true);
}

void PlimoViewControllerBase::WillRotateToInterfaceOrientation(int32_t orientation)
{
    AppControllerAccess* controller = CurrentAppController();
    // The same condition guards DidRotateFromInterfaceOrientation, so the two halves run or skip
    // together as long as the controller exists throughout.
    if (m_UsesSizeTransition || controller == nullptr)
        return;
    // The keyboard's edit bar survives the rotation: the system's hide notices meanwhile are ignored.
    KeyboardDelegate::StartReorientation();
    uikit::SetAnimationsEnabled(controller->engine().UsesSystemAutorotation());
    controller->InterfaceWillChangeOrientationTo(ClampControllerOrientation(orientation));
    PostViewControllerNotification(kPlimoInterfaceWillChangeOrientation);
}

void PlimoViewControllerBase::DidRotateFromInterfaceOrientation(int32_t orientation)
{
    AppControllerAccess* controller = CurrentAppController();
    if (m_UsesSizeTransition || controller == nullptr)
        return;
    // Forces a pending layout now, so the views have their new size before the application
    // controller is told that the rotation is over.
    if (view != nullptr)
        view->LayoutIfNeeded();
    controller->InterfaceDidChangeOrientationFrom(ClampControllerOrientation(orientation));
    uikit::SetAnimationsEnabled(true);
    // Ends what WillRotateToInterfaceOrientation started. Listeners are notified last, when
    // animations and the keyboard are back to normal.
    KeyboardDelegate::FinishReorientation();
    PostViewControllerNotification(kPlimoInterfaceDidChangeOrientation);
}

uint32_t PlimoDefaultViewController::SupportedInterfaceOrientations() const
{
    AppControllerAccess* controller = CurrentAppController();
    if (controller == nullptr)
        return 0;
    PlatformAssert(controller->engine().AutorotationEnabled(),
                   "PlimoDefaultViewController should be used only if plimo is set to autorotate");
    // Builds one bit per allowed orientation, with bit 0 unused: portrait and landscape right give
    // 2 + 8 = 10.
    uint32_t mask = 0;
    for (int n = 1; n <= 4; ++n)
    {
        if (controller->engine().OrientationAllowed(n))
            mask |= 1u << n;
    }
    return mask;
}

void PlimoLockedViewController::ViewWillAppear(bool animated)
{
    // Comes before the base class posts its notification, so listeners run after the application's
    // orientation has been updated.
    if (AppControllerAccess* controller = CurrentAppController())
        controller->UpdateAppOrientation(m_Orientation);
    PlimoViewControllerBase::ViewWillAppear(animated);
}
