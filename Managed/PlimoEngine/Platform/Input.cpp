/*
 * Passes input queries from game code on to the engine, each through an internal call looked up by
 * its managed signature. Simple values come back as return values, while the mouse position and
 * touches are written by the engine into a local that is then returned. The touch array is built
 * from the touch count and one GetTouch call per index. The description blocks at the end give the
 * runtime the managed names of the fields and methods.
 */
#include "Managed/PlimoEngine/Platform/Input.h"

#include "Managed/PlimoEngine/Core/NativeLayout.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Runtime.h"
#include "Platform/Touch/TouchTable.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstddef>
#include <cstring>

using brenic::Array;
using brenic::Ref;
using PlimoEngine::Input;
using PlimoEngine::Touch;

// The engine copies the platform's record over the managed one unchanged.
static_assert(sizeof(Touch) == kTouchRecordManagedBytes &&
              offsetof(Touch, m_Phase) == offsetof(TouchRecord, phase) &&
              offsetof(Touch, m_AzimuthAngle) == offsetof(TouchRecord, azimuthAngle));

Ref<System::Object> Input::s_MainGyro;

float Input::GetAxis(Ref<System::String> axisName)
{
    // The text must match the name the engine registers, and the function pointer type must match
    // the engine's function: the types in the text are not checked against it by the compiler. The
    // engine receives the bare String pointer, not the Ref.
    return PLIMO_ICALL("PlimoEngine.Input::GetAxis(System.String)",
                       float (*)(System::String*))(axisName.Get());
}

bool Input::GetMouseButton(int32_t button)
{
    return PLIMO_ICALL("PlimoEngine.Input::GetMouseButton(System.Int32)", bool (*)(int32_t))(button);
}

bool Input::GetMouseButtonDown(int32_t button)
{
    return PLIMO_ICALL("PlimoEngine.Input::GetMouseButtonDown(System.Int32)", bool (*)(int32_t))(button);
}

bool Input::GetMouseButtonUp(int32_t button)
{
    return PLIMO_ICALL("PlimoEngine.Input::GetMouseButtonUp(System.Int32)", bool (*)(int32_t))(button);
}

PlimoEngine::Vector3 Input::get_mousePosition()
{
    Vector3 result;
    // The engine writes through a pointer to its own Vector3f, so the managed Vector3 must have
    // the same layout for the components to land in result.
    PLIMO_ICALL("PlimoEngine.Input::INTERNAL_get_mousePosition(PlimoEngine.Vector3&)", void (*)(Vector3f*))
    (AsNative<Vector3f>(result));
    return result;
}

int32_t Input::get_touchCount()
{
    return PLIMO_ICALL("PlimoEngine.Input::get_touchCount()", int32_t(*)())();
}

Touch Input::GetTouch(int32_t index)
{
    Touch touch;
    // The struct has no initial values of its own, so it is zeroed before the engine gets its
    // address; no field is then left indeterminate.
    std::memset(&touch, 0, sizeof touch);
    PLIMO_ICALL("PlimoEngine.Input::INTERNAL_CALL_GetTouch(System.Int32,PlimoEngine.Touch&)",
                void (*)(int32_t, void*))
    (index, &touch);
    return touch;
}

Ref<Array<Touch>> Input::get_touches()
{
    // The count is read once and sets both the array length and the loop bound. With two touches,
    // indexes 0 and 1 are fetched by two separate engine calls; with none, the loop is skipped and
    // the array is empty.
    const int32_t count = get_touchCount();
    Ref<Array<Touch>> touches = brenic::NewArrayOf<Touch>(count);
    for (int32_t i = 0; i < count; ++i)
        touches->Data()[i] = GetTouch(i);
    return touches;
}

PLIMO_DESCRIBE_ENUM(PlimoEngine::TouchPhase, kPlimoEngineImage, "PlimoEngine", "TouchPhase")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(Touch, kPlimoEngineImage, "PlimoEngine", "Touch")
{
    // The fields are listed in the order the struct declares them, which is also the order of the
    // block the engine fills. A field added to the struct needs its line here and must still
    // satisfy the layout assertion above.
    d.Field("m_FingerId", &Touch::m_FingerId);
    d.Field("m_Position", &Touch::m_Position);
    d.Field("m_RawPosition", &Touch::m_RawPosition);
    d.Field("m_PositionDelta", &Touch::m_PositionDelta);
    d.Field("m_TimeDelta", &Touch::m_TimeDelta);
    d.Field("m_TapCount", &Touch::m_TapCount);
    d.Field("m_Phase", &Touch::m_Phase);
    d.Field("m_Type", &Touch::m_Type);
    d.Field("m_Pressure", &Touch::m_Pressure);
    d.Field("m_maximumPossiblePressure", &Touch::m_maximumPossiblePressure);
    d.Field("m_Radius", &Touch::m_Radius);
    d.Field("m_RadiusVariance", &Touch::m_RadiusVariance);
    d.Field("m_AltitudeAngle", &Touch::m_AltitudeAngle);
    d.Field("m_AzimuthAngle", &Touch::m_AzimuthAngle);
    d.Method("get_fingerId", &Touch::get_fingerId);
    d.Method("get_position", &Touch::get_position);
    d.Method("get_deltaPosition", &Touch::get_deltaPosition);
    d.Method("get_deltaTime", &Touch::get_deltaTime);
    d.Method("get_phase", &Touch::get_phase);
}

PLIMO_DESCRIBE(Input, kPlimoEngineImage, "PlimoEngine", "Input")
{
    d.StaticField("s_MainGyro", &Input::s_MainGyro);
    d.Method("GetAxis", &Input::GetAxis);
    d.Method("GetMouseButton", &Input::GetMouseButton);
    d.Method("GetMouseButtonDown", &Input::GetMouseButtonDown);
    d.Method("GetMouseButtonUp", &Input::GetMouseButtonUp);
    d.Method("get_mousePosition", &Input::get_mousePosition);
    d.Method("get_touchCount", &Input::get_touchCount);
    d.Method("GetTouch", &Input::GetTouch);
    d.Method("get_touches", &Input::get_touches);
}
