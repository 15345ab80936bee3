#pragma once

#include "Platform/UIKit/Views.h"

// The root view controllers: one that follows the engine's autorotation, four locked to one interface
// orientation each. Each posts its view lifecycle as the view-controller notifications.
class PlimoViewControllerBase : public uikit::ViewController
{
public:
    PlimoViewControllerBase();
    bool ShouldAutorotate() const override { return true; }
    bool PrefersStatusBarHidden() const override;
    int32_t PreferredStatusBarStyle() const override;
    void ViewWillLayoutSubviews() override;
    void ViewDidLayoutSubviews() override;
    void ViewWillAppear(bool animated) override;
    void ViewDidAppear(bool animated) override;
    void ViewWillDisappear(bool animated) override;
    void ViewDidDisappear(bool animated) override;

    // Rotation, as the kit calls it: through the size transition from system 8.0 on (target
    // orientation after the coordinator's transform, in quarter turns), else the older pair.
    bool usesSizeTransition() const { return m_UsesSizeTransition; }
    virtual void ViewWillTransitionToSize(uikit::Size size, int32_t quarterTurns);
    virtual void WillRotateToInterfaceOrientation(int32_t orientation);
    virtual void DidRotateFromInterfaceOrientation(int32_t orientation);

private:
    bool m_UsesSizeTransition;
};

class PlimoDefaultViewController : public PlimoViewControllerBase
{
public:
    uint32_t SupportedInterfaceOrientations() const override;
};

// Locked to one interface orientation (1-4); appearing tells the application controller.
class PlimoLockedViewController : public PlimoViewControllerBase
{
public:
    explicit PlimoLockedViewController(int32_t orientation) : m_Orientation(orientation) {}
    uint32_t SupportedInterfaceOrientations() const override { return 1u << m_Orientation; }
    void ViewWillAppear(bool animated) override;
    int32_t lockedOrientation() const { return m_Orientation; }

private:
    int32_t m_Orientation;
};

// The view-controller notifications and their listeners.
extern const char* const kPlimoViewWillLayoutSubviews;
extern const char* const kPlimoViewDidLayoutSubviews;
extern const char* const kPlimoViewWillDisappear;
extern const char* const kPlimoViewDidDisappear;
extern const char* const kPlimoViewWillAppear;
extern const char* const kPlimoViewDidAppear;
extern const char* const kPlimoInterfaceWillChangeOrientation;
extern const char* const kPlimoInterfaceDidChangeOrientation;

class PlimoViewControllerListener
{
public:
    virtual ~PlimoViewControllerListener() = default;
    // Bit n for the n-th notification above.
    virtual unsigned RespondsTo() const = 0;
    // The notification's name says which one it is.
    virtual void Notified(const char* name) = 0;
};
void AddViewControllerListener(PlimoViewControllerListener* listener);
void RemoveViewControllerListener(PlimoViewControllerListener* listener);
// Posts the name with the application's root view controller as object.
void PostViewControllerNotification(const char* name);
