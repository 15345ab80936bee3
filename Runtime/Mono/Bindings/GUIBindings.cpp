#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/Bindings/GUIBindingSupport.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/PlayerLoop/IMGUI/DisplayGUIState.h"
#include "Runtime/PlayerLoop/IMGUI/GUIResources.h"
#include "Runtime/PlayerLoop/IMGUI/InputEvent.h"
#include "Runtime/Shaders/Materials/Material.h"

// PlimoEngine.Event, GUI, GUILayoutUtility, GUISettings and GUIUtility: events as native records the
// managed Event owns, and the GUI state of the current display.

namespace
{
InputEvent& EventOf(ScriptingObjectPtr self)
{
    return Scripting::RequireNativeRecord<InputEvent>(self);
}

// The wrapper of the nearest managed class the material's type has.
ScriptingObjectPtr GUIMaterialWrapper(Material* material)
{
    return Scripting::GetOrCreateScriptingWrapper(material);
}

const float kCursorFlashSpeed = 2.0f;
} // namespace

namespace PlimoBindings
{
void Event_Init(ScriptingObjectPtr self, int32_t displayIndex)
{
    Scripting::SetNativeRecord(self, PLIMO_NEW(InputEvent, kMemEditorGui)(displayIndex));
}
PLIMO_REGISTER_BINDING(Event, Init, Event_Init)

// The pointer is cleared too, so that a finaliser after an explicit Cleanup frees nothing twice.
void Event_Cleanup(ScriptingObjectPtr self)
{
    InputEvent* record = static_cast<InputEvent*>(Scripting::GetNativeRecord(self));
    if (record == nullptr)
        return;
    Scripting::SetNativeRecord(self, nullptr);
    PLIMO_DELETE(record, kMemEditorGui);
}
PLIMO_REGISTER_BINDING(Event, Cleanup, Event_Cleanup)

int32_t Event_get_type(ScriptingObjectPtr self)
{
    const InputEvent& record = EventOf(self);
    return GetGUIEventType(GetGUIState(record.displayIndex), record);
}
PLIMO_REGISTER_BINDING(Event, get_type, Event_get_type)

void Event_Internal_GetMousePosition(ScriptingObjectPtr self, Vector2f* position)
{
    *position = EventOf(self).mousePosition;
}
PLIMO_REGISTER_BINDING(Event, Internal_GetMousePosition, Event_Internal_GetMousePosition)

int32_t Event_get_modifiers(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(EventOf(self).modifiers);
}
PLIMO_REGISTER_BINDING(Event, get_modifiers, Event_get_modifiers)

uint16_t Event_get_character(ScriptingObjectPtr self)
{
    return EventOf(self).character;
}
PLIMO_REGISTER_BINDING(Event, get_character, Event_get_character)

ScriptingStringPtr Event_get_commandName(ScriptingObjectPtr self)
{
    const char* name = EventOf(self).commandName;
    return ScriptingStringNew(name != nullptr ? name : "");
}
PLIMO_REGISTER_BINDING(Event, get_commandName, Event_get_commandName)

int32_t Event_get_keyCode(ScriptingObjectPtr self)
{
    return EventOf(self).keyCode;
}
PLIMO_REGISTER_BINDING(Event, get_keyCode, Event_get_keyCode)

void Event_Internal_SetNativeEvent(void* event)
{
    if (!IsGUIRecordAddress(event, "event"))
        return;
    InputEvent* record = static_cast<InputEvent*>(event);
    SetStateEvent(GetGUIState(record->displayIndex), record);
}
PLIMO_REGISTER_BINDING(Event, Internal_SetNativeEvent, Event_Internal_SetNativeEvent)

void Event_set_displayIndex(ScriptingObjectPtr self, int32_t displayIndex)
{
    EventOf(self).displayIndex = displayIndex;
}
PLIMO_REGISTER_BINDING(Event, set_displayIndex, Event_set_displayIndex)

void GUI_INTERNAL_get_color(ColorRGBA* color)
{
    *color = GetCurrentGUIState().color;
}
PLIMO_REGISTER_BINDING(GUI, INTERNAL_get_color, GUI_INTERNAL_get_color)

void GUI_set_changed(bool changed)
{
    GetCurrentGUIState().changed = changed ? 1 : 0;
}
PLIMO_REGISTER_BINDING(GUI, set_changed, GUI_set_changed)

ScriptingObjectPtr GUI_get_blendMaterial()
{
    return GUIMaterialWrapper(GetGUITextureClipMaterial());
}
PLIMO_REGISTER_BINDING(GUI, get_blendMaterial, GUI_get_blendMaterial)

ScriptingObjectPtr GUI_get_blitMaterial()
{
    return GUIMaterialWrapper(GetGUITextureBlitMaterial());
}
PLIMO_REGISTER_BINDING(GUI, get_blitMaterial, GUI_get_blitMaterial)

ScriptingObjectPtr GUI_get_roundedRectMaterial()
{
    return GUIMaterialWrapper(GetGUIRoundedRectMaterial());
}
PLIMO_REGISTER_BINDING(GUI, get_roundedRectMaterial, GUI_get_roundedRectMaterial)

void GUILayoutUtility_INTERNAL_CALL_Internal_GetWindowRect(int32_t windowID, Rectf* rect)
{
    *rect = GetCurrentGUIState().GetWindowRect(windowID);
}
PLIMO_REGISTER_BINDING(GUILayoutUtility, INTERNAL_CALL_Internal_GetWindowRect,
                       GUILayoutUtility_INTERNAL_CALL_Internal_GetWindowRect)

void GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow(int32_t windowID, Rectf* rect)
{
    GetCurrentGUIState().MoveWindow(windowID, *rect);
}
PLIMO_REGISTER_BINDING(GUILayoutUtility, INTERNAL_CALL_Internal_MoveWindow,
                       GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow)

float GUISettings_Internal_GetCursorFlashSpeed()
{
    return kCursorFlashSpeed;
}
PLIMO_REGISTER_BINDING(GUISettings, Internal_GetCursorFlashSpeed, GUISettings_Internal_GetCursorFlashSpeed)

float GUIUtility_Internal_GetPixelsPerPoint()
{
    return GetCurrentGUIState().pixelsPerPoint;
}
PLIMO_REGISTER_BINDING(GUIUtility, Internal_GetPixelsPerPoint, GUIUtility_Internal_GetPixelsPerPoint)

int32_t GUIUtility_Internal_GetHotControl()
{
    const GUIInteractionState* interaction = GetCurrentGUIState().interaction;
    return interaction != nullptr ? interaction->hotControl : 0;
}
PLIMO_REGISTER_BINDING(GUIUtility, Internal_GetHotControl, GUIUtility_Internal_GetHotControl)

int32_t GUIUtility_Internal_GetKeyboardControl()
{
    return GetCurrentGUIState().keyboardControl;
}
PLIMO_REGISTER_BINDING(GUIUtility, Internal_GetKeyboardControl, GUIUtility_Internal_GetKeyboardControl)

// Only a wrapper the skin already has: the skin is a script object, whose managed side is its own.
ScriptingObjectPtr GUIUtility_Internal_GetDefaultSkin(int32_t skinMode)
{
    (void)skinMode;
    Object* skin = GetDefaultSkin(0);
    return skin != nullptr ? static_cast<ScriptingObjectPtr>(skin->GetManagedObjectHandle().GetTarget())
                           : nullptr;
}
PLIMO_REGISTER_BINDING(GUIUtility, Internal_GetDefaultSkin, GUIUtility_Internal_GetDefaultSkin)

void GUIUtility_Internal_ExitGUI()
{
}
PLIMO_REGISTER_BINDING(GUIUtility, Internal_ExitGUI, GUIUtility_Internal_ExitGUI)

int32_t GUIUtility_Internal_GetGUIDepth()
{
    return GetCurrentGUIState().guiDepth;
}
PLIMO_REGISTER_BINDING(GUIUtility, Internal_GetGUIDepth, GUIUtility_Internal_GetGUIDepth)
} // namespace PlimoBindings
