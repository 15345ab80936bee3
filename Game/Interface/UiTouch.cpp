/*
 * Describes the touch value and the two touch interfaces to the managed type system; it holds no
 * behaviour, so a change to the struct's fields has to be repeated below.
 */
#include "Game/Interface/UiTouch.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using Marrowtide::IUiTouchContainer;
using Marrowtide::IUiTouchReceiver;
using Marrowtide::UiTouch;

PLIMO_DESCRIBE_VALUE_TYPE(UiTouch, kMarrowtideImage, "", "UiTouch")
{
    // All six instance fields in declaration order; the phase constants are static and stay out.
    d.Field("fingerId", &UiTouch::fingerId, brenic::kFieldPublic)
        .Field("ray", &UiTouch::ray, brenic::kFieldPublic)
        .Field("phase", &UiTouch::phase, brenic::kFieldPublic)
        .Field("position", &UiTouch::position, brenic::kFieldPublic)
        .Field("deltaPosition", &UiTouch::deltaPosition, brenic::kFieldPublic)
        .Field("deltaTime", &UiTouch::deltaTime, brenic::kFieldPublic);
}

PLIMO_DESCRIBE_INTERFACE(IUiTouchReceiver, kMarrowtideImage, "", "IUiTouchReceiver")
{
}

PLIMO_DESCRIBE_INTERFACE(IUiTouchContainer, kMarrowtideImage, "", "IUiTouchContainer")
{
}
