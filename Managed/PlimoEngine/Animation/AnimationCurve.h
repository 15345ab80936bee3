#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Animation curves and their keys. A curve owns an engine curve, made by its constructor and freed by
// its finaliser.

namespace PlimoEngine
{
struct Keyframe
{
    PLIMO_VALUE_TYPE(Keyframe)
public:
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
    void Finalize() override;
    float Evaluate(float time);

    void* m_Ptr;
};
} // namespace PlimoEngine
