#pragma once

#include "Managed/PlimoEngine/Animation/AnimationComponents.h"
#include "Managed/PlimoEngine/Animation/AnimatorControllerParameter.h"
#include "Managed/PlimoEngine/Animation/AnimatorStateRecords.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// What a clip's event marker hands to the method it names: the parameters, how the call is sent and who
// fired it. Only the engine sets the source.

namespace PlimoEngine
{
class AnimationEvent : public System::Object
{
    PLIMO_CLASS(AnimationEvent, System::Object)
public:
    enum Source : int32_t
    {
        kSourceNone = 0,
        kSourceLegacy = 1,
        kSourceAnimator = 2,
    };

    void Ctor();

    float get_time() { return m_Time; }
    void set_time(float value) { m_Time = value; }
    brenic::Ref<System::String> get_functionName() { return m_FunctionName; }
    void set_functionName(brenic::Ref<System::String> value) { m_FunctionName = value; }
    brenic::Ref<System::String> get_stringParameter() { return m_StringParameter; }
    void set_stringParameter(brenic::Ref<System::String> value) { m_StringParameter = value; }
    // The old name of the string parameter.
    brenic::Ref<System::String> get_data() { return m_StringParameter; }
    void set_data(brenic::Ref<System::String> value) { m_StringParameter = value; }
    brenic::Ref<Object> get_objectReferenceParameter() { return m_ObjectReferenceParameter; }
    void set_objectReferenceParameter(brenic::Ref<Object> value) { m_ObjectReferenceParameter = value; }
    float get_floatParameter() { return m_FloatParameter; }
    void set_floatParameter(float value) { m_FloatParameter = value; }
    int32_t get_intParameter() { return m_IntParameter; }
    void set_intParameter(int32_t value) { m_IntParameter = value; }
    int32_t get_messageOptions() { return m_MessageOptions; }
    void set_messageOptions(int32_t value) { m_MessageOptions = value; }
    bool get_isFiredByLegacy() { return m_Source == kSourceLegacy; }
    bool get_isFiredByAnimator() { return m_Source == kSourceAnimator; }
    // These three log when the event came from the other kind of component, and answer all the same.
    brenic::Ref<AnimationState> get_animationState();
    AnimatorStateInfo get_animatorStateInfo();
    AnimatorClipInfo get_animatorClipInfo();
    int32_t GetHashCode();

    float m_Time;
    brenic::Ref<System::String> m_FunctionName;
    brenic::Ref<System::String> m_StringParameter;
    brenic::Ref<Object> m_ObjectReferenceParameter;
    float m_FloatParameter;
    int32_t m_IntParameter;
    int32_t m_MessageOptions;
    int32_t m_Source;
    brenic::Ref<AnimationState> m_StateSender;
    AnimatorStateInfo m_AnimatorStateInfo;
    AnimatorClipInfo m_AnimatorClipInfo;
};
} // namespace PlimoEngine
