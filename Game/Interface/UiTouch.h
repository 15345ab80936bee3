#pragma once

#include "Managed/PlimoEngine/Math/Ray.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Managed/PlimoEngine/Platform/Input.h"
#include "Platform/Brenic/ManagedClass.h"

#include <cstdint>

// One touch as the HUD hands it on: the engine's finger, phase and movement with the HUD camera's ray
// through the touch point. The finger id also names the capture slot of every container.

namespace Marrowtide
{
struct UiTouch
{
    PLIMO_VALUE_TYPE(UiTouch)
public:
    static constexpr int32_t kBegan = 0;
    static constexpr int32_t kMoved = 1;
    static constexpr int32_t kStationary = 2;
    static constexpr int32_t kEnded = 3;
    static constexpr int32_t kCancelled = 4;

    static UiTouch New(PlimoEngine::Ray ray, const PlimoEngine::Touch& touch)
    {
        return New(touch.get_fingerId(), ray, static_cast<int32_t>(touch.get_phase()), touch.get_position(),
                   touch.get_deltaPosition(), touch.get_deltaTime());
    }
    static UiTouch New(int32_t fingerId, PlimoEngine::Ray ray, int32_t phase, PlimoEngine::Vector2 position,
                       PlimoEngine::Vector2 deltaPosition, float deltaTime)
    {
        return UiTouch{fingerId, ray, phase, position, deltaPosition, deltaTime};
    }

    int32_t fingerId;
    PlimoEngine::Ray ray;
    int32_t phase;
    PlimoEngine::Vector2 position;
    PlimoEngine::Vector2 deltaPosition;
    float deltaTime;
};
static_assert(sizeof(UiTouch) == 52);

// What takes touches: containers ask their receivers in ascending order key.
class IUiTouchReceiver
{
    PLIMO_INTERFACE(IUiTouchReceiver)
public:
    virtual int32_t GetOrder() = 0;
    virtual bool HitTest(PlimoEngine::Ray ray) = 0;
    // True when the receiver takes the touch; for a first touch it then captures the finger.
    virtual bool HandleTouch(UiTouch touch) = 0;
};

class IUiTouchContainer
{
    PLIMO_INTERFACE(IUiTouchContainer)
public:
    virtual void Register(brenic::Ref<IUiTouchReceiver> receiver) = 0;
    virtual void Unregister(brenic::Ref<IUiTouchReceiver> receiver) = 0;
};
} // namespace Marrowtide
