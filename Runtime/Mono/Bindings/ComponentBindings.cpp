#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

// PlimoEngine.Component, Behaviour and the MonoBehaviour calls that need no scripting service.

namespace
{
Component& ComponentOf(ScriptingObjectPtr self)
{
    return Scripting::RequireInstance<Component>(self);
}

Behaviour& BehaviourOf(ScriptingObjectPtr self)
{
    return Scripting::RequireInstance<Behaviour>(self);
}

MonoBehaviour& ScriptOf(ScriptingObjectPtr self)
{
    return Scripting::RequireInstance<MonoBehaviour>(self);
}
} // namespace

namespace PlimoBindings
{
ScriptingObjectPtr Component_get_transform(ScriptingObjectPtr self)
{
    GameObject* gameObject = ComponentOf(self).GetGameObjectPtr();
    if (gameObject == nullptr)
        Scripting::RaisePlimoException("The component is not attached to any game object!");
    return Scripting::GetOrCreateScriptingWrapper(gameObject->GetTransformComponent());
}
PLIMO_REGISTER_BINDING(Component, get_transform, Component_get_transform)

ScriptingObjectPtr Component_get_gameObject(ScriptingObjectPtr self)
{
    return Scripting::GetOrCreateScriptingWrapper(ComponentOf(self).GetGameObjectPtr());
}
PLIMO_REGISTER_BINDING(Component, get_gameObject, Component_get_gameObject)

bool Behaviour_get_enabled(ScriptingObjectPtr self)
{
    return BehaviourOf(self).GetEnabled();
}
PLIMO_REGISTER_BINDING(Behaviour, get_enabled, Behaviour_get_enabled)

void Behaviour_set_enabled(ScriptingObjectPtr self, bool enabled)
{
    BehaviourOf(self).SetEnabled(enabled);
}
PLIMO_REGISTER_BINDING(Behaviour, set_enabled, Behaviour_set_enabled)

bool Behaviour_get_isActiveAndEnabled(ScriptingObjectPtr self)
{
    return BehaviourOf(self).IsActiveAndEnabled();
}
PLIMO_REGISTER_BINDING(Behaviour, get_isActiveAndEnabled, Behaviour_get_isActiveAndEnabled)

bool MonoBehaviour_get_useGUILayout(ScriptingObjectPtr self)
{
    return ScriptOf(self).GetUseGUILayout();
}
PLIMO_REGISTER_BINDING(MonoBehaviour, get_useGUILayout, MonoBehaviour_get_useGUILayout)

void MonoBehaviour_set_useGUILayout(ScriptingObjectPtr self, bool use)
{
    ScriptOf(self).SetUseGUILayout(use);
}
PLIMO_REGISTER_BINDING(MonoBehaviour, set_useGUILayout, MonoBehaviour_set_useGUILayout)

ScriptingStringPtr MonoBehaviour_GetScriptClassName(ScriptingObjectPtr self)
{
    const core::string name = ScriptOf(self).GetScriptClassName();
    return ScriptingStringNewWithLength(name.c_str(), name.size());
}
PLIMO_REGISTER_BINDING(MonoBehaviour, GetScriptClassName, MonoBehaviour_GetScriptClassName)
} // namespace PlimoBindings
