/*
 * Registers bindings for vector, quaternion, matrix and random calls with the runtime, and adds a
 * frame time that tests control. The test environment calls RegisterMathBindings once, after the
 * runtime has been initialised.
 */
#include "Managed/PlimoEngine/Tests/MathBindings.h"

#include "Platform/Brenic/InternalCalls.h"

namespace PlimoBindings
{
// Declared by hand rather than through a header, so each name and signature has to match its
// definition exactly or the program will not link.
void Register_Vector3_INTERNAL_CALL_Slerp();
void Register_Quaternion_INTERNAL_CALL_Slerp();
void Register_Quaternion_INTERNAL_CALL_Lerp();
void Register_Quaternion_INTERNAL_CALL_FromToRotation();
void Register_Quaternion_INTERNAL_CALL_LookRotation();
void Register_Quaternion_INTERNAL_CALL_Inverse();
void Register_Quaternion_INTERNAL_CALL_Internal_ToEulerRad();
void Register_Quaternion_INTERNAL_CALL_Internal_FromEulerRad();
void Register_Matrix4x4_INTERNAL_CALL_Inverse();
void Register_Matrix4x4_INTERNAL_CALL_TRS();
void Register_Random_get_value();
void Register_Random_Range();
void Register_Random_RandomRangeInt();
void Register_Random_INTERNAL_get_insideUnitSphere();
} // namespace PlimoBindings

namespace PlimoEngineTesting
{
namespace
{
// Keeps its value from test to test; a case that depends on a particular frame time has to set it
// first.
float s_DeltaTime = 0.02f;

float GetDeltaTime()
{
    return s_DeltaTime;
}
} // namespace

void SetTestDeltaTime(float seconds)
{
    s_DeltaTime = seconds;
}

void RegisterMathBindings()
{
    using namespace PlimoBindings;
    Register_Vector3_INTERNAL_CALL_Slerp();
    Register_Quaternion_INTERNAL_CALL_Slerp();
    Register_Quaternion_INTERNAL_CALL_Lerp();
    Register_Quaternion_INTERNAL_CALL_FromToRotation();
    Register_Quaternion_INTERNAL_CALL_LookRotation();
    Register_Quaternion_INTERNAL_CALL_Inverse();
    Register_Quaternion_INTERNAL_CALL_Internal_ToEulerRad();
    Register_Quaternion_INTERNAL_CALL_Internal_FromEulerRad();
    Register_Matrix4x4_INTERNAL_CALL_Inverse();
    Register_Matrix4x4_INTERNAL_CALL_TRS();
    Register_Random_get_value();
    Register_Random_Range();
    Register_Random_RandomRangeInt();
    Register_Random_INTERNAL_get_insideUnitSphere();
    // The getter reads the variable at every call, so SetTestDeltaTime takes effect without
    // registering again.
    brenic::AddInternalCall("PlimoEngine.Time::get_deltaTime", &GetDeltaTime);
}
} // namespace PlimoEngineTesting
