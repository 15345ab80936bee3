// Binding a script component or scriptable object to its script: the script asset, the shared cache of
// its class and the managed instance.

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Mono/Scripts/MonoScriptCache.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"

namespace
{
// Only what is already there: naming a class must not load anything.
MonoScript* FindLoadedScript(int32_t instanceID)
{
    // ID 0 stands for no script and is answered without taking the map lock.
    if (instanceID == 0)
        return nullptr;
    Object::LockInstanceIDMap();
    Object* object = Object::FindInstanceIDInMap(instanceID);
    Object::UnlockInstanceIDMap();
    return ObjectCast<MonoScript>(object);
}

// Loads on demand on the main thread.
MonoScript* ResolveScript(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return ObjectCast<MonoScript>(Object::IDToPointerThreadSafe(instanceID, true));
}

// A script that is null or has no cache yet counts as not initialized, so callers need no null
// check of their own.
int32_t ScriptTypeOf(const MonoScript* script)
{
    return script != nullptr && script->GetScriptCache() != nullptr ? script->GetScriptCache()->scriptType
                                                                    : kScriptTypeNotInitialized;
}

// "Game" and "Player" give "Game.Player"; with a null or empty namespace the dot is dropped too
// and only "Player" is appended.
void AppendQualified(core::string& out, const char* namespaze, const char* name)
{
    if (namespaze != nullptr && namespaze[0] != '\0')
    {
        out += namespaze;
        out += ".";
    }
    out += name != nullptr ? name : "";
}

// The result is used as a format string with one string argument, the class name. The text for
// kScriptTypeNoClass has no %s, in which case the surplus argument is ignored; a new text may
// contain one %s at most.
const char* UnusableScriptMessage(int32_t scriptType)
{
    switch (scriptType)
    {
    case kScriptTypeNoClass:
        return "The referenced script on this Behaviour is missing!";
    case kScriptTypeGeneric:
        return "The class named '%s' is generic. Generic MonoBehaviours are not supported!";
    case kScriptTypeInterface:
        return "The class named '%s' is an interface. The script can't be an interface!";
    case kScriptTypeAbstract:
        return "The class named '%s' is abstract. The script class can't be abstract!";
    case kScriptTypeClassNotFound:
        return "The class named '%s' does not exist!";
    case kScriptTypeNotDerived:
        return "The class named '%s' is not derived from MonoBehaviour or ScriptableObject!";
    case kScriptTypeNotInitialized:
        return "The class named '%s' is not yet initialized!";
    default:
        return "";
    }
}
} // namespace

// May load the script asset, unlike the two naming functions below, which look only among loaded
// objects.
MonoScript* MonoBehaviour::GetScript() const
{
    return ResolveScript(m_Script);
}

// Includes the namespace. The loaded script asset is asked first, then the bound class; with
// neither, the name is empty, and CreateScriptInstance prints "Unknown" for it.
core::string MonoBehaviour::GetClassDisplayName() const
{
    core::string name(kMemTempAlloc);
    if (const MonoScript* script = FindLoadedScript(m_Script))
        AppendQualified(name, script->GetNameSpace().c_str(), script->GetScriptClassName().c_str());
    else if (ScriptingClassPtr klass = GetClass())
        AppendQualified(name, ScriptingClassGetNamespace(klass), ScriptingClassGetName(klass));
    return name;
}

// The bare class name without its namespace, found in the same order as in GetClassDisplayName.
core::string MonoBehaviour::GetScriptClassName() const
{
    if (const MonoScript* script = FindLoadedScript(m_Script))
        return core::string(script->GetScriptClassName().c_str(), kMemTempAlloc);
    if (ScriptingClassPtr klass = GetClass())
        return core::string(ScriptingClassGetName(klass), kMemTempAlloc);
    return core::string(kMemTempAlloc);
}

// Only warns, and changes nothing. It stays silent outside play mode and while a class is bound.
void MonoBehaviour::CheckMissingScript() const
{
    if (!IsPlayModeActive() || (m_ScriptCache != nullptr && m_ScriptCache->klass != nullptr))
        return;
    GameObject* gameObject = GetGameObjectPtr();
    const char* name = gameObject != nullptr ? gameObject->GetName() : nullptr;
    LogReport(kLogModeWarning, GetInstanceID(),
              "The referenced script on this Behaviour (Game Object '%s') is missing!",
              name != nullptr ? name : "<null>");
}

