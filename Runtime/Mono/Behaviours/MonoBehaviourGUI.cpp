/*
 * Connects a script's OnGUI method to the GUI module in both directions. DoGUI packs the method
 * and its instance into an OnGUIMethod and enters the module, which gets back to the script
 * through RunOnGUI; there the managed begin and end calls are placed around the method.
 * MakeIMGUIScriptingHooks collects the callbacks through which the module reaches script
 * components and managed GUI code. Managed methods that were not found are skipped or replaced by
 * a default result.
 */
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/IIMGUI.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Mono/Behaviours/GUIWindowScripting.h"
#include "Runtime/Mono/Behaviours/IMGUIScriptingBridge.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ModuleScriptingClasses.h"
#include "Runtime/Mono/Scripts/MonoScriptCache.h"
#include "Runtime/PlayerLoop/IMGUI/DisplayGUIState.h"

namespace
{
// What the GUI module hands back to RunOnGUI as the opaque method: the method and the instance it runs on.
struct OnGUIMethod
{
    ScriptingMethodPtr method;
    ScriptingObjectPtr instance;
};
} // namespace

// Created on first use and then kept in m_GUIRecord, so later GUI passes of the same component get
// the same record.
BehaviourGUIRecord* MonoBehaviour::GetGUIRecord()
{
    if (m_GUIRecord == nullptr)
        m_GUIRecord = PLIMO_NEW(BehaviourGUIRecord, kMemEditorGui)();
    return m_GUIRecord;
}

bool MonoBehaviour::DoGUI(int32_t usesLayout, int32_t skinIndex, int32_t displayIndex)
{
    ScriptingObjectPtr instance = GetInstance();
    IIMGUI* imgui = GetIIMGUI();
    if (instance == nullptr || imgui == nullptr || !HasMethod(kGUI))
        return false;
    // A GUI pass may arrive before Start has run, so Start is called first. Start can destroy its
    // own object, hence the second check before OnGUI is entered.
    if (m_DidStart == 0)
    {
        CallStartOnce();
        if (!IsInstanceAlive())
            return false;
    }
    // Lives on this stack frame: the pointer to it is valid only until CallOnGUI returns.
    OnGUIMethod method{m_Methods[kGUI], instance};
    return imgui->CallOnGUI(displayIndex, GetGUIRecord(), usesLayout, skinIndex, &method, nullptr, GetInstanceID());
}

