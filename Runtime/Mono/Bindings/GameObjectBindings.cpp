/*
 * Gives scripts access to native game objects: a call on an existing object resolves its managed
 * wrapper through GameObjectOf, works on the native GameObject and hands back a plain value or
 * another wrapper. Creation and path search start without a native object and end by tying one to
 * a wrapper. The tag calls that take a name go through TagOfName first and touch the object only
 * if the name gave a tag.
 */
#include "Runtime/Mono/Behaviours/GameObjectCreation.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/GameObjects/GameObjectQueries.h"
#include "Runtime/SceneGraph/Tags/TagManager.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

// PlimoEngine.GameObject: transform, layer, tag, active state, creation, adding components and finding
// by path.

namespace
{
GameObject& GameObjectOf(ScriptingObjectPtr self)
{
    // Yields a reference, so the bindings below use the result without a null test of their own.
    return Scripting::RequireInstance<GameObject>(self);
}

// The tag lookup logs against the game object before its wrapper is resolved (and may raise).
int32_t TagOfName(ScriptingObjectPtr self, ScriptingStringPtr tag)
{
    // Held in a local so that the pointer from c_str() stays valid for the whole lookup. A result
    // of -1 means no tag, and both callers test for it.
    const core::string name = ToUTF8(tag);
    return TagFromNameForScript(name.c_str(), Scripting::GetCachedNativePointer(self));
}
} // namespace

namespace PlimoBindings
{
ScriptingObjectPtr GameObject_get_transform(ScriptingObjectPtr self)
{
    return Scripting::GetOrCreateScriptingWrapper(GameObjectOf(self).GetTransformComponent());
}
PLIMO_REGISTER_BINDING(GameObject, get_transform, GameObject_get_transform)

int32_t GameObject_get_layer(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(GameObjectOf(self).GetLayer());
}
PLIMO_REGISTER_BINDING(GameObject, get_layer, GameObject_get_layer)

void GameObject_set_layer(ScriptingObjectPtr self, int32_t layer)
{
    // Negative layers come out of the unsigned test as out of range.
    GameObjectOf(self).SetLayer(static_cast<uint32_t>(layer));
}
PLIMO_REGISTER_BINDING(GameObject, set_layer, GameObject_set_layer)

void GameObject_SetActive(ScriptingObjectPtr self, bool active)
{
    GameObject& gameObject = GameObjectOf(self);
    if (active)
        gameObject.Activate();
    else
        gameObject.Deactivate(0);
}
PLIMO_REGISTER_BINDING(GameObject, SetActive, GameObject_SetActive)

bool GameObject_get_activeSelf(ScriptingObjectPtr self)
{
    return GameObjectOf(self).IsActive();
}
PLIMO_REGISTER_BINDING(GameObject, get_activeSelf, GameObject_get_activeSelf)

ScriptingStringPtr GameObject_get_tag(ScriptingObjectPtr self)
{
    GameObject& gameObject = GameObjectOf(self);
    TagManager* tags = GetTagManager();
    // A missing tag manager and a tag without a name both give an empty string here, so both end
    // in the one exception below.
    const core::string name = tags != nullptr ? tags->NameOfTag(gameObject.GetTag()) : core::string();
    if (name.empty())
        Scripting::RaisePlimoException("GameObject has undefined tag!");
    return ScriptingStringNewWithLength(name.c_str(), name.size());
}
PLIMO_REGISTER_BINDING(GameObject, get_tag, GameObject_get_tag)

void GameObject_set_tag(ScriptingObjectPtr self, ScriptingStringPtr tag)
{
    // On -1 the object keeps the tag it had, and its wrapper is not resolved at all.
    const int32_t value = TagOfName(self, tag);
    if (value != -1)
        GameObjectOf(self).SetTag(static_cast<uint32_t>(value));
}
PLIMO_REGISTER_BINDING(GameObject, set_tag, GameObject_set_tag)

bool GameObject_CompareTag(ScriptingObjectPtr self, ScriptingStringPtr tag)
{
    const int32_t value = TagOfName(self, tag);
    // The -1 test has to come first: cast to unsigned, -1 becomes 4294967295 and would equal a tag
    // of that value.
    return value != -1 && static_cast<uint32_t>(value) == GameObjectOf(self).GetTag();
}
PLIMO_REGISTER_BINDING(GameObject, CompareTag, GameObject_CompareTag)

ScriptingObjectPtr GameObject_Internal_AddComponentWithType(ScriptingObjectPtr self, System::Type* type)
{
    return Scripting::AddComponentOfManagedType(GameObjectOf(self), type);
}
PLIMO_REGISTER_BINDING(GameObject, Internal_AddComponentWithType, GameObject_Internal_AddComponentWithType)

ScriptingObjectPtr GameObject_Internal_CreateGameObject(ScriptingObjectPtr wrapper, ScriptingStringPtr name)
{
    GameObject* gameObject;
    // A null name is passed on as null and not turned into an empty string, so CreateGameObject
    // can tell the two apart.
    if (name == nullptr)
        gameObject = &Scripting::CreateGameObject(nullptr);
    else
    {
        const core::string text = ToUTF8(name);
        gameObject = &Scripting::CreateGameObject(text.c_str());
    }
    // The managed object exists already and is the one passed in, so it is connected to the new
    // native object; no second wrapper is asked for.
    return Scripting::ConnectScriptingWrapper(wrapper, gameObject);
}
PLIMO_REGISTER_BINDING(GameObject, Internal_CreateGameObject, GameObject_Internal_CreateGameObject)

ScriptingObjectPtr GameObject_Find(ScriptingStringPtr name)
{
    const core::string path = ToUTF8(name);
    Transform* found = FindTransformByPath(path.c_str());
    // A path that leads nowhere is passed on as a null object; nothing is raised here.
    return Scripting::GetOrCreateScriptingWrapper(found != nullptr ? found->GetGameObjectPtr() : nullptr);
}
PLIMO_REGISTER_BINDING(GameObject, Find, GameObject_Find)
} // namespace PlimoBindings
