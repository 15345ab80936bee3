/*
 * Gives a marker its colour and can hold it at a fixed rotation. SetColor is the path for a colour
 * change: it stores the value, passes it to the target and then tells listeners. Start works out
 * the rotation from the configured angles, and LateUpdate restores it each frame when asked to.
 */
#include "Game/Characters/StatusIndicator.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void StatusIndicator::add_ColorChanged(Ref<ColorHandler> handler)
{
    AddHandler(ColorChanged, handler);
}
void StatusIndicator::remove_ColorChanged(Ref<ColorHandler> handler)
{
    RemoveHandler(ColorChanged, handler);
}

// The colour is stored and handed to the target before the event, so listeners find both up to
// date. Setting the same colour again still raises the event.
void StatusIndicator::SetColor(PE::Color value)
{
    color = value;
    target->SetColor(value);
    RaiseEvent(ColorChanged, Ref<StatusIndicator>(this), value);
}

void StatusIndicator::Start()
{
    // Worked out even when fixRotationOnStart is off, because LateUpdate needs it when
    // keepRotation is on. Later changes to fixedEuler have no effect, as it is not read again
    // here.
    fixedRotation = PE::Quaternion::Euler(fixedEuler);
    if (applyOnStart)
        SetColor(normalColor);
    if (fixRotationOnStart)
        set_Rotation(fixedRotation);
}

// After the frame's turning, so that a parent's turn never shows on the marker.
void StatusIndicator::LateUpdate()
{
    // The comparison avoids writing a rotation that is already right.
    if (keepRotation && PE::Quaternion::op_Inequality(get_Rotation(), fixedRotation))
        set_Rotation(fixedRotation);
}
} // namespace Marrowtide

using Marrowtide::StatusIndicator;
PLIMO_DESCRIBE(StatusIndicator, kMarrowtideImage, "", "StatusIndicator")
{
    // The colour and the fixed rotation are registered without kFieldPublic; SetColor and Start
    // fill them at run time.
    d.Field("ColorChanged", &StatusIndicator::ColorChanged)
        .Field("target", &StatusIndicator::target, brenic::kFieldPublic)
        .Field("applyOnStart", &StatusIndicator::applyOnStart, brenic::kFieldPublic)
        .Field("normalColor", &StatusIndicator::normalColor, brenic::kFieldPublic)
        .Field("alertColor", &StatusIndicator::alertColor, brenic::kFieldPublic)
        .Field("fixRotationOnStart", &StatusIndicator::fixRotationOnStart, brenic::kFieldPublic)
        .Field("keepRotation", &StatusIndicator::keepRotation, brenic::kFieldPublic)
        .Field("fixedEuler", &StatusIndicator::fixedEuler, brenic::kFieldPublic)
        .Field("fixedRotation", &StatusIndicator::fixedRotation)
        .Field("color", &StatusIndicator::color);
    d.Method("add_ColorChanged", &StatusIndicator::add_ColorChanged);
    d.Method("remove_ColorChanged", &StatusIndicator::remove_ColorChanged);
    d.Method("SetColor", &StatusIndicator::SetColor);
    d.Method("ShowNormal", &StatusIndicator::ShowNormal);
    d.Method("ShowAlert", &StatusIndicator::ShowAlert);
    d.Method("get_color", &StatusIndicator::get_color);
    d.Method("set_color", &StatusIndicator::set_color);
}
