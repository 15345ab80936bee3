/*
 * Brings managed scripting up in the player and connects the engine log to it. The constructor
 * publishes the manager in two global slots, Transfer reads script ids and assembly names, and
 * PostLoad turns the names into images before it makes the start-up calls, builds the class tables
 * and installs the log hooks. From then on log messages flow through ForwardLogToScripts into a
 * managed callback, until the destructor takes the hooks out and clears the slots it still holds.
 */
#include "Runtime/Mono/ScriptingManager/MonoManager.h"

#include "Platform/Brenic/Metadata.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Logging/LogEntry.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/Scripting/ScriptingStackTrace.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/FormerFieldNames.h"
#include "Runtime/Mono/ScriptingManager/ScriptingRuntime.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

#include <algorithm>
#include <cstring>

PLIMO_REGISTER_CLASS(MonoManager, 116);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(MonoManager)

namespace
{
// Null unless SetTransferCommandTableInitializer was called; PostLoad then skips the step, so the
// function has to be installed before PostLoad to take effect.
void (*s_InitializeTransferCommandTables)() = nullptr;

// Every engine log message reaches the application's managed log hooks, from whatever thread logged
// it; a thread that has not run managed code yet is attached first. A raise inside a hook stays there:
// the message was already written.
void ForwardLogToScripts(const LogEntry& entry, LogType logType, bool mainThread)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().callLogCallback;
    if (method == nullptr || ScriptingGetCurrentDomain() == nullptr)
        return;
    if (!mainThread)
        ScriptingThreadAttachIfNeeded(ScriptingGetCurrentDomain());
    ManagedCall call(method);
    call.AddString(entry.message != nullptr ? entry.message : "");
    call.AddString(entry.processedStackTrace != nullptr ? entry.processedStackTrace : "");
    call.AddEnum(logType);
    call.AddBool(mainThread);
    ScriptingObjectPtr exception = nullptr;
    call.Invoke(&exception);
}

bool EndsWith(const char* text, const char* suffix)
{
    const size_t length = std::strlen(text);
    const size_t suffixLength = std::strlen(suffix);
    // The length test comes first, as the subtraction would otherwise point before the text. For
    // "Game.dll" and ".dll" the lengths are 8 and 4, so the comparison starts at index 4.
    return length >= suffixLength && std::strcmp(text + length - suffixLength, suffix) == 0;
}
} // namespace

ScriptingImagePtr FindCompiledAssemblyImage(const char* assemblyName)
{
    // Compiled-in images are registered under their file names; an assembly's own name is the file
    // name without ".dll".
    if (EndsWith(assemblyName, ".dll") || EndsWith(assemblyName, ".exe"))
        return brenic::FindImage(assemblyName);
    // The ending test is case-sensitive: "Game.Core" becomes "Game.Core.dll", and "Game.DLL"
    // becomes "Game.DLL.dll".
    core::string fileName(assemblyName, kMemTempAlloc);
    fileName += ".dll";
    return brenic::FindImage(fileName.c_str());
}

void SetTransferCommandTableInitializer(void (*initialize)())
{
    s_InitializeTransferCommandTables = initialize;
}

MonoManager::MonoManager(MemLabelIdentifier label, ObjectCreationMode mode)
    : ScriptingManager(label, mode), m_AssemblyNames(label)
{
    // From here on the manager can be found through both slots, although no name has been read and
    // no image set; a non-null pointer does not mean that scripting is up.
    SetGameManager(kMonoManager, this);
    SetScriptingManager(this);
}

MonoManager::~MonoManager()
{
    EngineCallbackHub::Get().logMessage.Unregister(&ForwardLogToScripts);
    SetScriptingStackTraceHandler(nullptr);
    // Each slot is cleared only while it still points here, so a manager that has taken it over
    // since keeps it.
    if (GetGameManager(kMonoManager) == this)
        SetGameManager(kMonoManager, nullptr);
    if (GetScriptingManagerPtr() == this)
        SetScriptingManager(nullptr);
}

template <class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    dynamic_array<PPtr<MonoScript>> scripts(kMemTempAlloc);
    scripts.reserve(m_Scripts.size());
    for (int32_t id : m_Scripts)
        scripts.push_back(PPtr<MonoScript>(id));
    transfer.TransferWithTypeString(scripts, "m_Scripts", "set");
    if (transfer.IsReading() || transfer.IsRemapPPtrTransfer())
    {
        m_Scripts.clear();
        for (const PPtr<MonoScript>& script : scripts)
            m_Scripts.push_back(script.GetInstanceID());
        // Ids can arrive in any order, or coincide after a remap, so the set is made sorted and
        // unique again: 7, 3, 7 sorts to 3, 7, 7 and shrinks to 3, 7.
        std::sort(m_Scripts.begin(), m_Scripts.end());
        m_Scripts.resize_uninitialized(
            static_cast<size_t>(std::unique(m_Scripts.begin(), m_Scripts.end()) - m_Scripts.begin()));
    }
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.Align();
    // Stored by older tools; nothing reads it.
    dynamic_array<int32_t> assemblyTypes(kMemTempAlloc);
    // Transferred all the same to keep the field order of the data: a read drops the values, a
    // write stores an empty array.
    transfer.Transfer(assemblyTypes, "m_AssemblyTypes");
    transfer.Align();
}

void MonoManager::LoadAssemblies()
{
    dynamic_array<ScriptingImagePtr> images(kMemTempAlloc);
    // Positions match m_AssemblyNames, so a name without an image keeps a null entry instead of
    // moving later ones down; FindClassInAssembly skips such entries.
    images.resize_initialized(m_AssemblyNames.size(), nullptr);
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        if (m_AssemblyNames[i].empty())
            continue;
        if (ScriptingGetCurrentDomain() == nullptr)
            break;
        images[i] = FindCompiledAssemblyImage(m_AssemblyNames[i].c_str());
    }
    SetAssemblyImages(images.data(), static_cast<int>(images.size()));
}

void MonoManager::PostLoad(PostLoadMode mode)
{
    ScriptingManager::PostLoad(mode);
    // Ahead of the later steps, because lookups by assembly name search the image list set here.
    LoadAssemblies();
    RegisterFormerFieldNames();
    if (ScriptingMethodPtr method = GetCoreScriptingClasses().initializeSynchronizationContext)
    {
        ManagedCall call(method);
        ScriptingObjectPtr exception = nullptr;
        call.Invoke(&exception);
    }
    {
        ManagedCall call("PlimoEngine.dll", "PlimoEngine", "UnhandledExceptionHandler", "RegisterUECatcher");
        ScriptingObjectPtr exception = nullptr;
        if (call.GetMethod())
            call.Invoke(&exception);
    }
    FillCommonClasses();
    BuildEngineTypeTables();
    SetScriptingStackTraceHandler(&Scripting::LogStackTraceCallback);
    // Taken out before it is added, so that running PostLoad again does not leave the hook in
    // twice.
    EngineCallbackHub::Get().logMessage.Unregister(&ForwardLogToScripts);
    EngineCallbackHub::Get().logMessage.Register(&ForwardLogToScripts);
    if (s_InitializeTransferCommandTables != nullptr)
        s_InitializeTransferCommandTables();
    EngineCallbackHub::Get().didLoadScriptAssemblies.Invoke();
}

MonoManager* GetMonoManagerPtr()
{
    return static_cast<MonoManager*>(GetGameManager(kMonoManager));
}

MonoManager& GetMonoManager()
{
    // Needs an existing manager; where there may be none, test GetMonoManagerPtr instead.
    return *GetMonoManagerPtr();
}