// A null script is accepted, because that is how a binding is cleared. On a game object only
// ScriptableObject scripts are refused, so a script whose class is unusable for now can still be
// assigned. Without a game object the first script may be of any type; after that, an object bound
// to a ScriptableObject class refuses MonoBehaviour scripts, and any other follows the game object
// rule.
bool MonoBehaviour::IsAcceptableScript(const MonoScript* script) const
{
    if (script == nullptr)
        return true;
    const int32_t type = ScriptTypeOf(script);
    if (GetGameObjectPtr() == nullptr)
    {
        if (m_Script == 0)
            return true;
        if (GetScriptType() == kScriptTypeScriptableObject)
            return type != kScriptTypeMonoBehaviour;
    }
    return type != kScriptTypeScriptableObject;
}

void MonoBehaviour::SetScript(int32_t scriptInstanceID, ScriptingObjectPtr existing)
{
    AttachScript(scriptInstanceID, ResolveScript(scriptInstanceID), existing);
}

void MonoBehaviour::AttachScript(int32_t scriptInstanceID, MonoScript* script, ScriptingObjectPtr existing)
{
    // Naming the script that is already set does not rebuild anything: the current instance stays
    // and existing is not connected.
    if (scriptInstanceID == m_Script)
    {
        CheckMissingScript();
        return;
    }
    // Has to be asked before m_Script changes, since the answer depends on the script bound so
    // far.
    if (IsAcceptableScript(script))
    {
        // The ID is stored even when it resolved to no asset, so the reference survives and is
        // written out again on saving.
        m_Script = scriptInstanceID;
    }
    else
    {
        // The asset takes its class again at its next rebinding.
        script->ReleaseCache();
        // A refused script is never null here, as null is always acceptable. Clearing it makes the
        // rebuild below run without a class.
        script = nullptr;
        m_Script = 0;
    }
    RebuildInstanceWith(script != nullptr ? script->GetClass() : nullptr, existing, script);
}

// Prefers the script asset that belongs to the class. A class without a usable asset is still
// passed to RebuildInstance, after an error if an asset was found but refused.
void MonoBehaviour::SetScriptFromClass(ScriptingClassPtr klass, ScriptingObjectPtr existing)
{
    if (klass == nullptr)
    {
        CheckMissingScript();
        return;
    }
    ScriptingManager* manager = GetScriptingManagerPtr();
    MonoScript* script = manager != nullptr ? manager->FindScriptByClass(klass) : nullptr;
    if (script != nullptr)
    {
        const MonoScriptCache* cache = script->GetScriptCache();
        const char* className = ScriptingClassGetName(klass);
        const char* refusal = nullptr;
        // Negative script types mark classes that cannot be instantiated. Abstract is one of them
        // and is left out here only to get its own text below.
        if (cache == nullptr || (cache->scriptType < 0 && cache->scriptType != kScriptTypeAbstract))
            refusal = "Instance of %s couldn't be created. The the script class needs to derive from "
                      "ScriptableObject.";
        else if (cache->scriptType == kScriptTypeAbstract)
            refusal = "Can not create instance of abstract class '%s'.";
        else if (cache->klass == nullptr)
            refusal = "Instance of %s couldn't be created. All script needs to successfully compile first!";
        if (refusal != nullptr)
        {
            LogReport(kLogModeError, 0, refusal, className);
            script = nullptr;
        }
    }
    // SetScript also updates m_Script, whereas RebuildInstance leaves it as it is.
    if (script != nullptr)
        SetScript(script->GetInstanceID(), existing);
    else
        RebuildInstance(klass, existing);
}

// Copies the binding, not the field values. Passing null as the existing object keeps the two
// components from sharing a managed instance.
void MonoBehaviour::CopyScriptFrom(const MonoBehaviour& source)
{
    if (MonoScript* script = ResolveScript(source.m_Script))
        SetScript(script->GetInstanceID(), nullptr);
    else
        SetScriptFromClass(source.GetClass(), nullptr);
}

