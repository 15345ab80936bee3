/*
 * Answers what the scene graph, serialization and unloading code ask about script components by
 * forwarding to MonoBehaviour, MonoScript and the scripting manager. InstallScriptComponentHooks
 * fills three tables with the file-local functions and hands them over, together with the clone
 * hook. Scripts and classes pass through the component table as void* and are cast back by the
 * small As helpers without a check. The three functions for scanning, unloading and execution
 * order are reached through the header instead. The one piece of state kept here is the static
 * string in KeepName, shared by both component name getters.
 */
#include "Runtime/Mono/Behaviours/ScriptComponentHooks.h"

#include "Runtime/Mono/Behaviours/GameObjectCreation.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Coroutines/ScriptCoroutine.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/ScriptingManager/ScriptingClassLookup.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingManager/ScriptingRuntime.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Mono/Scripts/MonoScriptCache.h"
#include "Runtime/SceneGraph/Cloning/CloneObject.h"
#include "Runtime/SceneGraph/GameObjects/ScriptComponentAccess.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileScriptingHooks.h"
#include "Runtime/Serialization/Unloading/GarbageCollector.h"

namespace
{
// Bytes at the start of a managed object that belong to its header and not to the script's fields;
// GetManagedInstanceRange leaves them out of the range it gives.
constexpr size_t kManagedHeaderSize = 16;

// An unchecked downcast followed by a dereference: the component must be non-null and its type
// must derive from MonoBehaviour.
MonoBehaviour& AsBehaviour(Component* component)
{
    return *static_cast<MonoBehaviour*>(component);
}

ScriptingClassPtr AsClass(void* scriptClass)
{
    return static_cast<ScriptingClassPtr>(scriptClass);
}

MonoScript* AsScript(void* scriptObject)
{
    return static_cast<MonoScript*>(scriptObject);
}

// The component rules read names right away; main thread only.
const char* KeepName(const core::string& name)
{
    // One buffer serves all calls, so a returned pointer is good only until the next KeepName.
    // Copying also frees the result from the lifetime of the string passed in.
    static core::string s_Name(kMemScriptManager);
    s_Name = name;
    return s_Name.c_str();
}

// Null covers three cases the caller cannot tell apart: no manager, no script of that name, and a
// script that has no class.
void* FindScriptClassByName(const char* name)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    MonoScript* script = manager != nullptr ? manager->FindScriptByName(name) : nullptr;
    return script != nullptr ? script->GetClass() : nullptr;
}

void* GetScriptObject(void* scriptClass)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->FindScriptByClass(AsClass(scriptClass)) : nullptr;
}

// The component rules' status codes from the cache's script type.
int GetScriptStatus(void* scriptObject)
{
    const MonoScriptCache* cache = AsScript(scriptObject)->GetScriptCache();
    // A script without a cache counts as not initialized and so ends up as -1, the same as a
    // script without a class.
    const int32_t type = cache != nullptr ? cache->scriptType : kScriptTypeNotInitialized;
    if (type >= 0)
        return 0;
    if (type == kScriptTypeNoClass || type == kScriptTypeNotInitialized)
        return -1;
    // Other negative types pass through unchanged, so the caller can tell these reasons apart.
    return type;
}

bool IsEditorScript(void* scriptObject)
{
    return AsScript(scriptObject)->IsEditorScript();
}

const char* GetScriptClassName(void* scriptObject)
{
    return AsScript(scriptObject)->GetScriptClassName().c_str();
}

const char* GetClassName(void* scriptClass)
{
    return ScriptingClassGetName(AsClass(scriptClass));
}

const char* GetClassNamespace(void* scriptClass)
{
    return ScriptingClassGetNamespace(AsClass(scriptClass));
}

bool IsSubclassOf(void* scriptClass, void* baseClass)
{
    return ScriptingClassIsSubclassOf(AsClass(scriptClass), AsClass(baseClass));
}

// Walks from the class up to, but not including, MonoBehaviour and overwrites the result at each
// match, so the topmost match wins. For C : B : A : MonoBehaviour with matches on C and A, the
// answer is A; without a match it is null.
void* GetDisallowMultipleClass(void* scriptClass)
{
    ScriptingClassPtr single = Scripting::FindEngineClass("SingleComponent");
    ScriptingClassPtr stop = Scripting::FindEngineClass("MonoBehaviour");
    if (single == nullptr)
        return nullptr;
    ScriptingClassPtr found = nullptr;
    for (ScriptingClassPtr klass = AsClass(scriptClass); klass != nullptr && klass != stop;
         klass = ScriptingClassGetParent(klass))
    {
        if (ScriptingClassHasAttribute(klass, single))
            found = klass;
    }
    return found;
}

// Writes at most capacity classes and returns how many were written, not how many are required: a
// result equal to capacity may mean that more were left out.
int GetRequiredTypes(void* scriptClass, void** out, int capacity)
{
    ScriptingArrayPtr types = Scripting::GetRequiredComponentsOfClass(AsClass(scriptClass));
    if (types == nullptr)
        return 0;
    int count = 0;
    const int32_t length = GetScriptingArrayLength(types);
    for (int32_t i = 0; i < length && count < capacity; ++i)
    {
        // Entries that resolve to no class leave no gap: of three types with the second
        // unresolved, the first and third land in out[0] and out[1] and the count is 2.
        if (ScriptingClassPtr klass =
                ScriptingClassFromSystemTypeObject(ScriptingArrayGetObjectElement(types, i)))
            out[count++] = klass;
    }
    return count;
}

void* GetScriptingClassOfNativeType(const TypeRecord* type)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetScriptingClassOfEngineType(type) : nullptr;
}

void* GetComponentScriptClass(Component* component)
{
    return AsBehaviour(component).GetClass();
}

