#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

// PlimoEngine.Component, Behaviour and the MonoBehaviour calls that need no scripting service.

namespace
{
Component& ComponentOf(PlimoEngine::Component* self)
{
    return Scripting::RequireInstance<Component>(self);
}

Behaviour& BehaviourOf(PlimoEngine::Behaviour* self)
{
    return Scripting::RequireInstance<Behaviour>(self);
}

MonoBehaviour& ScriptOf(PlimoEngine::MonoBehaviour* self)
{
    return Scripting::RequireInstance<MonoBehaviour>(self);
}
} // namespace

namespace PlimoBindings
{
PlimoEngine::Transform* Component_get_transform(PlimoEngine::Component* self)
{
    GameObject* gameObject = ComponentOf(self).GetGameObjectPtr();
    if (gameObject == nullptr)
        Scripting::RaisePlimoException("The component is not attached to any game object!");
    return Scripting::WrapperOf<PlimoEngine::Transform>(gameObject->GetTransformComponent());
}
PLIMO_REGISTER_BINDING(Component, get_transform, Component_get_transform)

PlimoEngine::GameObject* Component_get_gameObject(PlimoEngine::Component* self)
{
    return Scripting::WrapperOf<PlimoEngine::GameObject>(ComponentOf(self).GetGameObjectPtr());
}
PLIMO_REGISTER_BINDING(Component, get_gameObject, Component_get_gameObject)

bool Behaviour_get_enabled(PlimoEngine::Behaviour* self)
{
    return BehaviourOf(self).GetEnabled();
}
PLIMO_REGISTER_BINDING(Behaviour, get_enabled, Behaviour_get_enabled)

void Behaviour_set_enabled(PlimoEngine::Behaviour* self, bool enabled)
{
    BehaviourOf(self).SetEnabled(enabled);
}
PLIMO_REGISTER_BINDING(Behaviour, set_enabled, Behaviour_set_enabled)

bool Behaviour_get_isActiveAndEnabled(PlimoEngine::Behaviour* self)
{
    return BehaviourOf(self).IsActiveAndEnabled();
}
PLIMO_REGISTER_BINDING(Behaviour, get_isActiveAndEnabled, Behaviour_get_isActiveAndEnabled)

bool MonoBehaviour_get_useGUILayout(PlimoEngine::MonoBehaviour* self)
{
    return ScriptOf(self).GetUseGUILayout();
}
PLIMO_REGISTER_BINDING(MonoBehaviour, get_useGUILayout, MonoBehaviour_get_useGUILayout)

void MonoBehaviour_set_useGUILayout(PlimoEngine::MonoBehaviour* self, bool use)
{
    ScriptOf(self).SetUseGUILayout(use);
}
PLIMO_REGISTER_BINDING(MonoBehaviour, set_useGUILayout, MonoBehaviour_set_useGUILayout)

ScriptingStringPtr MonoBehaviour_GetScriptClassName(PlimoEngine::MonoBehaviour* self)
{
    const core::string name = ScriptOf(self).GetScriptClassName();
    return ScriptingStringNewWithLength(name.c_str(), name.size());
}
PLIMO_REGISTER_BINDING(MonoBehaviour, GetScriptClassName, MonoBehaviour_GetScriptClassName)
} // namespace PlimoBindings
