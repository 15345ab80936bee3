/*
 * Adds components to game objects in two phases, so that a rule is broken before anything is
 * attached, not halfway through. CollectComponentsToAdd checks the requested type, walks its
 * native and script requirements recursively and fills a list with dependencies first.
 * AddComponent then creates and attaches the entries in that order through AttachNewComponent.
 * Knowledge about scripts comes from the callbacks in s_ScriptAccess, which have to be set before
 * script components can be added. The by-name functions resolve a name to a native type or a
 * script class and join the same path, while AttachComponentDirect bypasses the checks.
 */
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/SceneGraph/GameObjects/ComponentRequirements.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/GameObjects/ScriptComponentAccess.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageData.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <cstdarg>
#include <cstring>
#include <strings.h>

namespace
{
ScriptComponentAccess s_ScriptAccess;

// For a native component scriptClass is null. Script components all share one TypeRecord, so there
// scriptClass is what tells two entries apart.
struct ClassToAdd
{
    const TypeRecord* type;
    void* scriptClass;
};
typedef dynamic_array<ClassToAdd> AddList;

// Accepts a null error, so the rule checks can report without testing for it first.
void SetError(core::string* error, const core::string& message)
{
    if (error != nullptr)
        *error = message;
}

bool HasComponentDerivedFrom(const GameObject& gameObject, const TypeRecord* type)
{
    return gameObject.FindComponentOfType(type) != nullptr;
}

bool IsScriptComponentType(const TypeRecord* type)
{
    return s_ScriptAccess.scriptComponentType != nullptr && type == s_ScriptAccess.scriptComponentType;
}

// Null on either side gives false, so a native type with no scripting class cannot meet a
// requirement by accident. Equal classes match even when no isSubclassOf callback is set.
bool IsScriptClassOrDerived(void* scriptClass, void* base)
{
    if (scriptClass == nullptr || base == nullptr)
        return false;
    if (scriptClass == base)
        return true;
    return s_ScriptAccess.isSubclassOf != nullptr && s_ScriptAccess.isSubclassOf(scriptClass, base);
}

// An abstract requirement cannot be created automatically because the choice of subclass belongs
// to the caller. The message lists the candidates, for example "'BoxCollider' or
// 'SphereCollider'", and the list is built only when an error text is wanted.
bool CheckRequiredClass(const GameObject& gameObject, const TypeRecord* required, core::string* error)
{
    if (!required->isAbstract)
        return true;
    if (error != nullptr)
    {
        dynamic_array<const TypeRecord*> derived(kMemTempAlloc);
        GetTypeRegistry().FindAllDerivedClasses(required, derived, true);
        core::string list(kMemTempAlloc);
        for (size_t i = 0; i < derived.size(); ++i)
        {
            if (i != 0)
                list += " or ";
            list += Format("'%s'", derived[i]->className);
        }
        *error = Format(
            "Adding component failed. Add required component of type %s to the game object '%s' first.",
            list.c_str(), gameObject.GetName());
    }
    return false;
}

// Declared ahead because it and CheckScriptRules call each other: a type required by a script can
// have requirements of its own.
bool CollectComponentsToAdd(GameObject& gameObject, const TypeRecord* type, void* scriptClass,
                            AddList& addList, AddList& pending, core::string* error);

const char* ScriptObjectName(void* scriptObject, void* scriptClass)
{
    if (scriptObject != nullptr && s_ScriptAccess.getScriptClassName != nullptr)
        return s_ScriptAccess.getScriptClassName(scriptObject);
    if (scriptClass != nullptr && s_ScriptAccess.getClassName != nullptr)
        return s_ScriptAccess.getClassName(scriptClass);
    return "";
}

// Status 0 passes, and so does a missing callback. The order of the tests decides the message: -3
// comes first, then the editor script case, then the other codes, so an editor script with status
// -5 is told about the folder and not about being an interface. A code without its own branch gets
// the MonoBehaviour message.
bool CheckScriptStatus(void* scriptObject, core::string* error)
{
    const int status =
        s_ScriptAccess.getScriptStatus != nullptr ? s_ScriptAccess.getScriptStatus(scriptObject) : 0;
    if (status == 0)
        return true;
    if (error == nullptr)
        return false;
    const char* name = ScriptObjectName(scriptObject, nullptr);
    const bool editorScript =
        s_ScriptAccess.isEditorScript != nullptr && s_ScriptAccess.isEditorScript(scriptObject);
    if (status == -3)
        *error = Format(
            "Can't add script behaviour %s. The scripts file name does not match the name of the class "
            "defined in the script!",
            name);
    else if (editorScript)
        *error = Format(
            "Can't add script behaviour %s because it is an editor script. To attach a script it needs "
            "to be outside the 'Editor' folder.",
            name);
    else if (status == -5)
        *error = Format("Can't add script behaviour %s. The script can't be an interface!", name);
    else if (status == -4)
        *error = Format("Can't add script behaviour %s. The script class can't be abstract!", name);
    else if (status == -1)
        *error =
            Format("Script %s has not finished compilation yet. Please wait until compilation of the script "
                   "has finished and try again.",
                   name);
    else if (status == -6)
        *error = Format("Can't add script behaviour %s. Generic MonoBehaviours are not supported!", name);
    else
        *error =
            Format("Can't add script behaviour %s. The script needs to derive from MonoBehaviour!", name);
    return false;
}

// The script class of a pending entry or of a component: a script's own class, a native class's stand-in.
void* ScriptingClassOf(const TypeRecord* type, void* scriptClass)
{
    if (scriptClass != nullptr)
        return scriptClass;
    return s_ScriptAccess.getScriptingClassOfNativeType != nullptr
               ? s_ScriptAccess.getScriptingClassOfNativeType(type)
               : nullptr;
}

// Gives native and script components a comparable class, so that one subclass test serves both
// when requirements are checked.
void* ScriptingClassOfComponent(Component* component)
{
    void* scriptClass =
        IsScriptComponentType(component->GetTypeRecord()) && s_ScriptAccess.getComponentScriptClass != nullptr
            ? s_ScriptAccess.getComponentScriptClass(component)
            : nullptr;
    return ScriptingClassOf(component->GetTypeRecord(), scriptClass);
}

bool IsEngineNamespace(const char* ns)
{
    if (ns == nullptr)
        return false;
    // The 12 characters compared include the dot, so "PlimoEngine.UI" matches but
    // "PlimoEngineTools" does not.
    return strcasecmp(ns, "PlimoEngine") == 0 || strncmp(ns, "PlimoEngine.", 12) == 0;
}

bool CheckScriptRules(GameObject& gameObject, void* scriptClass, AddList& addList, AddList& pending,
                      core::string* error)
{
    const ScriptComponentAccess& access = s_ScriptAccess;
    void* scriptObject = access.getScriptObject != nullptr ? access.getScriptObject(scriptClass) : nullptr;
    if (scriptObject != nullptr && !CheckScriptStatus(scriptObject, error))
        return false;

    // Single-instance attribute.
    void* disallowing =
        access.getDisallowMultipleClass != nullptr ? access.getDisallowMultipleClass(scriptClass) : nullptr;
    // The class carrying the attribute may be a base of the one being added. If Base disallows
    // multiples and has the subclasses Left and Right, adding Left is refused while Right is
    // attached, because Right derives from Base too. The longer message then names Base as the
    // reason.
    if (disallowing != nullptr)
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Component& component = gameObject.GetComponentAtIndex(i);
            if (!IsScriptComponentType(component.GetTypeRecord()))
                continue;
            void* existing = access.getComponentScriptClass != nullptr
                                 ? access.getComponentScriptClass(&component)
                                 : nullptr;
            if (!IsScriptClassOrDerived(existing, disallowing))
                continue;
            if (error != nullptr)
            {
                const char* addedName = ScriptObjectName(scriptObject, scriptClass);
                const char* existingName =
                    access.getClassName != nullptr ? access.getClassName(existing) : "";
                if (existing == disallowing)
                    *error =
                        Format("Can't add '%s' to %s because a '%s' is already added to the game object!",
                               addedName, gameObject.GetName(), existingName);
                else
                    *error =
                        Format("Can't add '%s' to %s because a '%s' is already added to the game object!\nA "
                               "GameObject can only contain one '%s' component.",
                               addedName, gameObject.GetName(), existingName,
                               access.getClassName != nullptr ? access.getClassName(disallowing) : "");
            }
            return false;
        }
    }

    // Required types.
    void* requiredTypes[32];
    const int requiredCount =
        access.getRequiredTypes != nullptr ? access.getRequiredTypes(scriptClass, requiredTypes, 32) : 0;
    // The buffer holds 32 entries, so the loop stops there even if the callback reports a larger
    // count.
    for (int r = 0; r < requiredCount && r < 32; ++r)
    {
        void* required = requiredTypes[r];
        bool satisfied = false;
        // Pending entries count as present, including the script being added, which
        // CollectComponentsToAdd entered before calling here. This keeps scripts that require each
        // other from recursing forever.
        for (const ClassToAdd& entry : pending)
            satisfied = satisfied ||
                        IsScriptClassOrDerived(ScriptingClassOf(entry.type, entry.scriptClass), required);
        for (int i = 0; i < gameObject.GetComponentCount() && !satisfied; ++i)
            satisfied = IsScriptClassOrDerived(ScriptingClassOfComponent(&gameObject.GetComponentAtIndex(i)),
                                               required);
        if (satisfied)
            continue;

        // An engine class is mapped to its native type by name. If that finds no component type,
        // the class is treated as a script, which needs a script object.
        const TypeRecord* nativeType = nullptr;
        void* requiredScriptClass = nullptr;
        if (access.getClassNamespace != nullptr && IsEngineNamespace(access.getClassNamespace(required)))
        {
            const TypeRecord* found = GetTypeRegistry().FindTypeByName(access.getClassName(required));
            if (found != nullptr && found->IsDerivedFrom(Component::GetClassTypeRecord()))
                nativeType = found;
        }
        if (nativeType == nullptr)
        {
            // A required class that is neither a native component nor a known script is skipped,
            // and the addition goes on without it.
            if (access.getScriptObject == nullptr || access.getScriptObject(required) == nullptr ||
                access.scriptComponentType == nullptr)
                continue;
            nativeType = access.scriptComponentType;
            requiredScriptClass = required;
        }
        if (!CheckRequiredClass(gameObject, nativeType, error) ||
            !CollectComponentsToAdd(gameObject, nativeType, requiredScriptClass, addList, pending, error))
            return false;
    }
    return true;
}

