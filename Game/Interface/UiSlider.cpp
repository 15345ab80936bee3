/*
 * Turns touches into whole-number values and moves a knob along a track centred on the slider's
 * origin. HandleTouch maps a touch to a value and hands it to SetValue, which clamps and stores
 * it, works out the knob's target, writes the label and raises the event. An animated change
 * leaves the knob to Update, which glides it there over later frames. The fill bar follows the
 * knob's actual position rather than the value, so it glides along.
 */
#include "Game/Interface/UiSlider.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/FillBarMesh.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiTouchPanel.h"
#include "Game/Interface/UiVisualParts.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/ClassLibrary/Formatting.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

#include <cmath>

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
const char* const UiSlider::kTenthsFormat = "{0}.{1}";

namespace
{
Ref<System::String> TenthsText(int32_t v)
{
    Ref<brenic::Array<Ref<System::Object>>> args = brenic::NewArrayOf<Ref<System::Object>>(2);
    // The value counts tenths: 25 gives whole 2 and digit 5, shown as 2.5.
    const int32_t whole = v / 10;
    const int32_t digit = v % 10;
    (*args)[0] = Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<int32_t>(), &whole));
    (*args)[1] = Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<int32_t>(), &digit));
    return brenic::FormatComposite(brenic::Strings::FromUtf8(UiSlider::kTenthsFormat), args);
}
} // namespace

void UiSliderValueHandler::Invoke(Ref<UiSlider> slider, int32_t v, bool animated)
{
    brenic::InvokeDelegate(this, slider, v, animated);
}

void UiSlider::Ctor()
{
    glideSpeed = kDefaultGlideSpeed;
}

void UiSlider::add_ValueChanged(Ref<ValueHandler> handler)
{
    AddHandler(ValueChanged, handler);
}

void UiSlider::remove_ValueChanged(Ref<ValueHandler> handler)
{
    RemoveHandler(ValueChanged, handler);
}

PE::Rect UiSlider::GetRect()
{
    const PE::Vector3 at = GetPosition();
    return PE::Rect::New(at.x - width / 2.0f, at.y - height / 2.0f, width, height);
}

bool UiSlider::HitTest(PE::Ray ray)
{
    // Locking stops touches only; SetValue does not look at it, so code can still move a locked
    // slider.
    if (locked || !IsShown())
        return false;
    const PE::Vector3 origin = ray.get_origin();
    return UiRectContains(GetRect(), origin.x, origin.y);
}

void UiSlider::FollowKnob()
{
    // The knob is read without a check, so callers test for it first, as SetValue and Update do.
    // On a track of 200, a knob at x 50 gives (100 + 50) / 200 = 0.75.
    if (PE::Object::op_Implicit(fill) && trackLength != 0.0f)
        fill->set_Value((trackLength / 2.0f + knob->GetLocalPosition().x) / trackLength);
}

void UiSlider::SetValue(int32_t newValue, bool animated)
{
    const int32_t v = newValue < minValue ? minValue : (newValue > maxValue ? maxValue : newValue);
    // An unchanged value ends here with no event and no knob move, so a handler that sets the same
    // value again does not loop.
    if (v == value)
        return;
    value = v;
    // From 0 to 10 on a track of 200 a step is 20, so value 7 puts the knob at -100 + 140 = 40.
    // With equal limits the step is 0 and the target is the left end.
    const float step = maxValue - minValue > 0 ? trackLength / static_cast<float>(maxValue - minValue) : 0.0f;
    knobTarget = PE::Vector3::New(-trackLength / 2.0f + step * static_cast<float>(v - minValue), 0.0f, 0.0f);
    if (!animated && PE::Object::op_Implicit(knob))
    {
        knob->SetLocalPosition(knobTarget.x, knobTarget.y, knobTarget.z);
        FollowKnob();
    }
    if (PE::Object::op_Implicit(valueLabel))
        valueLabel->set_Text(tenths ? TenthsText(v) : IntegerText(v));
    // Value, target and label are already new when the handlers run, but an animated knob has yet
    // to move.
    RaiseEvent(ValueChanged, Ref<UiSlider>(this), v, animated);
}

