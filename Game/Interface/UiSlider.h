#pragma once

#include "Game/Interface/UiElement.h"
#include "Game/Interface/UiTouch.h"
#include "Managed/PlimoEngine/Math/Geometry.h"
#include "Platform/Brenic/ClassLibrary/Action.h"

#include <cstdint>

// An integer picked by dragging along a track; the knob glides to its target and the fill follows the
// knob. The slider keeps every finger it takes until that finger ends.

namespace Marrowtide
{
class FillBar;
class TextLabel;

class UiSlider;

// Slider, new value, animated.
class UiSliderValueHandler : public System::MulticastDelegate
{
    PLIMO_CLASS(UiSliderValueHandler, System::MulticastDelegate)
public:
    void Invoke(brenic::Ref<UiSlider> slider, int32_t value, bool animated);
};

class UiSlider : public UiElement, public IUiTouchReceiver
{
    PLIMO_CLASS(UiSlider, UiElement)
public:
    using ValueHandler = UiSliderValueHandler;

    static constexpr float kDefaultGlideSpeed = 1280.0f;
    // Whole part, then the tenths digit.
    static const char* const kTenthsFormat;

    void Ctor();
    void add_ValueChanged(brenic::Ref<ValueHandler> handler);
    void remove_ValueChanged(brenic::Ref<ValueHandler> handler);

    int32_t get_Value() { return value; }
    void set_Value(int32_t v) { value = v; }
    bool get_Locked() { return locked; }
    void set_Locked(bool v) { locked = v; }

    PlimoEngine::Rect GetRect();
    int32_t GetOrder() override { return UiElement::GetOrder(); }
    bool HitTest(PlimoEngine::Ray ray) override;
    bool HandleTouch(UiTouch touch) override;
    void SetValue(int32_t newValue, bool animated);

    brenic::Ref<ValueHandler> ValueChanged;
    brenic::Ref<UiElement> knob;
    brenic::Ref<TextLabel> valueLabel;
    brenic::Ref<FillBar> fill;
    float width;
    float height;
    float trackLength;
    int32_t minValue;
    int32_t maxValue;
    int32_t value;
    float glideSpeed;
    bool tenths;
    bool locked;
    PlimoEngine::Vector3 knobTarget;

private:
    void Update();
    void FollowKnob();
};
} // namespace Marrowtide
