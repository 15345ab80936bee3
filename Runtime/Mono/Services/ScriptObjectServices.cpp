/*
 * Carries out requests to destroy engine objects, to search for them by managed type and to create
 * scriptable objects. Destruction goes by instance ID with a delay, or at once by pointer, and
 * both ways ask CheckDestroyAllowed before destroying. A search gathers objects by engine type,
 * drops hidden and unsuitable ones, then builds a managed array of wrappers. Creation makes a bare
 * MonoBehaviour, the native side of a scriptable object here, gives it its script and then
 * initialises it.
 */
#include "Runtime/Mono/Services/ScriptObjectServices.h"

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Mono/Scripts/MonoScriptCache.h"
#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

namespace
{
// Objects made only to be hidden from every search.
constexpr uint32_t kHideFromSearch = 4;
// Up to this many objects the scratch list stays on the stack (under 2000 bytes).
constexpr size_t kStackScratchCount = 249;

// Disabling can run OnDisable, which may change the component list, so the count is read at every
// step.
void DisableBehaviours(GameObject& gameObject)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Behaviour* behaviour = ObjectCast<Behaviour>(&gameObject.GetComponentAtIndex(i)))
            behaviour->SetEnabled(false);
}

bool IsOnActiveGameObject(const Component& component)
{
    const GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

// Hidden objects are left out of either kind of search. The other tests apply to a scene-only one,
// which drops persistent objects, inactive game objects and components that aren't on an active
// one. Whether a component is enabled plays no part. Objects that are neither game object nor
// component stay in.
bool IsSkipped(Object& object, bool sceneOnly)
{
    if ((object.GetHideFlags() & kHideFromSearch) != 0)
        return true;
    if (!sceneOnly)
        return false;
    if (object.IsPersistent())
        return true;
    if (GameObject* gameObject = ObjectCast<GameObject>(&object))
        return !gameObject->IsActiveInHierarchy();
    // Tested before Component, since a MonoBehaviour is one too: a scriptable object has no game
    // object and would be dropped by the test below.
    if (MonoBehaviour* script = ObjectCast<MonoBehaviour>(&object))
        return script->GetScriptType() != kScriptTypeScriptableObject && !IsOnActiveGameObject(*script);
    if (Component* component = ObjectCast<Component>(&object))
        return !IsOnActiveGameObject(*component);
    return false;
}

// The result has no script yet: the caller sets one before InitAfterCreate or GetInstance.
MonoBehaviour* NewScriptableObject()
{
    return static_cast<MonoBehaviour*>(
        Object::CreateObjectOfType(MonoBehaviour::GetClassTypeRecord(), 0, kMemBaseObject));
}
} // namespace