bool UiSlider::HandleTouch(UiTouch touch)
{
    if (touch.phase != UiTouch::kBegan && touch.phase != UiTouch::kMoved &&
        touch.phase != UiTouch::kStationary)
        return true;
    // No track to measure against: the touch has no value to give.
    if (trackLength == 0.0f)
        return true;
    const PE::Vector3 local = get_CachedTransform()->InverseTransformPoint(touch.ray.get_origin());
    // A touch splits the track into at least two steps. From 0 to 10 on a track of 200, local x 45
    // gives 145 / 20 = 7.25, so 7. From 0 to 1 a step is 100, so x -40 gives 0.6, which rounds to
    // 1.
    const int32_t range = maxValue - minValue > 2 ? maxValue - minValue : 2;
    const float position = (local.x + trackLength / 2.0f) / (trackLength / static_cast<float>(range));
    // NaN or infinity has no defined integer value, so such a touch is dropped before rounding.
    if (!std::isfinite(position))
        return true;
    SetValue(minValue + PE::Mathf::RoundToInt(position), true);
    return true;
}

void UiSlider::Update()
{
    if (!IsShown() || !PE::Object::op_Implicit(knob))
        return;
    const PE::Vector3 at = knob->GetLocalPosition();
    // The glide's last step sets the target itself, which lets this exact comparison hold and end
    // the glide.
    if (at.x == knobTarget.x && at.y == knobTarget.y && at.z == knobTarget.z)
        return;
    const float d = PE::Vector3::Distance(at, knobTarget);
    // The factor is the share of the remaining way covered this frame, which keeps the speed
    // constant: 100 units at glideSpeed 200 need 0.5 seconds, so a frame of 0.1 covers 0.2 of
    // them, 20 units.
    const float factor = d > 0.0f ? PE::Time::get_deltaTime() / (d / glideSpeed) : 1.0f;
    const PE::Vector3 next = factor >= 1.0f ? knobTarget : PE::Vector3::Lerp(at, knobTarget, factor);
    knob->SetLocalPosition(next.x, next.y, next.z);
    FollowKnob();
}
} // namespace Marrowtide

using Marrowtide::UiSlider;
using Marrowtide::UiSliderValueHandler;
PLIMO_DESCRIBE(UiSliderValueHandler, kMarrowtideImage, "", "UiSliderValueHandler")
{
    d.Method("Invoke", &UiSliderValueHandler::Invoke);
}

PLIMO_DESCRIBE(UiSlider, kMarrowtideImage, "", "UiSlider")
{
    d.Implements<Marrowtide::IUiTouchReceiver>();
    // The names are string literals, so renaming a member in the class leaves its described name
    // as it was.
    d.Field("ValueChanged", &UiSlider::ValueChanged)
        .Field("knob", &UiSlider::knob, brenic::kFieldPublic)
        .Field("valueLabel", &UiSlider::valueLabel, brenic::kFieldPublic)
        .Field("fill", &UiSlider::fill, brenic::kFieldPublic)
        .Field("width", &UiSlider::width, brenic::kFieldPublic)
        .Field("height", &UiSlider::height, brenic::kFieldPublic)
        .Field("trackLength", &UiSlider::trackLength, brenic::kFieldPublic)
        .Field("minValue", &UiSlider::minValue, brenic::kFieldPublic)
        .Field("maxValue", &UiSlider::maxValue, brenic::kFieldPublic)
        .Field("value", &UiSlider::value, brenic::kFieldPublic)
        .Field("glideSpeed", &UiSlider::glideSpeed, brenic::kFieldPublic)
        .Field("tenths", &UiSlider::tenths, brenic::kFieldPublic)
        .Field("locked", &UiSlider::locked, brenic::kFieldPublic)
        .Field("knobTarget", &UiSlider::knobTarget);
    d.Method("add_ValueChanged", &UiSlider::add_ValueChanged);
    d.Method("remove_ValueChanged", &UiSlider::remove_ValueChanged);
    d.Method("get_Value", &UiSlider::get_Value);
    d.Method("set_Value", &UiSlider::set_Value);
    d.Method("get_Locked", &UiSlider::get_Locked);
    d.Method("set_Locked", &UiSlider::set_Locked);
    d.Method("GetRect", &UiSlider::GetRect);
    d.Method("HitTest", &UiSlider::HitTest);
    d.Method("HandleTouch", &UiSlider::HandleTouch);
    d.Method("SetValue", &UiSlider::SetValue);
}
