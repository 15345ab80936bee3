/*
 * Starts and shuts down the managed runtime and gives other engine parts their way into scripts.
 * Three Make functions fill tables of function pointers for runtime-initialise methods, scene
 * events and the garbage collector, and the functions behind them sit in the unnamed namespace.
 * Start information lives in one shared object, written by InitializeScriptingRuntime and read
 * through a const getter. Class records add their refill functions to the initialise list, which
 * ScriptingManager::FillCommonClasses runs.
 */
#include "Runtime/Mono/ScriptingManager/ScriptingRuntime.h"

#include "Platform/Brenic/Finalizers.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Core/Callbacks/CallbackList.h"
#include "Runtime/Core/Logging/LogEntry.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingMethod.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/MonoManager.h"
#include "Runtime/Mono/ScriptingManager/ScriptingClassLookup.h"
#include "Runtime/SceneGraph/Registration/EngineRegistration.h"
#include "Runtime/Serialization/Scenes/RuntimeSceneManager.h"
#include "Runtime/Serialization/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Serialization/Unloading/GarbageCollector.h"

namespace
{
// Cleared before any static initialiser runs.
constinit CallbackList<> s_ScriptingInitialize;
constinit CallbackList<> s_ScriptingCleanup;

ScriptingRuntimeStartInfo& StartInfo()
{
    // A function-local static is built on first use, so the getter works even before
    // InitializeScriptingRuntime has filled it.
    static ScriptingRuntimeStartInfo info;
    return info;
}

void InvokeLogged(ManagedCall& call)
{
    // The exception ends in this local, so callers are not told whether the managed method threw
    // and simply carry on.
    ScriptingObjectPtr exception = nullptr;
    call.Invoke(&exception);
}

// Runtime-initialise methods: classes only of assemblies the player has loaded.
bool IsLoadedScriptAssembly(const char* assemblyName)
{
    const MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return false;
    // Names and images are parallel lists. A listed name with a null image is an assembly that
    // failed to load, and does not count.
    const dynamic_array<core::string>& names = manager->GetAssemblyNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == assemblyName && manager->GetAssemblyImage(static_cast<int>(i)) != nullptr)
            return true;
    return false;
}

void* FindLoadedClass(const char* assemblyName, const char* namespaceName, const char* className)
{
    // The check comes before the lookup, so a class is looked up only in an assembly whose image
    // is present.
    if (!IsLoadedScriptAssembly(assemblyName))
        return nullptr;
    return Scripting::GetClass(assemblyName, namespaceName, className);
}

void* FindMethodOfClass(void* scriptClass, const char* methodName, int parameterCount)
{
    // The bare method record is taken out of its handle so that it can travel through the hook as
    // void*; InvokeStaticMethod wraps it again.
    return ScriptingClassFindMethod(static_cast<ScriptingClassPtr>(scriptClass), methodName, parameterCount)
        .method;
}

void InvokeStaticMethod(void*, void* method)
{
    // The class argument is ignored: a static method needs no target, and the method record is
    // enough to make the call.
    ManagedCall call(ScriptingMethodPtr(static_cast<brenic::MethodRecord*>(method)));
    InvokeLogged(call);
}

// Without a scripting manager no script runs, and the record is not filled for nothing.
ScriptingMethodPtr SceneManagerStatic(ScriptingMethodPtr CoreScriptingClasses::*slot)
{
    if (GetScriptingManagerPtr() == nullptr)
        return ScriptingMethodPtr();
    // The pointer to member lets the three scene events share the manager check. An unresolved
    // method gives a null handle, and the caller's if then skips the event.
    return GetCoreScriptingClasses().*slot;
}

// The scene manager's statics take scene handles as values.
void SceneLoaded(int32_t sceneHandle, int32_t mode)
{
    if (ScriptingMethodPtr method = SceneManagerStatic(&CoreScriptingClasses::internalSceneLoaded))
    {
        // Arguments go in by position, so the order of the Add calls has to follow the managed
        // method's parameters.
        ManagedCall call(method);
        call.AddStruct(&sceneHandle);
        call.AddEnum(mode);
        InvokeLogged(call);
    }
}

void SceneUnloaded(int32_t sceneHandle)
{
    if (ScriptingMethodPtr method = SceneManagerStatic(&CoreScriptingClasses::internalSceneUnloaded))
    {
        ManagedCall call(method);
        call.AddStruct(&sceneHandle);
        InvokeLogged(call);
    }
}

void ActiveSceneChanged(int32_t previousHandle, int32_t nextHandle)
{
    if (ScriptingMethodPtr method = SceneManagerStatic(&CoreScriptingClasses::internalActiveSceneChanged))
    {
        ManagedCall call(method);
        // The previous scene goes first and the next second; both are plain handles, so swapping
        // them would compile unnoticed.
        call.AddStruct(&previousHandle);
        call.AddStruct(&nextHandle);
        InvokeLogged(call);
    }
}

// Live engine wrappers keep their engine objects.
struct LivenessState
{
    ScriptingLivenessState* scripting;
    // The mapping belongs to the collector that passed it in; EndLiveness deletes this state but
    // not the mapping.
    GarbageCollectorObjectMapping* collector;
};