namespace Scripting
{
void DestroyObject(int32_t instanceID, float delay)
{
    if (!IsPlayModeActive())
    {
        LogReport(
            kLogModeError, 0, "%s",
            "Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if "
            "you "
            "really want to destroy something in edit mode. Since this will destroy objects permanently.");
        return;
    }
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
        return;
    // With a delay the object is left enabled here and just scheduled. Without one, behaviours are
    // switched off at once, although the destruction itself is still handed to ScheduleDestroy.
    if (delay <= 0.0f)
    {
        if (Behaviour* behaviour = ObjectCast<Behaviour>(object))
            behaviour->SetEnabled(false);
        else if (GameObject* gameObject = ObjectCast<GameObject>(object))
        {
            DisableBehaviours(*gameObject);
            if (Transform* transform = static_cast<Transform*>(gameObject->GetTransformComponent()))
                for (int i = 0; i < transform->GetChildrenCount(); ++i)
                    if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                        DisableBehaviours(*child);
        }
        // OnDisable may have destroyed it already.
        object = Object::FindInstanceIDInMap(instanceID);
        if (object == nullptr)
            return;
    }
    if (CheckDestroyAllowed(object))
        ScheduleDestroy(object, delay);
}

// Has no play-mode test, unlike DestroyObject. False means a null object or a refused one.
bool DestroyObjectImmediate(Object* object, bool)
{
    if (object == nullptr || !CheckDestroyAllowed(object))
        return false;
    DestroyObjectImmediateChecked(object, false);
    return true;
}

// Null means a rejected type or an array that couldn't be made; a search that keeps nothing asks
// for an array of length 0.
ScriptingArrayPtr FindObjectsOfType(ScriptingObjectPtr type, bool sceneOnly)
{
    ScriptingClassPtr klass = ScriptingClassFromSystemTypeObject(type);
    if (klass == nullptr)
    {
        LogReport(kLogModeError, 0, "%s", "FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    // By name alone the core library's System.Object would read as the engine's Object: a class must
    // really derive from the engine API's Object.
    const TypeRecord* engineType = ClassToEngineType(klass);
    const ScriptingClassPtr engineObject = GetCoreScriptingClasses().object;
    // While engineObject is null, the engine type alone decides.
    if (engineType == nullptr ||
        (engineObject != nullptr && !ScriptingClassInheritsFrom(klass, engineObject)))
    {
        LogReport(kLogModeError, 0,
                  "FindAllObjectsOfType: The type has to be derived from PlimoEngine.Object. Type is %s.",
                  ScriptingClassGetName(klass));
        return nullptr;
    }
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindObjectsOfType(engineType, found, true);

    // The kept objects, not their wrappers: the collector does not see heap scratch memory, so the
    // wrappers are taken again once the array exists.
    Object* onStack[kStackScratchCount];
    dynamic_array<Object*> onHeap(kMemTempAlloc);
    Object** kept = onStack;
    // 249 objects still fit on the stack and 250 go to the heap. Either list has room for every
    // object found, so writing to kept can't overflow.
    if (found.size() > kStackScratchCount)
    {
        onHeap.resize_uninitialized(found.size());
        kept = onHeap.data();
    }
    int32_t count = 0;
    for (Object* object : found)
    {
        if (IsSkipped(*object, sceneOnly))
            continue;
        // The engine type can be wider than the asked class, so the wrapper's class has the last
        // word. An object without a wrapper is left out.
        ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(object);
        if (wrapper != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass))
            kept[count++] = object;
    }
    ScriptingArrayPtr result = ScriptingArrayNew(klass, sizeof(ScriptingObjectPtr), count);
    if (result == nullptr)
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
        ScriptingArraySetElement(result, i, GetOrCreateScriptingWrapper(kept[i]));
    return result;
}

// A type without a class answers null without a log. With initialize false the instance comes back
// without InitAfterCreate having been called here.
ScriptingObjectPtr CreateScriptableObjectFromType(ScriptingObjectPtr type, bool initialize)
{
    ScriptingClassPtr klass = ScriptingClassFromSystemTypeObject(type);
    if (klass == nullptr)
        return nullptr;
    MonoBehaviour* object = NewScriptableObject();
    object->SetScriptFromClass(klass);
    if (initialize)
        object->InitAfterCreate(true);
    return object->GetInstance();
}

// Each failed check logs its reason and returns before anything is created, so no half-made object
// is left behind.
ScriptingObjectPtr CreateScriptableObjectByName(const char* className)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    MonoScript* script = manager != nullptr ? manager->FindScriptByName(className) : nullptr;
    if (script == nullptr)
    {
        LogReport(kLogModeError, 0,
                  "Instance of %s couldn't be created because there is no script with that name.", className);
        return nullptr;
    }
    const MonoScriptCache* cache = script->GetScriptCache();
    if (cache == nullptr || cache->scriptType != kScriptTypeScriptableObject)
    {
        LogReport(
            kLogModeError, 0,
            "Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.",
            className);
        return nullptr;
    }
    if (script->GetClass() == nullptr)
    {
        LogReport(kLogModeError, 0,
                  "Instance of %s couldn't be created. All script needs to successfully compile first!",
                  className);
        return nullptr;
    }
    MonoBehaviour* object = NewScriptableObject();
    object->SetScript(script->GetInstanceID());
    object->InitAfterCreate(true);
    return object->GetInstance();
}

// Gives a native side to a managed object made with new. Null, or a wrapper that already has a
// native pointer, is left alone. The warning doesn't stop the creation.
void CreateScriptableObjectForWrapper(ScriptingObjectPtr managed)
{
    if (managed == nullptr || GetCachedNativePointer(managed) != nullptr)
        return;
    ScriptingClassPtr klass = ScriptingObjectGetClass(managed);
    const char* namespaze = ScriptingClassGetNamespace(klass);
    const char* name = ScriptingClassGetName(klass);
    const bool hasNamespace = namespaze != nullptr && namespaze[0] != '\0';
    // Class Item in namespace Game is reported as Game.Item first and as plain Item after new;
    // without a namespace the first two strings are empty.
    LogReport(
        kLogModeWarning, 0,
        "%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
        hasNamespace ? namespaze : "", hasNamespace ? "." : "", name, name);
    MonoBehaviour* object = NewScriptableObject();
    // The managed object goes along because it exists already; the other creation functions have
    // none to pass.
    object->SetScriptFromClass(klass, managed);
    object->InitAfterCreate(true);
}
} // namespace Scripting
