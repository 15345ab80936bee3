#include "Runtime/Mono/Behaviours/GUIWindowScripting.h"

#include "Platform/Brenic/Handles.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Mono/ScriptingManager/ModuleScriptingClasses.h"
#include "Runtime/PlayerLoop/IMGUI/IMGUIScriptingHooks.h"

#include <cstdint>

namespace
{
// A strong collector handle carried in the pointer, one above its value so that handle 0 is not null:
// declaring windows every layout event allocates nothing.
uint32_t HandleOf(void* reference)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(reference) - 1);
}

ScriptingObjectPtr Target(void* reference)
{
    return reference != nullptr ? brenic::GetHandleTarget(HandleOf(reference)) : nullptr;
}

// An exception leaving the window function ends the window's GUI as one leaving OnGUI ends the pass:
// logged unless it asked to leave the GUI.
void CallWindow(void* function, int32_t id, int32_t auxiliaryId, void* skin, int32_t callFlag, float width,
                float height, void* style)
{
    const IMGUIScriptingClasses& gui = GetIMGUIScriptingClasses();
    ManagedCall call(gui.callWindowDelegate);
    if (call.GetMethod().method == nullptr)
        return;
    call.AddObject(Target(function));
    call.AddInt(id);
    call.AddInt(auxiliaryId);
    call.AddObject(Target(skin));
    call.AddInt(callFlag);
    call.AddFloat(width);
    call.AddFloat(height);
    call.AddObject(Target(style));
    call.SetLogExceptions(false);
    ScriptingObjectPtr exception = nullptr;
    call.Invoke(&exception);
    if (exception == nullptr)
        return;
    bool handled = false;
    ManagedCall fromException(gui.endGUIFromException);
    if (fromException.GetMethod().method != nullptr)
    {
        fromException.AddObject(exception);
        ScriptingObjectPtr thrown = nullptr;
        handled = fromException.InvokeReturningBool(&thrown);
    }
    if (!handled)
        Scripting::LogException(exception, 0, nullptr);
}

const GUIStyle* WindowStyleRecord(void* style)
{
    return static_cast<const GUIStyle*>(Scripting::GetNativeRecord(Target(style)));
}

void ReleaseWindowReference(void* reference)
{
    if (reference != nullptr)
        brenic::FreeHandle(HandleOf(reference));
}
} // namespace

void* MakeGUIWindowReference(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return nullptr;
    return reinterpret_cast<void*>(static_cast<uintptr_t>(brenic::NewStrongHandle(object)) + 1);
}

ScriptingObjectPtr GUIWindowReferenceTarget(void* reference)
{
    return Target(reference);
}

void AddGUIWindowHooks(IMGUIScriptingHooks& hooks)
{
    hooks.callWindow = &CallWindow;
    hooks.windowStyleRecord = &WindowStyleRecord;
    hooks.releaseWindowReference = &ReleaseWindowReference;
}
