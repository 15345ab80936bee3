#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Services/ComponentSearch.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/Serialization/Preload/ProceduralLoadHooks.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"

// PlimoEngine.Resources: objects of the resource table by path.

namespace
{
bool IsOfClass(ScriptingObjectPtr wrapper, ScriptingClassPtr requested)
{
    ScriptingClassPtr klass = ScriptingObjectGetClass(wrapper);
    return klass == requested || ScriptingClassIsSubclassOf(klass, requested);
}

ScriptingObjectPtr FindComponent(GameObject& gameObject, System::Type* type)
{
    ComponentSearchRequest request;
    request.gameObject = &gameObject;
    request.type = type;
    request.single = true;
    request.includeInactive = true;
    request.typedArray = true;
    return Scripting::GetComponents(request);
}

// Paths are matched with "/" separators and lower-cased; several objects may share one path, and the
// first whose wrapper is of the type, or whose game object holds such a component, is the answer.
ScriptingObjectPtr FindResourceByPath(ScriptingStringPtr path, System::Type* type)
{
    ScriptingClassPtr requested = ScriptingClassFromSystemTypeObject(Scripting::CheckArgumentNotNull(type));
    core::string key = ToUTF8(path);
    for (size_t i = 0; i < key.size(); ++i)
    {
        if (key[i] == '\\')
            key[i] = '/';
    }
    ResourceManager& resources = GetResourceManager();
    const ResourceManager::Range range = resources.GetPathRange(key);
    for (auto entry = range.first; entry != range.second; ++entry)
    {
        Object* object = entry->second;
        if (object == nullptr)
            continue;
        resources.PreloadDependencies(object->GetInstanceID());
        ScriptingObjectPtr wrapper = Scripting::GetOrCreateScriptingWrapper(object);
        if (wrapper == nullptr)
            continue;
        if (IsOfClass(wrapper, requested))
            return wrapper;
        if (GameObject* gameObject = ObjectCast<GameObject>(object))
        {
            if (ScriptingObjectPtr component = FindComponent(*gameObject, type))
                return component;
        }
    }
    return nullptr;
}
} // namespace

namespace PlimoBindings
{
// A procedural material loaded here has its textures generated before the script sees it.
ScriptingObjectPtr Resources_Load(ScriptingStringPtr path, System::Type* type)
{
    ScriptingObjectPtr found = FindResourceByPath(path, type);
    WaitForProceduralWork();
    return found;
}
PLIMO_REGISTER_BINDING(Resources, Load, Resources_Load)
} // namespace PlimoBindings
