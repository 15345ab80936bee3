#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Animation curves and their keys. A curve owns an engine curve, made by its constructor and freed by
// Cleanup, which its finaliser calls; the engine clears the pointer, so a second Cleanup frees nothing.

namespace PlimoEngine
{
struct Keyframe
{
    PLIMO_VALUE_TYPE(Keyframe)
public:
    void Ctor(float time, float value) { Ctor(time, value, 0.0f, 0.0f); }
    void Ctor(float time, float value, float inSlope, float outSlope)
    {
        m_Time = time;
        m_Value = value;
        m_InTangent = inSlope;
        m_OutTangent = outSlope;
    }
    float get_time() const { return m_Time; }
    void set_time(float value) { m_Time = value; }
    float get_value() const { return m_Value; }
    void set_value(float value) { m_Value = value; }
    float get_inSlope() const { return m_InTangent; }
    void set_inSlope(float value) { m_InTangent = value; }
    float get_outSlope() const { return m_OutTangent; }
    void set_outSlope(float value) { m_OutTangent = value; }

    float m_Time;
    float m_Value;
    float m_InTangent;
    float m_OutTangent;
};

class AnimationCurve : public System::Object
{
    PLIMO_CLASS(AnimationCurve, System::Object)
public:
    void Ctor();
    void CtorKeys(brenic::Ref<brenic::Array<Keyframe>> keys);
    static brenic::Ref<AnimationCurve> New(brenic::Ref<brenic::Array<Keyframe>> keys);
    void Cleanup();
    void Finalize() override;
    float Evaluate(float time);
    void Init(brenic::Ref<brenic::Array<Keyframe>> keys);

    void* m_Ptr;
};
} // namespace PlimoEngine
