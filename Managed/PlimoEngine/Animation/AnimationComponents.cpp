/*
 * Carries the Animator calls of game code across to the engine: each method looks up an internal
 * call under its managed signature and passes it the arguments. The ID methods do the work for the
 * shorter ones in the header, such as GetFloat, which only forward to them. Parameter ids come
 * from StringToHash, so a caller can hash a name once and then read or write by number. The
 * describe blocks at the end register the classes and Animator's methods under their managed
 * names.
 */
#include "Managed/PlimoEngine/Animation/AnimationComponents.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Runtime/Animation/Animator/AnimatorInfo.h"

#include <cstring>

using brenic::Ref;
using PlimoEngine::Animator;

PlimoEngine::AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int32_t layerIndex)
{
    // The leading :: picks the engine's own record, which the call returns by value; the one in
    // PlimoEngine is a separate type. The compiler can't compare this pointer type with the
    // engine's function, so a change of signature there must be repeated here by hand.
    const ::AnimatorStateInfo native =
        PLIMO_ICALL("PlimoEngine.Animator::GetCurrentAnimatorStateInfo(System.Int32)",
                    ::AnimatorStateInfo(*)(System::Object*, int32_t))(this, layerIndex);
    PlimoEngine::AnimatorStateInfo info;
    // The bytes are copied as they lie, so both records need the same fields in the same order,
    // and the engine's must be at least sizeof info long.
    std::memcpy(&info, &native, sizeof info);
    return info;
}

PlimoEngine::AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int32_t layerIndex)
{
    const ::AnimatorStateInfo native =
        PLIMO_ICALL("PlimoEngine.Animator::GetNextAnimatorStateInfo(System.Int32)",
                    ::AnimatorStateInfo(*)(System::Object*, int32_t))(this, layerIndex);
    PlimoEngine::AnimatorStateInfo info;
    std::memcpy(&info, &native, sizeof info);
    return info;
}

void Animator::set_speed(float value)
{
    PLIMO_ICALL("PlimoEngine.Animator::set_speed(System.Single)", void (*)(System::Object*, float))
    (this, value);
}

int32_t Animator::StringToHash(Ref<System::String> name)
{
    // A static method, so no object goes in front of the name, unlike in the other calls here.
    return PLIMO_ICALL("PlimoEngine.Animator::StringToHash(System.String)",
                       int32_t(*)(System::String*))(name.Get());
}

void Animator::SetFloatID(int32_t id, float value)
{
    PLIMO_ICALL("PlimoEngine.Animator::SetFloatID(System.Int32,System.Single)",
                void (*)(System::Object*, int32_t, float))
    (this, id, value);
}

float Animator::GetFloatID(int32_t id)
{
    return PLIMO_ICALL("PlimoEngine.Animator::GetFloatID(System.Int32)",
                       float (*)(System::Object*, int32_t))(this, id);
}

void Animator::SetBoolID(int32_t id, bool value)
{
    PLIMO_ICALL("PlimoEngine.Animator::SetBoolID(System.Int32,System.Boolean)",
                void (*)(System::Object*, int32_t, bool))
    (this, id, value);
}

void Animator::SetTriggerID(int32_t id)
{
    PLIMO_ICALL("PlimoEngine.Animator::SetTriggerID(System.Int32)", void (*)(System::Object*, int32_t))
    (this, id);
}

bool Animator::GetBoolID(int32_t id)
{
    return PLIMO_ICALL("PlimoEngine.Animator::GetBoolID(System.Int32)",
                       bool (*)(System::Object*, int32_t))(this, id);
}

PLIMO_DESCRIBE(Animator, kPlimoEngineImage, "PlimoEngine", "Animator")
{
    d.Method("GetFloat", &Animator::GetFloat);
    d.Method("SetFloat", &Animator::SetFloat);
    d.Method("SetBool", &Animator::SetBool);
    d.Method("SetTrigger", &Animator::SetTrigger);
    d.Method("GetCurrentAnimatorStateInfo", &Animator::GetCurrentAnimatorStateInfo);
    d.Method("GetNextAnimatorStateInfo", &Animator::GetNextAnimatorStateInfo);
    d.Method("GetBool", &Animator::GetBool);
    d.Method("GetBoolID", &Animator::GetBoolID);
    d.Method("set_speed", &Animator::set_speed);
    d.Method("StringToHash", &Animator::StringToHash);
    d.Method("SetFloatID", &Animator::SetFloatID);
    d.Method("GetFloatID", &Animator::GetFloatID);
    d.Method("SetBoolID", &Animator::SetBoolID);
    d.Method("SetTriggerID", &Animator::SetTriggerID);
}
// The bodies from here on are empty because these classes declare no fields or methods of their
// own to register.
PLIMO_DESCRIBE(PlimoEngine::AnimationState, kPlimoEngineImage, "PlimoEngine", "AnimationState")
{
}
PLIMO_DESCRIBE(PlimoEngine::Motion, kPlimoEngineImage, "PlimoEngine", "Motion")
{
}
PLIMO_DESCRIBE(PlimoEngine::AnimationClip, kPlimoEngineImage, "PlimoEngine", "AnimationClip")
{
}
PLIMO_DESCRIBE(PlimoEngine::RuntimeAnimatorController, kPlimoEngineImage, "PlimoEngine",
               "RuntimeAnimatorController")
{
}
PLIMO_DESCRIBE(PlimoEngine::AvatarMask, kPlimoEngineImage, "PlimoEngine", "AvatarMask")
{
}
