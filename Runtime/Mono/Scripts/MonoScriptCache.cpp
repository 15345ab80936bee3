/*
 * Builds the per-class record of which methods answer which engine messages, and shares it among
 * all holders by reference count. AcquireScriptCache first asks the scripting manager for a
 * registered cache; failing that, BuildScriptMethodCache classifies the class, fills the fixed
 * entries, then the engine messages, and the result is registered. Method checks happen once per
 * build, so later calls can read the table without checking signatures again. The manager's
 * registry holds a reference of its own, which is why the count has two low marks: 1 asks the
 * registry to let go, 0 frees the record.
 */
#include "Runtime/Mono/Scripts/MonoScriptCache.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingMethod.h"
#include "Runtime/Mono/ScriptingManager/ManagedAttributeManager.h"
#include "Runtime/Mono/ScriptingManager/ScriptingClassLookup.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/Mono/Scripts/ScriptMethodChecks.h"
#include "Runtime/SceneGraph/Messages/MessageDef.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRecord.h"

#include <cstring>
#include <new>

namespace
{
// Null until SetScriptCommandListDestructor installs it; the lists are opaque here, so only the
// installed function knows how to free them.
void (*s_DestroyCommandLists)(void*) = nullptr;

ScriptingClassPtr ParameterClass(ScriptingMethodPtr method, int index)
{
    return ScriptingClassFromType(ScriptingMethodGetParamType(method, index));
}

bool ReturnsEnumerator(ScriptingMethodPtr method)
{
    // The match is by identity, so a method declared to return a type that merely implements
    // IEnumerator is no coroutine here. The null test keeps an unresolved return type from
    // equalling a failed lookup of IEnumerator.
    ScriptingClassPtr returned = ScriptingClassFromType(ScriptingMethodGetReturnType(method));
    return returned != nullptr &&
           returned == Scripting::FindClassInAssembly("mscorlib.dll", "System.Collections", "IEnumerator");
}

// Every method of the class and its bases up to the engine API's Object, most derived class first.
void CollectMethods(ScriptingClassPtr klass, dynamic_array<ScriptingMethodPtr>& methods)
{
    // The engine's Object is itself included before the walk stops. If its lookup gives null, the
    // walk goes on to the root of the hierarchy.
    ScriptingClassPtr engineObject = Scripting::FindEngineClass("Object");
    for (ScriptingClassPtr k = klass; k != nullptr; k = ScriptingClassGetParent(k))
    {
        ScriptingClassGetMethods(k, methods);
        if (k == engineObject)
            break;
    }
}

// Name -> method over the collected list walked from its end, so the most derived class and, within a
// class, the first declared of same-named methods win. Static methods never answer messages.
class MethodsByName
{
public:
    explicit MethodsByName(ScriptingClassPtr klass) : m_Methods(kMemTempAlloc), m_Names(kMemTempAlloc)
    {
        dynamic_array<ScriptingMethodPtr> all(kMemTempAlloc);
        CollectMethods(klass, all);
        // If Derived and Base both declare Awake, the list is Derived.Awake, Base.Awake. Walking
        // backwards stores Base.Awake first, and Derived.Awake then overwrites the same slot.
        for (size_t i = all.size(); i-- > 0;)
        {
            if (!ScriptingMethodIsInstance(all[i]))
                continue;
            const char* name = ScriptingMethodGetName(all[i]);
            size_t slot = Find(name);
            if (slot == m_Names.size())
            {
                m_Names.push_back(name);
                m_Methods.push_back(all[i]);
            }
            else
                m_Methods[slot] = all[i];
        }
    }
    // A name no instance method carries gives a null method, which the callers take as "message
    // not handled".
    ScriptingMethodPtr Get(const char* name) const
    {
        const size_t slot = Find(name);
        return slot < m_Names.size() ? m_Methods[slot] : ScriptingMethodPtr();
    }

private:
    size_t Find(const char* name) const
    {
        for (size_t i = 0; i < m_Names.size(); ++i)
            if (std::strcmp(m_Names[i], name) == 0)
                return i;
        // One past the last slot means not found; the constructor appends in that case and Get
        // answers null.
        return m_Names.size();
    }
    dynamic_array<ScriptingMethodPtr> m_Methods;
    dynamic_array<const char*> m_Names;
};

// The order of the tests decides the kind: an abstract class derived from MonoBehaviour is
// recorded as kScriptTypeAbstract, not as a behaviour. The kinds below zero stop
// BuildScriptMethodCache before it makes a method table.
int32_t ClassifyScript(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return kScriptTypeNoClass;
    if (ScriptingClassIsAbstract(klass))
        return kScriptTypeAbstract;
    if (ScriptingClassIsGenericDefinition(klass) || ScriptingClassIsGenericInstance(klass))
        return kScriptTypeGeneric;
    ScriptingClassPtr behaviour = Scripting::FindEngineClass("MonoBehaviour");
    if (behaviour != nullptr && ScriptingClassInheritsFrom(klass, behaviour))
        return kScriptTypeMonoBehaviour;
    ScriptingClassPtr scriptable = Scripting::FindEngineClass("ScriptableObject");
    if (scriptable != nullptr && ScriptingClassInheritsFrom(klass, scriptable))
        return kScriptTypeScriptableObject;
    return kScriptTypeNotDerived;
}

void FillFixedEntries(MonoScriptCache& cache, const MethodsByName& methods, Object* errorContext)
{
    const char* className = ScriptingClassGetName(cache.klass);
    for (int index = 0; index < kScriptMessageCount; ++index)
    {
        const ScriptMessageSlot& slot = GetScriptMessageSlot(index);
        // Entries without a name are those no one has registered yet; their methods stay null.
        if (slot.name == nullptr)
            continue;
        ScriptingMethodPtr method = methods.Get(slot.name);
        if (!method)
            continue;
        if (slot.checker != nullptr)
        {
            // A checker takes over the whole decision, including the parameter count, and its null
            // answer leaves the message unhandled.
            cache.methods[index] = slot.checker(method, cache.klass, errorContext);
            continue;
        }
        if (ScriptingMethodGetParamCount(method) != 0)
        {
            ReportScriptError(
                Format("Script error (%s): %s() can not take parameters.", className, slot.name),
                errorContext);
            continue;
        }
        if (ReturnsEnumerator(method))
        {
            // Start and Main each own two entries. A Start returning IEnumerator fills
            // kCoroutineStart alone and leaves kStartPlain null without an error, while a Start
            // with another return type passes to the line below and fills both.
            if (index == kCoroutineStart || index == kCoroutineMain)
                cache.methods[index] = method;
            else if (index != kStartPlain && index != kMainPlain)
                ReportScriptError(
                    Format("Script error (%s): %s() can not be a coroutine.", className, slot.name),
                    errorContext);
            continue;
        }
        cache.methods[index] = method;
    }
}

// Decides whether a method's single parameter can receive what the message carries. The cheap
// tests come first, and a parameter declared as System.Object is accepted for every message that
// has a parameter type.
bool ParameterFitsMessage(ScriptingClassPtr parameter, const MessageDef& message)
{
    if (message.parameterType == &BuiltinValueTypes::MonoObject)
        return true;
    if (message.parameterClassName != nullptr &&
        Scripting::FindEngineClass(message.parameterClassName) == parameter)
        return true;
    if (parameter == Scripting::FindClassInAssembly("mscorlib.dll", "System", "Object"))
        return true;
    const TypeRecord* type = message.parameterType;
    if (type == nullptr)
        return false;
    // Types of size 0 are matched exactly, through the manager's own mapping from class to engine
    // type, so without a manager they never fit.
    if (type->size == 0)
    {
        const ScriptingManager* manager = GetScriptingManagerPtr();
        return manager != nullptr && manager->FindEngineTypeOfClass(parameter) == type;
    }
    const TypeRecord* engineType = Scripting::ClassToEngineType(parameter);
    return engineType != nullptr && engineType->IsDerivedFrom(type);
}

void FillEngineMessages(MonoScriptCache& cache, const MethodsByName& methods, Object* errorContext)
{
    const char* className = ScriptingClassGetName(cache.klass);
    for (const MessageDef* message : GetMessageList())
    {
        // With 29 fixed entries, message 3 belongs at index 32 and is skipped unless the table
        // holds at least 33 entries.
        if (!message->SendsToScripts() || message->messageIndex < 0 ||
            static_cast<size_t>(kScriptMessageCount + message->messageIndex) >= cache.methods.size())
            continue;
        ScriptingMethodPtr method = methods.Get(message->name);
        if (!method)
            continue;
        // This is only a notice: the method goes through the same checks as the others and is
        // still entered in the table.
        if (std::strcmp(message->name, "OnLevelWasLoaded") == 0)
            LogMessage(
                Format("%s was found on %s\n%s", message->name, className,
                       "This message has been deprecated and will be removed in a later version of "
                       "Plimo.\nAdd a delegate to SceneManager.sceneLoaded instead to get notifications "
                       "after scene loading has completed")
                    .c_str(),
                0, kScriptCacheSourceName, 0, 512,
                errorContext != nullptr ? errorContext->GetInstanceID() : 0);
        const int parameters = ScriptingMethodGetParamCount(method);
        const bool hasParameterType =
            message->parameterType != nullptr || message->parameterClassName != nullptr;
        // Stays empty while the method is acceptable. A method without parameters passes even when
        // the message carries a value. The type test is reached only when the message names a type
        // or a class, so the text built there has a name to print.
        core::string rejection;
        if (parameters >= 2)
            rejection = "The message must have 0 or 1 parameters.\n";
        else if (parameters == 1 && !hasParameterType)
            rejection = "The message may not have any parameters.\n";
        else if (parameters == 1 && !ParameterFitsMessage(ParameterClass(method, 0), *message))
            rejection = Format("This message parameter has to be of type: %s\n",
                               message->parameterType != nullptr ? message->parameterType->className
                                                                 : message->parameterClassName);
        if (!rejection.empty())
        {
            ReportScriptError(
                Format("Script error: %s\n%sThe message will be ignored.", message->name, rejection.c_str()),
                errorContext);
            continue;
        }
        cache.methods[kScriptMessageCount + message->messageIndex] = method;
    }
    (void)className;
}

// Hands every RPC-marked instance method to the networking module's callback.
void RegisterRPCMethods(ScriptingClassPtr klass)
{
    // The callback is read at each build, so it has to be installed before the caches of the
    // classes it wants to hear about are built.
    ScriptRPCRegistrationCallback callback = GetRPCRegistrationCallback();
    ScriptingClassPtr rpc = Scripting::FindEngineClass("RPC");
    if (callback == nullptr || rpc == nullptr)
        return;
    // This is the raw list, not MethodsByName: a marked method declared in both a base and a
    // derived class is reported once for each, the derived one first.
    dynamic_array<ScriptingMethodPtr> methods(kMemTempAlloc);
    CollectMethods(klass, methods);
    for (ScriptingMethodPtr method : methods)
        if (ScriptingMethodIsInstance(method) && ScriptingMethodHasAttribute(method, rpc))
            callback(ScriptingMethodGetName(method), method.flag);
}

} // namespace