void SetScript(Component* component, void* scriptObject, void* scriptClass)
{
    // The script object wins when both are given; the class is used only without one. A script is
    // bound by its instance ID, not by its pointer.
    if (scriptObject != nullptr)
        AsBehaviour(component).SetScript(AsScript(scriptObject)->GetInstanceID());
    else
        AsBehaviour(component).SetScriptFromClass(AsClass(scriptClass));
}

bool IsBeingDestroyed(Component* component)
{
    return AsBehaviour(component).IsDestroying();
}

const char* GetDisplayName(Component* component)
{
    // Uses the same buffer as GetFullClassName: copy this name before asking for the other.
    return KeepName(AsBehaviour(component).GetScriptClassName());
}

const char* GetFullClassName(Component* component)
{
    return KeepName(AsBehaviour(component).GetClassDisplayName());
}

void AttachScript(Object* behaviour, int32_t scriptInstanceID, Object* script)
{
    // A component made before its script was read is left unbound: its own read names the script and
    // binds it then, where binding the reference alone now would keep it missing for good.
    if (script == nullptr)
        return;
    static_cast<MonoBehaviour*>(behaviour)->AttachScript(scriptInstanceID, ObjectCast<MonoScript>(script));
}

void CopyScriptOfClone(Object& source, Object& clone)
{
    // Only the source's type is tested. The clone is taken to have the same type, so the two must
    // be a matching pair; sources that are not script components are left alone.
    if (MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(&source))
        static_cast<MonoBehaviour&>(clone).CopyScriptFrom(*behaviour);
}

bool GetSerializedScriptClassName(Object& behaviour, core::string* name)
{
    *name = static_cast<MonoBehaviour&>(behaviour).GetClassDisplayName();
    // An empty name is written to the output as well, but answered with false.
    return !name->empty();
}

// Gives the memory of the instance's fields, without the header. An instance size of 40 gives a
// start 16 bytes into the object and a size of 24.
bool GetManagedInstanceRange(Object& behaviour, const void** start, size_t* size)
{
    MonoBehaviour& script = static_cast<MonoBehaviour&>(behaviour);
    ScriptingObjectPtr instance = script.GetInstance();
    // No managed instance counts as size 0 and so takes the early return, which leaves both
    // outputs untouched.
    const int32_t instanceSize = instance != nullptr ? ScriptingClassGetInstanceSize(script.GetClass()) : 0;
    // Exactly 16 bytes means a header and no fields, which is refused too. The test also keeps the
    // unsigned subtraction below from wrapping.
    if (instanceSize <= static_cast<int32_t>(kManagedHeaderSize))
        return false;
    *start = reinterpret_cast<const char*>(instance) + kManagedHeaderSize;
    *size = static_cast<size_t>(instanceSize) - kManagedHeaderSize;
    return true;
}
} // namespace

void ScanScriptComponent(Object& object, bool, void* state, GarbageCollectorObjectMapping* collector)
{
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(object);
    // Marked before the liveness test, so the script asset is kept even when the collection
    // carries no liveness state.
    GarbageCollector::MarkInstanceID(behaviour.GetScriptInstanceID(), collector);
    ScriptingLivenessState* liveness = GetCollectionLiveness(state);
    ScriptingObjectPtr instance = behaviour.GetInstance();
    if (liveness == nullptr)
        return;
    if (instance != nullptr)
        ScriptingLivenessFromRoot(instance, liveness);
    // Outside the instance test on purpose of order: enumerators are marked even when the
    // component has no managed instance.
    Coroutines::MarkEnumerators(behaviour, liveness);
}

void WillUnloadScriptComponent(Object& behaviour)
{
    static_cast<MonoBehaviour&>(behaviour).ScriptableObjectDisable();
}

int32_t GetScriptComponentExecutionOrder(Object* behaviour)
{
    const MonoScriptCache* cache = static_cast<MonoBehaviour*>(behaviour)->GetScriptCache();
    // Relaxed is enough for a single number: no other data is read on the strength of this load.
    return cache != nullptr ? cache->executionOrder.load(std::memory_order_relaxed) : 0;
}

// The functions are file-local, so these assignments are their way out: a new entry in one of the
// tables has to be filled in here before its setter is called.
void InstallScriptComponentHooks()
{
    ScriptComponentAccess access;
    access.scriptComponentType = MonoBehaviour::GetClassTypeRecord();
    access.findScriptClassByName = &FindScriptClassByName;
    access.getScriptObject = &GetScriptObject;
    access.getScriptStatus = &GetScriptStatus;
    access.isEditorScript = &IsEditorScript;
    access.getScriptClassName = &GetScriptClassName;
    access.getClassName = &GetClassName;
    access.getClassNamespace = &GetClassNamespace;
    access.isSubclassOf = &IsSubclassOf;
    access.getDisallowMultipleClass = &GetDisallowMultipleClass;
    access.getRequiredTypes = &GetRequiredTypes;
    access.getScriptingClassOfNativeType = &GetScriptingClassOfNativeType;
    access.getComponentScriptClass = &GetComponentScriptClass;
    access.setScript = &SetScript;
    access.isBeingDestroyed = &IsBeingDestroyed;
    access.getDisplayName = &GetDisplayName;
    access.getFullClassName = &GetFullClassName;
    SetScriptComponentAccess(access);

    PersistentManagerScriptHooks persistent;
    persistent.attachScript = &AttachScript;
    SetPersistentManagerScriptHooks(persistent);

    SerializedFileScriptingHooks files;
    files.getScriptClassName = &GetSerializedScriptClassName;
    files.getManagedInstanceRange = &GetManagedInstanceRange;
    SetSerializedFileScriptingHooks(files);

    SetCloneScriptHook(&CopyScriptOfClone);
}