// Runs once for the requested type and again for each missing requirement, so required components
// pass the same refusals. It changes only the two lists, never the game object, which is why a
// false at any depth leaves the object as it was.
bool CollectComponentsToAdd(GameObject& gameObject, const TypeRecord* type, void* scriptClass,
                            AddList& addList, AddList& pending, core::string* error)
{
    if (gameObject.IsDestroying())
    {
        SetError(error, "Can't add component to object that is being destroyed.");
        return false;
    }
    if (!type->IsDerivedFrom(Component::GetClassTypeRecord()))
    {
        SetError(error,
                 Format("Can't add component because '%s' is not derived from Component.", type->className));
        return false;
    }
    // A repeatable type may be added beside an existing one; the test is on exactly this type, not
    // on its bases.
    if (HasComponentDerivedFrom(gameObject, type) && !ComponentRequirements::IsRepeatable(type))
    {
        SetError(error,
                 Format("Can't add component '%s' to %s because such a component is already added to the "
                        "game object!",
                        type->className, gameObject.GetName()));
        return false;
    }
    if (gameObject.IsPersistent() && (gameObject.GetHideFlags() & 8) != 0)
    {
        SetError(error,
                 Format("Can't add component '%s' to %s because the game object is a generated prefab and "
                        "can only be modified through an AssetPostprocessor.",
                        type->className, gameObject.GetName()));
        return false;
    }
    if (type->isAbstract)
    {
        SetError(error,
                 Format("Cannot add component of type '%s' because it is abstract. Add component of type "
                        "that is derived from '%s' instead.",
                        type->className, type->className));
        return false;
    }

    // The entry has to be pending before its requirements are walked. If two types require each
    // other, the second then finds the first pending and stops; otherwise the recursion would not
    // end.
    pending.push_back({type, scriptClass});
    for (const TypeRecord* required : ComponentRequirements::GetRequired(type))
    {
        if (HasComponentDerivedFrom(gameObject, required))
            continue;
        // A pending subclass satisfies a requirement for its base, so no second component is
        // queued for it.
        bool alreadyPending = false;
        for (const ClassToAdd& entry : pending)
            alreadyPending = alreadyPending || entry.type->IsDerivedFrom(required);
        if (alreadyPending)
            continue;
        // CheckRequiredClass goes first because its message names the usable subclasses, while the
        // abstract check inside the recursion does not.
        if (!CheckRequiredClass(gameObject, required, error) ||
            !CollectComponentsToAdd(gameObject, required, nullptr, addList, pending, error))
            return false;
    }
    if (IsScriptComponentType(type) && !CheckScriptRules(gameObject, scriptClass, addList, pending, error))
        return false;
    // Appended after the requirements, so they are attached earlier. With the built-in pairs,
    // GUILayer on an object without components makes pending GUILayer, Camera, Transform, but
    // addList Transform, Camera, GUILayer.
    addList.push_back({type, scriptClass});
    return true;
}

