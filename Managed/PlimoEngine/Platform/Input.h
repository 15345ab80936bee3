#pragma once

#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/Describe.h" // PLIMO_DECLARE_ENUM

#include <cstdint>

// Input as game code reads it: axes, mouse buttons and position from the engine's input manager, and
// the touches the platform layer published for this frame.

namespace PlimoEngine
{
enum class TouchPhase : int32_t
{
    Began = 0,
    Moved = 1,
    Stationary = 2,
    Ended = 3,
    Canceled = 4,
};

// One touch, filled by the engine as one block of 14 fields of 32 bits.
struct Touch
{
    PLIMO_VALUE_TYPE(Touch)
public:
    int32_t get_fingerId() const { return m_FingerId; }
    Vector2 get_position() const { return m_Position; }
    Vector2 get_deltaPosition() const { return m_PositionDelta; }
    float get_deltaTime() const { return m_TimeDelta; }
    TouchPhase get_phase() const { return m_Phase; }

    int32_t m_FingerId;
    Vector2 m_Position;
    Vector2 m_RawPosition;
    Vector2 m_PositionDelta;
    float m_TimeDelta;
    int32_t m_TapCount;
    TouchPhase m_Phase;
    int32_t m_Type;
    float m_Pressure;
    float m_maximumPossiblePressure;
    float m_Radius;
    float m_RadiusVariance;
    float m_AltitudeAngle;
    float m_AzimuthAngle;
};

class Input : public System::Object
{
    PLIMO_CLASS(Input, System::Object)
public:
    static void Cctor() { s_MainGyro = nullptr; }

    // The largest absolute value among the axes of that name; 0 when none has it.
    static float GetAxis(brenic::Ref<System::String> axisName);
    // Buttons 0 to 6; others raise ArgumentException.
    static bool GetMouseButton(int32_t button);
    static bool GetMouseButtonDown(int32_t button);
    static bool GetMouseButtonUp(int32_t button);
    // z is always 0.
    static Vector3 get_mousePosition();
    static int32_t get_touchCount();
    // ArgumentException for an index outside the touches.
    static Touch GetTouch(int32_t index);
    // A new array on every call.
    static brenic::Ref<brenic::Array<Touch>> get_touches();

    // Kept for the gyroscope, which this build does not have.
    static brenic::Ref<System::Object> s_MainGyro;
};
} // namespace PlimoEngine
PLIMO_DECLARE_ENUM(PlimoEngine::TouchPhase)