void ReportLiveWrappers(ScriptingObjectPtr* objects, int32_t count, void* userData)
{
    LivenessState* state = static_cast<LivenessState*>(userData);
    // The walk passes wrappers in batches. An ID of 0 means the wrapper has no engine object to
    // keep, so it is skipped.
    for (int32_t i = 0; i < count; ++i)
        if (int32_t id = Scripting::GetInstanceIDFromScriptingWrapper(objects[i]))
            GarbageCollector::MarkInstanceID(id, state->collector);
}

void* BeginLiveness(int capacity, GarbageCollectorObjectMapping* collector)
{
    // Null tells the other hooks that there is no walk; each of them accepts it and does nothing.
    ScriptingClassPtr engineObject = Scripting::FindEngineClass("Object");
    if (engineObject == nullptr)
        return nullptr;
    // The state has to exist before the walk begins, because its address is the user data handed
    // to ReportLiveWrappers. Its scripting field can only be filled once the begin call returns.
    LivenessState* state = PLIMO_NEW(LivenessState, kMemScriptManager){nullptr, collector};
    state->scripting =
        ScriptingLivenessBegin(engineObject, capacity, &ReportLiveWrappers, state, nullptr, nullptr);
    return state;
}

void WalkStatics(void* state)
{
    if (state != nullptr)
        ScriptingLivenessFromStatics(static_cast<LivenessState*>(state)->scripting);
}

void EndLiveness(void* state)
{
    if (state == nullptr)
        return;
    LivenessState* liveness = static_cast<LivenessState*>(state);
    // The walk ends before the state is deleted, since it was given the state's address for its
    // callback.
    ScriptingLivenessEnd(liveness->scripting);
    PLIMO_DELETE(liveness, kMemScriptManager);
}
} // namespace

bool InitializeScriptingRuntime(const char* dataFolder, const char* configurationFolder, int argc,
                                const char* const* argv)
{
    // Internal calls exist before any managed code runs.
    RegisterInternalCalls();
    // The start information is filled before the runtime is initialised, except for the
    // application configuration, which is set afterwards.
    ScriptingRuntimeStartInfo& info = StartInfo();
    info.argumentCount = argc;
    info.arguments = argv;
    info.dataFolder = dataFolder;
    info.configurationFolder = configurationFolder;
    info.domainName = "BRENIC Root Domain";
    // The runtime's own classes are compiled in: nothing is read from the data folder.
    brenic::Initialize();
    info.applicationConfiguration = "unused_application_configuration";
    return true;
}

void CleanupScriptingRuntime()
{
    SetScriptingStackTraceHandler(nullptr);
    // A collection first: native records that unreachable managed objects still hold (a coroutine's)
    // are given back by their finalisers, and so are those that classes kept in their statics.
    brenic::ReleaseStaticRoots();
    // Objects held only by statics become unreachable once the roots are released, so an earlier
    // collection would miss them. Draining comes last because the collection decides which
    // finalisers are due.
    brenic::Collect();
    brenic::DrainFinalizers();
}

const ScriptingRuntimeStartInfo& GetScriptingRuntimeStartInfo()
{
    return StartInfo();
}

void RegisterScriptingInitAndCleanup(ScriptingInitFunction initialize, ScriptingInitFunction cleanup)
{
    // A record registers only after its first fill, so the list refills records already in use and
    // leaves the others to their first Get.
    s_ScriptingInitialize.Register(initialize);
    s_ScriptingCleanup.Register(cleanup);
}

void RunScriptingInitializeList()
{
    s_ScriptingInitialize.Invoke();
}

RuntimeInitializeMethodHooks MakeRuntimeInitializeMethodHooks()
{
    RuntimeInitializeMethodHooks hooks;
    // These hooks pass classes and methods as void*, so findMethod must get a class from
    // findClass, and invokeStatic a method from findMethod.
    hooks.isLoadedScriptAssembly = &IsLoadedScriptAssembly;
    hooks.findClass = &FindLoadedClass;
    hooks.findMethod = &FindMethodOfClass;
    hooks.invokeStatic = &InvokeStaticMethod;
    return hooks;
}

SceneManagerScriptingHooks MakeSceneManagerScriptingHooks()
{
    SceneManagerScriptingHooks hooks;
    hooks.sceneLoaded = &SceneLoaded;
    hooks.sceneUnloaded = &SceneUnloaded;
    hooks.activeSceneChanged = &ActiveSceneChanged;
    return hooks;
}

ScriptingLivenessState* GetCollectionLiveness(void* state)
{
    // The pointer must come from BeginLiveness, as the cast cannot check it; null stands for a
    // collection without a managed walk.
    return state != nullptr ? static_cast<LivenessState*>(state)->scripting : nullptr;
}

GarbageCollectorScriptingHooks MakeGarbageCollectorScriptingHooks()
{
    GarbageCollectorScriptingHooks hooks;
    // The value returned by beginLiveness is handed to the other two hooks, and endLiveness frees
    // it, so it must not be used afterwards.
    hooks.beginLiveness = &BeginLiveness;
    hooks.walkStatics = &WalkStatics;
    hooks.endLiveness = &EndLiveness;
    return hooks;
}