// The cast is valid only for types derived from Component. CollectComponentsToAdd ensures that for
// AddComponent; callers of AttachComponentDirect must ensure it themselves.
Component* ProduceComponent(const TypeRecord* type, core::string* error)
{
    Object* object = Object::CreateObjectOfType(type, 0, kMemBaseObject);
    if (object == nullptr)
    {
        SetError(error, Format("Failure to create component of type '%s' (0x%08X)", type->className,
                               static_cast<unsigned>(type->persistentTypeID)));
        return nullptr;
    }
    object->ResetDefaults();
    return static_cast<Component*>(object);
}

Component* AttachNewComponent(GameObject& gameObject, const TypeRecord* type, void* scriptClass,
                              void* scriptObject, core::string* error)
{
    Component* component = ProduceComponent(type, error);
    if (component == nullptr)
        return nullptr;

    if (type->IsDerivedFrom(Transform::GetClassTypeRecord()))
    {
        // A transform type added where a transform exists takes its place instead of becoming a
        // second one. Without one, the new transform goes to the front of the component list.
        if (gameObject.GetTransformComponent() != nullptr)
        {
            gameObject.ReplaceTransform(component);
            static_cast<Transform*>(component)->ResetLayout();
        }
        else
        {
            gameObject.AddComponentAtFront(component);
            component->ResetDefaults();
            component->ResetFromContext();
        }
    }
    else
    {
        // The ID is taken while the component is known to exist. Setting the script can end with
        // the component destroyed, so afterwards it is looked up by ID, and the pointer is not
        // touched if the lookup fails.
        const int32_t instanceID = component->GetInstanceID();
        gameObject.AddComponentInternal(component);
        if (IsScriptComponentType(type) && s_ScriptAccess.setScript != nullptr)
        {
            s_ScriptAccess.setScript(component, scriptObject, scriptClass);
            if (Object::FindInstanceIDInMap(instanceID) == nullptr)
                return nullptr;
        }
        // ProduceComponent already set defaults, but before the component had an owner or a
        // script; this repeats it with both in place.
        component->ResetDefaults();
        component->ResetFromContext();
    }

    // The other components hear of the addition only after the new one is attached and reset, and
    // before its PostLoad.
    MessageData data(Component::GetClassTypeRecord(), component);
    gameObject.SendMessageToComponents(kOnDidAddComponent, data);
    component->PostLoad(kPostLoadCloned);
    return component;
}

