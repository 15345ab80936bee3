#pragma once

#include "Game/Interface/UiButton.h"
#include "Game/Interface/UiTouch.h"

// A finger down and up on a button's centre, for test scripts and unit tests alike.
namespace MarrowtideTests
{
inline void TapButtonCentre(brenic::Ref<Marrowtide::UiButton> button)
{
    namespace PE = PlimoEngine;
    const PE::Vector3 at = button->GetPosition();
    const PE::Ray ray = PE::Ray::New(at, PE::Vector3::New(0.0f, 0.0f, 1.0f));
    const PE::Vector2 point = PE::Vector2::New(at.x, at.y);
    const PE::Vector2 still = PE::Vector2::New(0.0f, 0.0f);
    // As the touch dispatch does: a disabled or hidden button is never hit.
    if (!button->HitTest(ray))
        return;
    button->HandleTouch(Marrowtide::UiTouch::New(0, ray, Marrowtide::UiTouch::kBegan, point, still, 0.0f));
    button->HandleTouch(Marrowtide::UiTouch::New(0, ray, Marrowtide::UiTouch::kEnded, point, still, 0.0f));
}
} // namespace MarrowtideTests
