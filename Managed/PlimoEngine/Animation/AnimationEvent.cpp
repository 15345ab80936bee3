/*
 * Holds the parts of an animation event that are more than plain accessors: its starting state,
 * the getters that depend on who fired it, its hash and its registration. m_Source decides whether
 * the sender state or the two animator records are meaningful. The getters compare it with the
 * kind they expect, log an error on a mismatch and still return the stored value, so a caller that
 * needs to know should ask get_isFiredByLegacy or get_isFiredByAnimator first.
 */
#include "Managed/PlimoEngine/Animation/AnimationEvent.h"

#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/Math/ValueSupport.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
using PlimoEngine::AnimationEvent;

namespace
{
void ReportWrongSource(const char* message)
{
    // Logs and returns; it doesn't raise, which is why the getters below carry on to their return
    // statement after calling it.
    PlimoEngine::Debug::LogError(brenic::Strings::FromUtf8(message));
}
} // namespace

void AnimationEvent::Ctor()
{
    m_Time = 0.0f;
    // A string object and not null, because GetHashCode raises on a null function name.
    m_FunctionName = brenic::Strings::Empty();
    m_StringParameter = brenic::Strings::Empty();
    m_ObjectReferenceParameter = nullptr;
    m_FloatParameter = 0.0f;
    m_IntParameter = 0;
    m_MessageOptions = 0;
    // With this source both isFired getters answer false, and the three source-dependent getters
    // log until another source is set.
    m_Source = kSourceNone;
    m_StateSender = nullptr;
}

Ref<PlimoEngine::AnimationState> AnimationEvent::get_animationState()
{
    // An event with kSourceNone is reported too, not just one from an Animator. On a freshly
    // constructed event this logs and then returns the null sender set in Ctor.
    if (m_Source != kSourceLegacy)
        ReportWrongSource("AnimationEvent was not fired by Animation component, you shouldn't use "
                          "AnimationEvent.animationState");
    return m_StateSender;
}

PlimoEngine::AnimatorStateInfo AnimationEvent::get_animatorStateInfo()
{
    if (m_Source != kSourceAnimator)
        ReportWrongSource("AnimationEvent was not fired by Animator component, you shouldn't use "
                          "AnimationEvent.animatorStateInfo");
    // Returned by value, so changing the result leaves the event's own record as it was.
    return m_AnimatorStateInfo;
}

PlimoEngine::AnimatorClipInfo AnimationEvent::get_animatorClipInfo()
{
    if (m_Source != kSourceAnimator)
        ReportWrongSource("AnimationEvent was not fired by Animator component, you shouldn't use "
                          "AnimationEvent.animatorClipInfo");
    return m_AnimatorClipInfo;
}

int32_t AnimationEvent::GetHashCode()
{
    if (!m_FunctionName)
        brenic::RaiseNullReferenceException();
    // The sum is done unsigned because it may pass 32 bits, and unsigned arithmetic wraps where
    // signed overflow would be undefined. For hashes 2 and 5 the result is 2 * 33 + 5 = 71. Only
    // the name and the time take part, so events that differ just in their parameters hash alike.
    const uint32_t name = static_cast<uint32_t>(brenic::HashKey(m_FunctionName.Get()));
    const uint32_t time = static_cast<uint32_t>(MathSupport::FloatHash(m_Time));
    return static_cast<int32_t>(name * 33u + time);
}

PLIMO_DESCRIBE(AnimationEvent, kPlimoEngineImage, "PlimoEngine", "AnimationEvent")
{
    d.Field("m_Time", &AnimationEvent::m_Time);
    d.Field("m_FunctionName", &AnimationEvent::m_FunctionName);
    d.Field("m_StringParameter", &AnimationEvent::m_StringParameter);
    d.Field("m_ObjectReferenceParameter", &AnimationEvent::m_ObjectReferenceParameter);
    d.Field("m_FloatParameter", &AnimationEvent::m_FloatParameter);
    d.Field("m_IntParameter", &AnimationEvent::m_IntParameter);
    d.Field("m_MessageOptions", &AnimationEvent::m_MessageOptions);
    d.Field("m_Source", &AnimationEvent::m_Source);
    d.Field("m_StateSender", &AnimationEvent::m_StateSender);
    d.Field("m_AnimatorStateInfo", &AnimationEvent::m_AnimatorStateInfo);
    d.Field("m_AnimatorClipInfo", &AnimationEvent::m_AnimatorClipInfo);
    d.Method("get_time", &AnimationEvent::get_time);
    d.Method("set_time", &AnimationEvent::set_time);
    d.Method("get_functionName", &AnimationEvent::get_functionName);
    d.Method("set_functionName", &AnimationEvent::set_functionName);
    d.Method("get_stringParameter", &AnimationEvent::get_stringParameter);
    d.Method("set_stringParameter", &AnimationEvent::set_stringParameter);
    // Reads and writes m_StringParameter, so a value set through data also shows up through
    // stringParameter.
    d.Method("get_data", &AnimationEvent::get_data);
    d.Method("set_data", &AnimationEvent::set_data);
    d.Method("get_objectReferenceParameter", &AnimationEvent::get_objectReferenceParameter);
    d.Method("set_objectReferenceParameter", &AnimationEvent::set_objectReferenceParameter);
    d.Method("get_floatParameter", &AnimationEvent::get_floatParameter);
    d.Method("set_floatParameter", &AnimationEvent::set_floatParameter);
    d.Method("get_intParameter", &AnimationEvent::get_intParameter);
    d.Method("set_intParameter", &AnimationEvent::set_intParameter);
    d.Method("get_messageOptions", &AnimationEvent::get_messageOptions);
    d.Method("set_messageOptions", &AnimationEvent::set_messageOptions);
    d.Method("get_isFiredByLegacy", &AnimationEvent::get_isFiredByLegacy);
    d.Method("get_isFiredByAnimator", &AnimationEvent::get_isFiredByAnimator);
    d.Method("get_animationState", &AnimationEvent::get_animationState);
    d.Method("get_animatorStateInfo", &AnimationEvent::get_animatorStateInfo);
    d.Method("get_animatorClipInfo", &AnimationEvent::get_animatorClipInfo);
    d.Method("GetHashCode", &AnimationEvent::GetHashCode);
}