// The count of 1 belongs to whoever asked for the build, and the kind stays "not initialized"
// until ClassifyScript has run.
MonoScriptCache::MonoScriptCache(ScriptingClassPtr k, int32_t order)
    : refCount(1), klass(k), methods(kMemScriptManager), scriptType(kScriptTypeNotInitialized),
      classKey(ScriptCacheKey(k)), isStateMachineBehaviour(false), sharedBetweenAnimators(false),
      executionOrder(order), commandLists(nullptr)
{
}

// The registry's reference, or none, is all that is left.
void MonoScriptCache::ReleaseLast(int64_t key, int32_t left)
{
    // A registered cache with one holder has a count of 2; when the holder leaves, 1 remains and
    // the manager is asked by key to drop the registry's share. This branch reads no member, since
    // another thread may already have freed the record. An unregistered cache goes from 1 to 0 and
    // is destroyed here.
    if (left > 0)
    {
        if (ScriptingManager* manager = GetScriptingManagerPtr())
            manager->ReleaseScriptCache(key);
        return;
    }
    Destroy();
}

void MonoScriptCache::ReleaseContents()
{
    // Exchanging the pointer for null hands the lists to a single caller, so a second release
    // cannot free them twice.
    if (void* lists = commandLists.exchange(nullptr, std::memory_order_acq_rel))
        if (s_DestroyCommandLists != nullptr)
            s_DestroyCommandLists(lists);
    methods.clear_dealloc();
}