// If the current m_Script resolves, its asset goes along, and CreateScriptInstance then takes the
// asset's class in preference to klass.
void MonoBehaviour::RebuildInstance(ScriptingClassPtr klass, ScriptingObjectPtr existing)
{
    RebuildInstanceWith(klass, existing, ResolveScript(m_Script));
}

// A registered object leaves its lists around the rebuild, so they and OnEnable follow the new class.
void MonoBehaviour::RebuildInstanceWith(ScriptingClassPtr klass, ScriptingObjectPtr existing,
                                        MonoScript* script)
{
    // Sampled before Deactivate: only a component that was registered may be registered again
    // after the rebuild.
    const bool wasRegistered = IsActiveAndEnabled();
    if (wasRegistered)
        Behaviour::Deactivate(0);
    CreateScriptInstance(klass, existing, script);
    if (wasRegistered)
        SyncRegistration(IsOnActiveGameObject());
}

// Replaces the managed side in a fixed order: drop the old instance, release the old cache,
// acquire the new one, then connect or create the new instance. On return the component may have a
// cache but no instance, so GetInstance has to be checked before use.
void MonoBehaviour::CreateScriptInstance(ScriptingClassPtr klass, ScriptingObjectPtr existing,
                                         MonoScript* script)
{
    if (GetInstance() != nullptr)
        SetCachedManagedObject(nullptr);
    ReleaseScriptCache();

    // The execution order comes from the script asset; a class bound without one gets order 0.
    if (script != nullptr)
        m_ScriptCache = AcquireScriptCache(script->GetClass(), this, script->GetExecutionOrder());
    else
        m_ScriptCache = AcquireScriptCache(klass, this, 0);
    // AcquireScriptCache is relied on to return a cache even for a null class; the script type
    // then tells why no instance can be made.
    const int32_t type = m_ScriptCache->scriptType;
    if (type < 0)
    {
        if (IsPlayModeActive())
        {
            const core::string display = GetClassDisplayName();
            LogReport(kLogModeWarning, GetInstanceID(), UnusableScriptMessage(type),
                      display.empty() ? "Unknown" : display.c_str());
        }
        // The cache stays acquired although there is no instance, so the reason remains readable
        // in its scriptType.
        return;
    }
    // Points into the array owned by the cache, so it is valid only while that cache is held and
    // its method table is not resized.
    m_Methods = m_ScriptCache->methods.data();

    if (existing != nullptr)
    {
        // The caller's managed object is adopted, so no second one is constructed.
        Scripting::ConnectScriptingWrapper(existing, this);
        return;
    }
    // The thread must be attached to the runtime before it creates a managed object.
    JoinScriptingRuntime();
    ScriptingObjectPtr exception = nullptr;
    ScriptingObjectPtr instance =
        Scripting::NewScriptInstanceForNative(m_ScriptCache->klass, this, &exception);
    // An exception together with an instance is only logged, and the instance is kept. The warning
    // for a missing instance is limited to play mode.
    if (instance != nullptr && exception != nullptr)
        Scripting::LogException(exception, GetInstanceID(), nullptr);
    else if (instance == nullptr && IsPlayModeActive())
        LogReport(kLogModeWarning, GetInstanceID(), "The script behaviour '%s' could not be instantiated!",
                  GetClassDisplayName().c_str());
}

// Script components are made and read on the loading thread too: it joins the runtime once and stays.
void MonoBehaviour::JoinScriptingRuntime()
{
    // Without a current domain there is nothing to attach to, and the call does nothing.
    if (ScriptingDomainPtr domain = ScriptingGetCurrentDomain())
        ScriptingThreadAttachIfNeeded(domain);
}

// ResetFromContext comes after ResetDefaults so that what it sets wins over the defaults. PostLoad
// runs last, on the finished state, and only on request.
void MonoBehaviour::InitAfterCreate(bool runPostLoad)
{
    ResetDefaults();
    ResetFromContext();
    if (runPostLoad)
        PostLoad(kPostLoadCloned);
}