namespace
{
// A call whose exception is logged by the call itself.
void InvokeLogged(ManagedCall& call)
{
    ScriptingObjectPtr exception = nullptr;
    call.Invoke(&exception);
}

// The cast is unchecked, so the hooks that use it must be given script components only.
MonoBehaviour* AsScript(Behaviour* behaviour)
{
    return static_cast<MonoBehaviour*>(behaviour);
}

bool UsesGUILayout(Behaviour* behaviour)
{
    return AsScript(behaviour)->GetUseGUILayout();
}

// The cast keeps the bit pattern: a target of -1 becomes 0xFFFFFFFF, a mask with all 32 bits set.
uint32_t GUIDisplayMask(Behaviour* behaviour)
{
    return static_cast<uint32_t>(AsScript(behaviour)->GetOnGUITarget());
}

BehaviourGUIRecord* GUIRecord(Behaviour* behaviour)
{
    return AsScript(behaviour)->GetGUIRecord();
}

bool CallGUI(Behaviour* behaviour, int32_t usesLayout, int32_t skinIndex, int32_t display)
{
    return AsScript(behaviour)->DoGUI(usesLayout, skinIndex, display);
}

void MakeMasterEventCurrent(int32_t display)
{
    ManagedCall call(GetIMGUIScriptingClasses().internalMakeMasterEventCurrent);
    if (call.GetMethod().method == nullptr)
        return;
    call.AddInt(display);
    InvokeLogged(call);
}

// Returns true when OnGUI itself came back without an exception; handled is false then. After a
// throw it returns false, and handled tells whether the managed handler took the exception. An
// exception that nobody handled is logged here.
bool RunOnGUI(void* method, void*, int32_t instanceID, int32_t skinIndex, int32_t usesLayout, bool& handled)
{
    handled = false;
    const OnGUIMethod& onGUI = *static_cast<const OnGUIMethod*>(method);
    const IMGUIScriptingClasses& gui = GetIMGUIScriptingClasses();
    // Every OnGUI pass makes these calls: the arguments go straight to the invoker, without call records.
    ScriptingObjectPtr exception = nullptr;
    if (gui.beginGUI.method != nullptr)
    {
        // The invoker takes values by address, so the array points at this function's own
        // parameters. Their order has to match the parameter order of the managed method.
        void* arguments[] = {&skinIndex, &instanceID, &usesLayout};
        ManagedCall::InvokeWithArguments(nullptr, gui.beginGUI, arguments, 0, &exception);
    }
    // The GUI's exception handling decides whether an exception is logged.
    ManagedCall::InvokeWithArguments(onGUI.instance, onGUI.method, nullptr, 0, &exception, false);
    // At most one of endGUI and endGUIFromException runs in a pass: the first after a normal
    // return, the second after a throw.
    if (exception == nullptr)
    {
        if (gui.endGUI.method != nullptr)
        {
            void* arguments[] = {&usesLayout};
            ManagedCall::InvokeWithArguments(nullptr, gui.endGUI, arguments, 0, &exception);
        }
        return true;
    }
    ManagedCall fromException(gui.endGUIFromException);
    if (fromException.GetMethod().method != nullptr)
    {
        fromException.AddObject(exception);
        // A separate variable for what the handler itself throws keeps the original exception
        // intact for the log below.
        ScriptingObjectPtr thrown = nullptr;
        handled = fromException.InvokeReturningBool(&thrown);
    }
    if (!handled)
        Scripting::LogException(exception, instanceID, nullptr);
    return false;
}

void SetMouseMoved()
{
    ManagedCall call(GetCoreScriptingClasses().setMouseMoved);
    if (call.GetMethod().method != nullptr)
        InvokeLogged(call);
}

// Asks managed code for the display mask that belongs to the class's OnGUI method. The answer
// falls back to 1, the lowest bit alone, when the lookup method is absent or throws.
int32_t TargetDisplays(void* scriptClass)
{
    ManagedCall call(GetIMGUIScriptingClasses().getGUITargetAttrValue);
    if (call.GetMethod().method == nullptr)
        return 1;
    call.AddObject(ScriptingClassGetSystemTypeObject(static_cast<ScriptingClassPtr>(scriptClass)));
    call.AddString("OnGUI");
    ScriptingObjectPtr exception = nullptr;
    const int32_t mask = call.InvokeReturningInt(&exception);
    return exception != nullptr ? 1 : mask;
}

void* GUIStyleClass()
{
    return GetIMGUIScriptingClasses().guiStyle;
}
} // namespace

// The hooks are plain functions that receive the behaviour with each call, so the table holds no
// component state. AddGUIWindowHooks adds its entries to the same table before it is returned.
IMGUIScriptingHooks MakeIMGUIScriptingHooks()
{
    IMGUIScriptingHooks hooks;
    hooks.usesGUILayout = &UsesGUILayout;
    hooks.guiDisplayMask = &GUIDisplayMask;
    hooks.guiRecord = &GUIRecord;
    hooks.callGUI = &CallGUI;
    hooks.makeMasterEventCurrent = &MakeMasterEventCurrent;
    hooks.runOnGUI = &RunOnGUI;
    hooks.setMouseMoved = &SetMouseMoved;
    hooks.targetDisplays = &TargetDisplays;
    hooks.guiStyleClass = &GUIStyleClass;
    AddGUIWindowHooks(hooks);
    return hooks;
}