// The class and key are not copied because both records describe the same class. The swap and the
// exchange leave the new record without the table and the lists, so destroying it later does not
// free what was taken.
void MonoScriptCache::AdoptContents(MonoScriptCache& built, int32_t count)
{
    methods.swap(built.methods);
    scriptType = built.scriptType;
    isStateMachineBehaviour = built.isStateMachineBehaviour;
    sharedBetweenAnimators = built.sharedBetweenAnimators;
    executionOrder.store(built.executionOrder.load(std::memory_order_relaxed), std::memory_order_relaxed);
    commandLists.store(built.commandLists.exchange(nullptr, std::memory_order_acq_rel),
                       std::memory_order_relaxed);
    // Must stay last: TryRetain refuses a count of 0, so no one takes the record until this store,
    // and its release order makes the contents above visible to whoever does.
    refCount.store(count, std::memory_order_release);
}

void MonoScriptCache::Destroy()
{
    ReleaseContents();
    // The record was built by placement new in labelled memory, so the destructor is called by
    // hand and the memory goes back under the same label; no member may be touched afterwards.
    this->~MonoScriptCache();
    FreeWithLabel(this, kMemScriptManager);
}

MonoScriptCache* BuildScriptMethodCache(ScriptingClassPtr klass, Object* errorContext, int32_t executionOrder)
{
    void* storage = AllocateWithLabel(sizeof(MonoScriptCache), alignof(MonoScriptCache), kMemScriptManager,
                                      kAllocateOptionsNone);
    MonoScriptCache* cache = new (storage) MonoScriptCache(klass, executionOrder);
    cache->scriptType = ClassifyScript(klass);
    // These caches keep an empty method table, so the kind or the table's size must be checked
    // before indexing. Their RPC methods are not registered and the callback hub is not told.
    if (cache->scriptType < 0)
        return cache;

    // The size is fixed here: with 10 engine messages the table has 39 entries. A null entry means
    // the class does not handle that message.
    cache->methods.resize_initialized(kScriptMessageCount + GetMessageHandler().GetMessageCount(),
                                      ScriptingMethodPtr());
    const MethodsByName methods(klass);
    FillFixedEntries(*cache, methods, errorContext);
    FillEngineMessages(*cache, methods, errorContext);
    RegisterRPCMethods(klass);
    // An order of 0 counts as unset and takes the class's default, while a script order of 200
    // stays.
    if (cache->executionOrder == 0)
        cache->executionOrder = ManagedAttributeManager::GetDefaultExecutionOrderFor(klass);
    // Called once the record is filled, but before AcquireScriptCache registers it.
    EngineCallbackHub::Get().scriptCacheRecordCreated.Invoke(cache);
    return cache;
}

