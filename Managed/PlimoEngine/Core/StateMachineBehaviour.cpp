/*
 * Registers the animator's state callback base and two attributes with the managed class system,
 * and gives the attribute that carries a default value its comparison by value. The callbacks are
 * empty virtuals in the header, so the logic here is Equals and GetHashCode, both of which work on
 * the object held in m_Value.
 */
#include "Managed/PlimoEngine/Core/StateMachineBehaviour.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/Describe.h"

using PlimoEngine::ParameterDefaultAttribute;
using PlimoEngine::StateMachineBehaviour;

bool ParameterDefaultAttribute::Equals(brenic::Ref<System::Object> o)
{
    if (!o || !brenic::IsInstanceOf(o.GetObject(), brenic::ClassOf<ParameterDefaultAttribute>()))
        return false;
    // The cast relies on the instance test above. The held value may be null, which the next test
    // settles before any comparison of contents.
    System::Object* other = static_cast<ParameterDefaultAttribute*>(o.Get())->m_Value.GetObject();
    if (!m_Value)
        return other == nullptr;
    return brenic::KeysEqual(m_Value.GetObject(), other);
}

int32_t ParameterDefaultAttribute::GetHashCode()
{
    return brenic::HashKey(m_Value ? m_Value.GetObject() : this);
}

// The C++ names end in WithController but are registered without the suffix, so each forms an
// overload of its shorter callback and differs by the trailing object parameter. Separate C++
// names also let a member pointer name one function without a cast.
PLIMO_DESCRIBE(StateMachineBehaviour, kPlimoEngineImage, "PlimoEngine", "StateMachineBehaviour")
{
    // The callbacks without a controller are messages, which the describe block lists by itself.
    d.Method("OnStateEnter", &StateMachineBehaviour::OnStateEnterWithController);
    d.Method("OnStateUpdate", &StateMachineBehaviour::OnStateUpdateWithController);
    d.Method("OnStateExit", &StateMachineBehaviour::OnStateExitWithController);
    d.Method("OnStateMove", &StateMachineBehaviour::OnStateMoveWithController);
    d.Method("OnStateIK", &StateMachineBehaviour::OnStateIKWithController);
    d.Method("OnStateMachineEnter", &StateMachineBehaviour::OnStateMachineEnterWithController);
    d.Method("OnStateMachineExit", &StateMachineBehaviour::OnStateMachineExitWithController);
}

PLIMO_DESCRIBE(ParameterDefaultAttribute, kPlimoEngineImage, "PlimoEngine", "ParameterDefaultAttribute")
{
    d.Field("m_Value", &ParameterDefaultAttribute::m_Value);
    d.Method(".ctor", &ParameterDefaultAttribute::CtorValue);
    d.Method("get_Value", &ParameterDefaultAttribute::get_Value);
    d.Method("Equals", &ParameterDefaultAttribute::Equals);
    d.Method("GetHashCode", &ParameterDefaultAttribute::GetHashCode);
}

// Nothing to describe: the attribute holds no data, and its presence is the whole message.
PLIMO_DESCRIBE(PlimoEngine::DefaultOverloadAttribute, kPlimoEngineImage, "PlimoEngine",
               "DefaultOverloadAttribute")
{
}