// A name that fails is logged and the next one is tried. Order matters: on an object without a
// transform, "Camera", "Transform" logs an error for the second name, because Camera has already
// brought a Transform in, while "Transform", "Camera" succeeds. Without the closing null, va_arg
// would read past the arguments.
void AddComponentsByNameList(GameObject& gameObject, const char* firstName, va_list names)
{
    for (const char* name = firstName; name != nullptr; name = va_arg(names, const char*))
    {
        core::string error(kMemTempAlloc);
        if (AddComponentByClassName(gameObject, name, &error) == nullptr)
            LogReport(kLogModeError, gameObject.GetInstanceID(), "%s", error.c_str());
    }
}

// The object is returned without being activated; that is left to the callers.
GameObject* NewGameObject(const char* name, bool setHideFlags, uint32_t hideFlags)
{
    GameObject* gameObject = static_cast<GameObject*>(
        Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    if (setHideFlags)
        gameObject->SetHideFlags(hideFlags);
    gameObject->ResetDefaults();
    gameObject->SetName(name);
    gameObject->PostLoad(kPostLoadCloned);
    return gameObject;
}
} // namespace

// Replaces the whole set of callbacks, so one left null in the argument is null from then on.
void SetScriptComponentAccess(const ScriptComponentAccess& access)
{
    s_ScriptAccess = access;
}

