#pragma once

#include "Managed/PlimoEngine/Animation/AnimationComponents.h"
#include "Managed/PlimoEngine/Animation/AnimatorStateRecords.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

#include <cstdint>

// The base of scripts the animator attaches to its states and calls back by name; every callback is
// empty, so a subclass overrides only the ones it needs. The controller playable arrives as an object
// until the playable records exist.

namespace PlimoEngine
{
class StateMachineBehaviour : public ScriptableObject
{
    PLIMO_CLASS(StateMachineBehaviour, ScriptableObject)
public:
    void Ctor() { ScriptableObject::Ctor(); }

    virtual void OnStateEnter(brenic::Ref<Animator>, AnimatorStateInfo, int32_t) {}
    virtual void OnStateUpdate(brenic::Ref<Animator>, AnimatorStateInfo, int32_t) {}
    virtual void OnStateExit(brenic::Ref<Animator>, AnimatorStateInfo, int32_t) {}
    virtual void OnStateMove(brenic::Ref<Animator>, AnimatorStateInfo, int32_t) {}
    virtual void OnStateIK(brenic::Ref<Animator>, AnimatorStateInfo, int32_t) {}
    virtual void OnStateMachineEnter(brenic::Ref<Animator>, int32_t) {}
    virtual void OnStateMachineExit(brenic::Ref<Animator>, int32_t) {}
    virtual void OnStateEnterWithController(brenic::Ref<Animator>, AnimatorStateInfo, int32_t,
                                            brenic::Ref<System::Object>)
    {
    }
    virtual void OnStateUpdateWithController(brenic::Ref<Animator>, AnimatorStateInfo, int32_t,
                                             brenic::Ref<System::Object>)
    {
    }
    virtual void OnStateExitWithController(brenic::Ref<Animator>, AnimatorStateInfo, int32_t,
                                           brenic::Ref<System::Object>)
    {
    }
    virtual void OnStateMoveWithController(brenic::Ref<Animator>, AnimatorStateInfo, int32_t,
                                           brenic::Ref<System::Object>)
    {
    }
    virtual void OnStateIKWithController(brenic::Ref<Animator>, AnimatorStateInfo, int32_t,
                                         brenic::Ref<System::Object>)
    {
    }
    virtual void OnStateMachineEnterWithController(brenic::Ref<Animator>, int32_t,
                                                   brenic::Ref<System::Object>)
    {
    }
    virtual void OnStateMachineExitWithController(brenic::Ref<Animator>, int32_t, brenic::Ref<System::Object>)
    {
    }
};

// Documentation data only: the source text of an optional parameter's default.
class ParameterDefaultAttribute : public System::Attribute
{
    PLIMO_CLASS(ParameterDefaultAttribute, System::Attribute)
public:
    void CtorValue(brenic::Ref<System::Object> value) { m_Value = value; }
    brenic::Ref<System::Object> get_Value() { return m_Value; }
    bool Equals(brenic::Ref<System::Object> o);
    int32_t GetHashCode();

    brenic::Ref<System::Object> m_Value;
};

// Marks the shorter overloads that exist only to supply defaults.
class DefaultOverloadAttribute : public System::Attribute
{
    PLIMO_CLASS(DefaultOverloadAttribute, System::Attribute)
};
} // namespace PlimoEngine
