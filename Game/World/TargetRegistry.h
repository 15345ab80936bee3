#pragma once

#include "Game/Characters/Interactable.h"
#include "Game/Interface/UiElement.h"
#include "Game/Interface/UiTouch.h"
#include "Managed/PlimoEngine/Math/Geometry.h"
#include "Managed/PlimoEngine/Physics/Colliders.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Platform/Brenic/ClassLibrary/Action.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// The scene's list of things that can be picked, and the HUD receiver that turns touches on the
// battlefield into game input: ground points from a ray against one ground collider, the target behind
// the finger as the camera sees it, drags, taps, and a pinch as a change of finger distance in pixels.

namespace Marrowtide
{
class FingerState : public System::Object
{
    PLIMO_CLASS(FingerState, System::Object)
public:
    static constexpr int32_t kSingle = 0;
    static constexpr int32_t kPinch = 1;

    // Pixel (0, 0) marks a free record, so a touch landing there counts as free too.
    bool IsActive() { return PlimoEngine::Vector2::op_Inequality(startPosition, PlimoEngine::Vector2::New(0, 0)); }
    // The last position and the target stay.
    void Reset()
    {
        mode = kSingle;
        startPosition = PlimoEngine::Vector2::New(0, 0);
    }

    int32_t mode;
    PlimoEngine::Vector2 startPosition;
    PlimoEngine::Vector2 lastPosition;
    brenic::Ref<Interactable> target;
};

class TargetRegistry : public UiElement, public IUiTouchReceiver
{
    PLIMO_CLASS(TargetRegistry, UiElement)
public:
    using TargetList = System::Collections::Generic::List<brenic::Ref<Interactable>>;
    using PointHandler = System::Action<PlimoEngine::Vector3>;
    using DragHandler = System::Action<PlimoEngine::Vector3, PlimoEngine::Vector2>;
    using CountHandler = System::Action<int32_t>;
    using PinchHandler = System::Action<float>;
    using TargetHandler = System::Action<brenic::Ref<Interactable>>;
    using TargetPointHandler = System::Action<brenic::Ref<Interactable>, PlimoEngine::Vector3>;
    using RegistryHandler = System::Action<brenic::Ref<TargetRegistry>>;

    static constexpr int32_t kFingers = 2;
    static constexpr float kRayLength = 100.0f;
    // Squared pixels: a finger that moved less than 20 px taps.
    static constexpr float kTapSlopSquared = 400.0f;

    void Ctor();
    static void Cctor() {}
    // The scene's registry, found on first use and again once destroyed; null when there is none.
    static brenic::Ref<TargetRegistry> get_Instance();

#define MARROWTIDE_TARGET_EVENT(Name, Handler)                                                                 \
    void add_##Name(brenic::Ref<Handler> handler);                                                             \
    void remove_##Name(brenic::Ref<Handler> handler);
    MARROWTIDE_TARGET_EVENT(TouchBegan, PointHandler)
    MARROWTIDE_TARGET_EVENT(Dragged, DragHandler)
    MARROWTIDE_TARGET_EVENT(TouchEnded, PointHandler)
    MARROWTIDE_TARGET_EVENT(PinchBegan, CountHandler)
    MARROWTIDE_TARGET_EVENT(Pinched, PinchHandler)
    MARROWTIDE_TARGET_EVENT(TargetPressed, TargetHandler)
    MARROWTIDE_TARGET_EVENT(TargetDragged, TargetPointHandler)
    MARROWTIDE_TARGET_EVENT(TargetTapped, TargetHandler)
    MARROWTIDE_TARGET_EVENT(TargetCancelled, TargetHandler)
    MARROWTIDE_TARGET_EVENT(MultiTouchStarted, RegistryHandler)
    MARROWTIDE_TARGET_EVENT(GroundTapped, PointHandler)
#undef MARROWTIDE_TARGET_EVENT

