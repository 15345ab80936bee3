/*
 * Computes an axis value from the InputManager's keys, mouse delta or joystick rows, and keeps the
 * name hash in step with the name. Key axes build on the value of the previous frame, while mouse
 * and joystick axes replace it. The stored value already has inversion applied, so Update removes
 * it on entry and puts it back on exit.
 */
#include "Runtime/PlayerLoop/Input/InputAxis.h"

#include "Runtime/PlayerLoop/Input/InputManager.h"

#include <algorithm>

uint32_t HashAxisName(const char* text, size_t length)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; ++i)
    {
        // The cast stops a negative char from sign-extending into the upper hash bits.
        hash ^= static_cast<uint8_t>(text[i]);
        hash *= 16777619u;
    }
    return hash;
}

InputAxis::InputAxis()
    : m_NameHash(0), positiveButton(0), negativeButton(0), altPositiveButton(0), altNegativeButton(0),
      joyNum(0), type(kAxisKeyOrButton), value(0.0f), axis(0), gravity(0.0f), dead(0.001f), sensitivity(0.1f),
      snap(false), invert(false)
{
    RehashName();
}

InputAxis::InputAxis(const char* name) : InputAxis()
{
    SetName(name);
}

void InputAxis::SetName(const char* name)
{
    m_Name = name != nullptr ? name : "";
    RehashName();
}

void InputAxis::Update(const InputManager& input, float deltaTime)
{
    // An inverted axis at raw 0.5 is stored as -0.5; the ramp, snap and gravity steps below need
    // the raw sign.
    if (invert)
        value = -value;

    switch (type)
    {
    case kAxisKeyOrButton:
    {
        const bool positive = input.GetKey(positiveButton) || input.GetKey(altPositiveButton);
        const bool negative = input.GetKey(negativeButton) || input.GetKey(altNegativeButton);
        // With both directions held the value freezes: neither the ramp nor gravity applies.
        if (positive && negative)
            break;
        if (positive)
        {
            // Snapping uses up this update; the ramp away from 0 starts with the next one.
            if (snap && value < 0.0f)
                value = 0.0f;
            else
            {
                // With sensitivity 3 and a 0.02 s frame the step is 0.06, so 0 reaches 1 in 17
                // frames.
                value += deltaTime * sensitivity;
                // Driving back from the other side of 0 also gets the pull of gravity.
                if (value < 0.0f)
                    value += deltaTime * gravity;
            }
            value = std::min(value, 1.0f);
        }
        else if (negative)
        {
            if (snap && value > 0.0f)
                value = 0.0f;
            else
            {
                value -= deltaTime * sensitivity;
                if (value > 0.0f)
                    value -= deltaTime * gravity;
            }
            value = std::max(value, -1.0f);
        }
        else if (gravity != 0.0f)
        {
            // Clamping at 0 stops a large gravity from overshooting: 1000 over 0.02 s is a step of
            // 20, which takes 1 straight to 0.
            if (value > 0.0f)
                value = std::max(value - gravity * deltaTime, 0.0f);
            else if (value < 0.0f)
                value = std::min(value + gravity * deltaTime, 0.0f);
        }
        break;
    }
    case kAxisMouseMovement:
    {
        // Axis 3 reads component 2, and axis 2 falls to the default, component 3.
        int component;
        switch (axis)
        {
        case 0:
            component = 0;
            break;
        case 1:
            component = 1;
            break;
        case 3:
            component = 2;
            break;
        default:
            component = 3;
            break;
        }
        // The delta is already a per-frame amount, so it is neither scaled by time nor clamped.
        value = input.GetMouseDelta(component) * sensitivity;
        break;
    }
    case kAxisJoystick:
    {
        // Sensitivity applies before the dead zone, and the rest of the range is stretched to
        // start at 0: with dead 0.19, a v of 0.595 gives 0.405 / 0.81 = 0.5.
        const float v = input.GetJoystickAxis(joyNum, axis) * sensitivity;
        if (v > 1.0f)
            value = 1.0f;
        else if (v < -1.0f)
            value = -1.0f;
        else if (-dead < v && v < dead)
            value = 0.0f;
        else if (dead >= 1.0f)
            // Full deflection with a dead zone of the whole range: the rescale would divide 0 by 0.
            value = v > 0.0f ? 1.0f : -1.0f;
        else if (v > 0.0f)
            value = (v - dead) / (1.0f - dead);
        else
            value = -((-v - dead) / (1.0f - dead));
        break;
    }
    default:
        break;
    }

    if (invert)
        value = -value;
}
