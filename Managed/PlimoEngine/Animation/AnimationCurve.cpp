/*
 * Builds, evaluates and frees the engine curve that stands behind a managed AnimationCurve. Both
 * constructors and New end in Init, which hands the keys to the engine; Evaluate works on the
 * curve made there, and Finalize calls Cleanup to free it. The engine calls take the managed
 * object itself, so Init has to come before Evaluate.
 */
#include "Managed/PlimoEngine/Animation/AnimationCurve.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Runtime.h"

using PlimoEngine::AnimationCurve;
using PlimoEngine::Keyframe;

void AnimationCurve::Ctor()
{
    // Null keys go on to the engine's Init as they are; nothing here replaces them with an empty
    // array.
    CtorKeys(nullptr);
}

void AnimationCurve::CtorKeys(brenic::Ref<brenic::Array<Keyframe>> keys)
{
    Init(keys);
}

brenic::Ref<AnimationCurve> AnimationCurve::New(brenic::Ref<brenic::Array<Keyframe>> keys)
{
    // The constructor with keys instead of the one without.
    brenic::Ref<AnimationCurve> curve =
        brenic::Ref<AnimationCurve>::FromObject(brenic::NewObject(brenic::ClassOf<AnimationCurve>()));
    // Init runs inside this call, so the object has its engine curve before the caller first sees
    // it.
    curve->CtorKeys(keys);
    return curve;
}

void AnimationCurve::Init(brenic::Ref<brenic::Array<Keyframe>> keys)
{
    PLIMO_ICALL("PlimoEngine.AnimationCurve::Init(PlimoEngine.Keyframe[])",
                void (*)(System::Object*, System::Array*))
    (this, keys.Get());
}

void AnimationCurve::Cleanup()
{
    PLIMO_ICALL("PlimoEngine.AnimationCurve::Cleanup()", void (*)(System::Object*))(this);
}

void AnimationCurve::Finalize()
{
    // The base finaliser runs whatever Cleanup does; what Cleanup raised goes on afterwards.
    try
    {
        Cleanup();
    }
    catch (const brenic::ManagedException&)
    {
        System::Object::Finalize();
        // Rethrows the same exception. The base finaliser has already run in this branch and the
        // call after the try is skipped, so it runs once on either way out.
        throw;
    }
    System::Object::Finalize();
}

float AnimationCurve::Evaluate(float time)
{
    return PLIMO_ICALL("PlimoEngine.AnimationCurve::Evaluate(System.Single)",
                       float (*)(System::Object*, float))(this, time);
}

PLIMO_DESCRIBE(AnimationCurve, kPlimoEngineImage, "PlimoEngine", "AnimationCurve")
{
    d.Field("m_Ptr", &AnimationCurve::m_Ptr);
    d.Method(".ctor", &AnimationCurve::CtorKeys);
    d.Method("Cleanup", &AnimationCurve::Cleanup);
    d.Method("Evaluate", &AnimationCurve::Evaluate);
    d.Method("Init", &AnimationCurve::Init);
}

PLIMO_DESCRIBE_VALUE_TYPE(Keyframe, kPlimoEngineImage, "PlimoEngine", "Keyframe")
{
    d.Field("m_Time", &Keyframe::m_Time);
    d.Field("m_Value", &Keyframe::m_Value);
    d.Field("m_InTangent", &Keyframe::m_InTangent);
    d.Field("m_OutTangent", &Keyframe::m_OutTangent);
    // Keyframe::Ctor is overloaded, so its address needs the cast to say which one is meant. Both
    // are registered as .ctor and differ by their parameters; the one with two floats sets both
    // slopes to 0.
    d.Method(".ctor", static_cast<void (Keyframe::*)(float, float)>(&Keyframe::Ctor));
    d.Method(".ctor", static_cast<void (Keyframe::*)(float, float, float, float)>(&Keyframe::Ctor));
    d.Method("get_time", &Keyframe::get_time);
    d.Method("set_time", &Keyframe::set_time);
    d.Method("get_value", &Keyframe::get_value);
    d.Method("set_value", &Keyframe::set_value);
    d.Method("get_inSlope", &Keyframe::get_inSlope);
    d.Method("set_inSlope", &Keyframe::set_inSlope);
    d.Method("get_outSlope", &Keyframe::get_outSlope);
    d.Method("set_outSlope", &Keyframe::set_outSlope);
}