    // No duplicate check; only what can be picked is listed.
    void AddTarget(brenic::Ref<System::Object> target);
    // The first occurrence.
    void RemoveTarget(brenic::Ref<System::Object> target);
    // A new list of the registered objects of class T that still exist, in registration order.
    template <typename T>
    brenic::Ref<System::Collections::Generic::List<brenic::Ref<T>>> GetAll();

    void Start();
    // A destroyed one leaves the cache, so that nothing it holds outlives the scene.
    void OnDestroy();
    void SetShown(bool shown) override;
    bool IsShown() override { return UiElement::IsShown(); }
    PlimoEngine::Rect GetRect();
    int32_t GetOrder() override { return UiElement::GetOrder(); }
    bool HitTest(PlimoEngine::Ray ray) override;
    bool HandleTouch(UiTouch touch) override;
    // The target whose spot on the ground behind it lies nearest (x, z) within its radius.
    brenic::Ref<Interactable> FindTarget(float x, float z);
    // FindTarget at the ground point; failing that, the figure whose middle lies nearest the screen point
    // within its drawn body (kBodyReach times the span from its feet to its middle, at least kFingerReach
    // of the view's height), as a touch-game player taps a figure drawn a few pixels wide. The player's
    // own figure is left to the ground rule, so that a short walk beside it stays a walk.
    brenic::Ref<Interactable> FindTargetUnder(PlimoEngine::Vector2 screen, PlimoEngine::Vector3 ground);
    // From the middle, past the head and the feet by a little: the body and a fingertip's margin.
    static constexpr float kBodyReach = 1.3f;
    // A fingertip's margin for a figure drawn smaller than a finger: 13 of 640 pixels.
    static constexpr float kFingerReach = 0.02f;
    int32_t GetActiveFingerCount();
    static PlimoEngine::Vector3 ProjectToHeight(PlimoEngine::Vector3 origin, PlimoEngine::Vector3 direction, float y);

    float width;
    float height;
    brenic::Ref<PlimoEngine::Collider> ground;
    brenic::Ref<PlimoEngine::Camera> mainCamera;
    brenic::Ref<TargetList> targets;
    brenic::Ref<brenic::Array<brenic::Ref<FingerState>>> fingers;
    PlimoEngine::Vector3 viewDirection;
    PlimoEngine::Vector3 groundPoint;

private:
    bool PickGround(PlimoEngine::Vector2 position, PlimoEngine::Vector3& point);
    void Began(brenic::Ref<FingerState> finger, const UiTouch& touch);
    void Moved(brenic::Ref<FingerState> finger, const UiTouch& touch);
    void Ended(brenic::Ref<FingerState> finger, const UiTouch& touch);
    static bool Exists(brenic::Ref<Interactable> target);

    brenic::Ref<PointHandler> TouchBegan;
    brenic::Ref<DragHandler> Dragged;
    brenic::Ref<PointHandler> TouchEnded;
    brenic::Ref<CountHandler> PinchBegan;
    brenic::Ref<PinchHandler> Pinched;
    brenic::Ref<TargetHandler> TargetPressed;
    brenic::Ref<TargetPointHandler> TargetDragged;
    brenic::Ref<TargetHandler> TargetTapped;
    brenic::Ref<TargetHandler> TargetCancelled;
    brenic::Ref<RegistryHandler> MultiTouchStarted;
    brenic::Ref<PointHandler> GroundTapped;

    static brenic::Ref<TargetRegistry> instance;
    friend struct brenic::Describe<TargetRegistry>;
};

template <typename T>
brenic::Ref<System::Collections::Generic::List<brenic::Ref<T>>> TargetRegistry::GetAll()
{
    auto found = brenic::New<System::Collections::Generic::List<brenic::Ref<T>>>();
    const int32_t count = targets->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        brenic::Ref<T> target = brenic::As<T>(targets->get_Item(i));
        if (target && Exists(targets->get_Item(i)))
            found->Add(target);
    }
    return found;
}
} // namespace Marrowtide
