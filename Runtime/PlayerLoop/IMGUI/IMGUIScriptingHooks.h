#pragma once

#include <cstdint>

class Behaviour;
struct BehaviourGUIRecord;

// What the GUI module needs of script behaviours and of the managed GUI classes; the scripting bridge
// sits above and fills this at start-up. A null entry is skipped.
struct IMGUIScriptingHooks
{
    // The behaviour's part in GUI dispatch.
    bool (*usesGUILayout)(Behaviour* behaviour) = nullptr;
    uint32_t (*guiDisplayMask)(Behaviour* behaviour) = nullptr;
    BehaviourGUIRecord* (*guiRecord)(Behaviour* behaviour) = nullptr;
    // The behaviour's GUI entry: runs its OnGUI for the display's event; whether the event was used.
    bool (*callGUI)(Behaviour* behaviour, int32_t usesLayout, int32_t skinIndex, int32_t display) = nullptr;

    // Managed GUI: the display's event becomes the managed current event.
    void (*makeMasterEventCurrent)(int32_t display) = nullptr;
    // BeginGUI, the OnGUI method on the instance's managed object, then EndGUI; on an exception
    // EndGUIFromException instead, logging the exception when that did not handle it. Returns false
    // when OnGUI threw; handled is set when EndGUIFromException took the exception.
    bool (*runOnGUI)(void* method, void* methodInfo, int32_t instanceID, int32_t skinIndex, int32_t usesLayout,
                     bool& handled) = nullptr;
    // The GUI used the mouse: the scripts' mouse events learn of it.
    void (*setMouseMoved)() = nullptr;
    // The displays a script class's OnGUI serves (1 when unknown).
    int32_t (*targetDisplays)(void* scriptClass) = nullptr;
    void* (*guiStyleClass)() = nullptr;

    // Windows: GUI.CallWindowDelegate for a window function (EndGUIFromException on an exception, which
    // is logged when that did not handle it); the native record of a window's frame style; letting go
    // of a window's managed reference.
    void (*callWindow)(void* function, int32_t id, int32_t auxiliaryId, void* skin, int32_t callFlag, float width,
                       float height, void* style) = nullptr;
    const struct GUIStyle* (*windowStyleRecord)(void* style) = nullptr;
    void (*releaseWindowReference)(void* reference) = nullptr;
};

void SetIMGUIScriptingHooks(const IMGUIScriptingHooks& hooks);
const IMGUIScriptingHooks& GetIMGUIScriptingHooks();