const ScriptComponentAccess& GetScriptComponentAccess()
{
    return s_ScriptAccess;
}

// Returns the component that was asked for, not one of its requirements, because
// CollectComponentsToAdd puts the requested entry last. A null type gives null with no error text.
Component* AddComponent(GameObject& gameObject, const TypeRecord* type, void* scriptClass,
                        core::string* error)
{
    if (type == nullptr)
        return nullptr;
    AddList addList(kMemTempAlloc);
    AddList pending(kMemTempAlloc);
    if (!CollectComponentsToAdd(gameObject, type, scriptClass, addList, pending, error) || addList.empty())
        return nullptr;

    Component* last = nullptr;
    for (const ClassToAdd& entry : addList)
    {
        // SetError overwrites its target, so each entry writes to its own string, which is then
        // appended. This keeps the text of earlier entries.
        core::string attachError(kMemTempAlloc);
        void* scriptObject = entry.scriptClass != nullptr && s_ScriptAccess.getScriptObject != nullptr
                                 ? s_ScriptAccess.getScriptObject(entry.scriptClass)
                                 : nullptr;
        last = AttachNewComponent(gameObject, entry.type, entry.scriptClass, scriptObject,
                                  error != nullptr ? &attachError : nullptr);
        if (error != nullptr)
            *error += attachError;
    }
    return last;
}

Component* AddComponentByClassName(GameObject& gameObject, const char* name, core::string* error)
{
    if (name == nullptr)
        name = "";
    // "PlimoEngine.Camera" is looked up as "Camera", in the native registry and among the scripts
    // alike.
    if (std::strncmp(name, "PlimoEngine.", 12) == 0)
        name += 12;
    const TypeRecord* type = GetTypeRegistry().FindTypeByName(name);
    // Native components win over scripts of the same name. A native type that is no component does
    // not end the search; it only selects the error text below if no script class matches either.
    if (type != nullptr && type->IsRegistered() && type->IsDerivedFrom(Component::GetClassTypeRecord()))
        return AddComponent(gameObject, type, nullptr, error);

    void* scriptClass = s_ScriptAccess.findScriptClassByName != nullptr
                            ? s_ScriptAccess.findScriptClassByName(name)
                            : nullptr;
    if (scriptClass != nullptr && s_ScriptAccess.scriptComponentType != nullptr)
        return AddComponent(gameObject, s_ScriptAccess.scriptComponentType, scriptClass, error);

    if (type != nullptr)
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", name));
    else
        SetError(error, Format("Can't add component because class '%s' doesn't exist!", name));
    return nullptr;
}

void AddComponentsByName(GameObject& gameObject, const char* firstName, ...)
{
    va_list names;
    va_start(names, firstName);
    AddComponentsByNameList(gameObject, firstName, names);
    va_end(names);
}

// Neither adds required components nor sends kOnDidAddComponent, and a transform gets no special
// handling. The type must not be null.
Component* AttachComponentDirect(GameObject& gameObject, const TypeRecord* type)
{
    Component* component = ProduceComponent(type, nullptr);
    if (component == nullptr)
        return nullptr;
    gameObject.AddComponentInternal(component);
    component->ResetDefaults();
    component->ResetFromContext();
    component->PostLoad(kPostLoadCloned);
    return component;
}

GameObject* NewGameObjectWithComponents(const char* name, const char* firstComponent, ...)
{
    GameObject* gameObject = NewGameObject(name, false, 0);
    // Activation comes before the components, so they are added to an object that is already
    // active.
    gameObject->Activate();
    va_list names;
    va_start(names, firstComponent);
    AddComponentsByNameList(*gameObject, firstComponent, names);
    va_end(names);
    return gameObject;
}

GameObject* NewGameObjectWithHideFlags(const char* name, bool activate, uint32_t hideFlags,
                                       const char* firstComponent, ...)
{
    GameObject* gameObject = NewGameObject(name, true, hideFlags);
    if (activate)
        gameObject->Activate();
    // With activate false, the components are added to an object that has not been activated, and
    // it is returned that way.
    va_list names;
    va_start(names, firstComponent);
    AddComponentsByNameList(*gameObject, firstComponent, names);
    va_end(names);
    return gameObject;
}