// Adds no reference to a cache it finds, while a newly built one arrives with its initial count of
// 1 and is not registered.
MonoScriptCache* GetScriptCache(ScriptingClassPtr klass, Object* errorContext, int32_t executionOrder)
{
    if (ScriptingManager* manager = GetScriptingManagerPtr())
    {
        if (MonoScriptCache* found = manager->FindScriptCache(ScriptCacheKey(klass)))
        {
            if (executionOrder != 0)
                found->executionOrder.store(executionOrder, std::memory_order_relaxed);
            return found;
        }
    }
    return BuildScriptMethodCache(klass, errorContext, executionOrder);
}

MonoScriptCache* AcquireScriptCache(ScriptingClassPtr klass, Object* errorContext, int32_t executionOrder)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
    {
        // Nothing shares it: the caller's reference is the only one.
        return BuildScriptMethodCache(klass, errorContext, executionOrder);
    }
    // Lookup and reference come from one call, so the result is already counted for the caller,
    // unlike that of GetScriptCache.
    if (MonoScriptCache* found = manager->RetainRegisteredScriptCache(ScriptCacheKey(klass)))
    {
        // A script with order 0 leaves the shared order alone; otherwise the latest script to bind
        // sets it for every holder.
        if (executionOrder != 0)
            found->executionOrder.store(executionOrder, std::memory_order_relaxed);
        return found;
    }
    // When another thread registered the class first, its cache is shared and this one goes.
    return manager->RegisterAndRetainScriptCache(BuildScriptMethodCache(klass, errorContext, executionOrder));
}

void SetScriptCommandListDestructor(void (*destroy)(void* commandLists))
{
    s_DestroyCommandLists = destroy;
}
