/*
 * Gives managed style and style-state objects their native records and forwards field access,
 * drawing and text measuring to them. Init or InitCopy allocates a record and stores its pointer
 * in the managed object; Cleanup frees it, and the calls in between reach the record through that
 * pointer. Methods that take the managed object raise when its record is missing, while the
 * drawing and measuring calls take a raw record address and fall back to doing nothing or to a
 * zero result when it is null. Fonts and backgrounds are held as instance IDs and turned into
 * wrappers on request, with separate getters for the loading thread.
 */
#include "Runtime/Core/Containers/UTF16String.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/Bindings/GUIBindingSupport.h"
#include "Runtime/PlayerLoop/IMGUI/DisplayGUIState.h"
#include "Runtime/PlayerLoop/IMGUI/GUIContent.h"
#include "Runtime/PlayerLoop/IMGUI/GUIResources.h"
#include "Runtime/PlayerLoop/IMGUI/GUIStyle.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"

// PlimoEngine.GUIStyle and GUIStyleState: the style records the managed objects own, their fields, and
// drawing and measuring a style for a content on the current display.

namespace
{
// Fetches the record for calls that get the managed object itself. RequireNativeRecord raises when
// there is none, so callers use the reference without a check of their own.
GUIStyle& StyleOf(ScriptingObjectPtr self)
{
    return Scripting::RequireNativeRecord<GUIStyle>(self);
}

// Null, after the assert report, for a null address.
const GUIStyle* StyleAt(void* address)
{
    // The address comes from managed code as a plain pointer. Only a const record is handed out,
    // so the calls that go through here can draw and measure but not change the style.
    return IsGUIRecordAddress(address, "GUIStyle") ? static_cast<const GUIStyle*>(address) : nullptr;
}

// Indices managed code passes are checked before any write.
void CheckStateIndex(int32_t index)
{
    // The range in the message is written out by hand, so it has to change together with
    // kStateCount. With the range it gives, index 7 passes, while 8 and -1 raise. Callers index
    // the record straight after this check and rely on the raise not returning.
    if (index < 0 || index >= GUIStyle::kStateCount)
        Scripting::RaiseArgumentException("GUIStyle state index %d is out of range (0 to 7)", index);
}

// Same contract as CheckStateIndex, for the rect offsets: 3 is the last index accepted, and 4
// raises. The bounds in the message must follow kRectOffsetCount.
void CheckRectOffsetIndex(int32_t index)
{
    if (index < 0 || index >= GUIStyle::kRectOffsetCount)
        Scripting::RaiseArgumentException("GUIStyle rect offset index %d is out of range (0 to 3)", index);
}

// Never loads: a live object is found in the map under its lock, one still being read through the
// persistent manager. Safe on the loading thread while styles deserialize.
ScriptingObjectPtr WrapperWithoutLoading(int32_t instanceID)
{
    // ID 0 stands for no object and is answered before the lock is taken.
    if (instanceID == 0)
        return nullptr;
    // The lock stays held until the wrapper has been fetched, so the object found cannot leave the
    // map in between. Both ways out of the lookup have to unlock.
    Object::LockInstanceIDMap();
    if (Object* object = Object::FindInstanceIDInMap(instanceID))
    {
        // The wrapper is kept in a local because the lock must be released before returning.
        ScriptingObjectPtr wrapper = Scripting::GetOrCreateScriptingWrapper(object);
        Object::UnlockInstanceIDMap();
        return wrapper;
    }
    // The lock is given up before the persistent manager is asked, so the two lookups never nest.
    Object::UnlockInstanceIDMap();
    PersistentManager* manager = GetPersistentManagerPtr();
    // An object that is not in the map may still be pending in the persistent manager. If there is
    // no manager, the lookup goes on with a null object instead of calling through a null pointer.
    return Scripting::GetOrCreateScriptingWrapper(manager != nullptr ? manager->FindPendingObject(instanceID)
                                                                     : nullptr);
}


// Shared by both Cleanup bindings. T must be the type that Init stored for this object, because
// the cast from the untyped pointer is not checked.
template <typename T>
void FreeOwnedRecord(ScriptingObjectPtr self)
{
    T* record = static_cast<T*>(Scripting::GetNativeRecord(self));
    // An object that was never initialised, or was already cleaned up, has nothing to free, so
    // repeated calls do no harm.
    if (record == nullptr)
        return;
    // The managed object lets go of the pointer before the record is deleted, so it never holds
    // the address of freed memory.
    Scripting::SetNativeRecord(self, nullptr);
    // The memory label has to match the one used by PLIMO_NEW in the Init functions.
    PLIMO_DELETE(record, kMemNewDelete);
}
} // namespace

namespace PlimoBindings
{
// Allocates a default state and makes the managed object its owner. Call it on an object without a
// record: a pointer already stored would be overwritten, not freed.
void GUIStyleState_Init(ScriptingObjectPtr self)
{
    Scripting::SetNativeRecord(self, PLIMO_NEW(GUIStyleState, kMemNewDelete)());
}
PLIMO_REGISTER_BINDING(GUIStyleState, Init, GUIStyleState_Init)

// Cleanup clears the pointer as well: a finaliser after an explicit Cleanup finds nothing to free.
void GUIStyleState_Cleanup(ScriptingObjectPtr self)
{
    FreeOwnedRecord<GUIStyleState>(self);
}
PLIMO_REGISTER_BINDING(GUIStyleState, Cleanup, GUIStyleState_Cleanup)

ScriptingObjectPtr GUIStyleState_GetBackgroundInternal(ScriptingObjectPtr self)
{
    // The background is stored as an instance ID, not a pointer, so it is looked up again on each
    // call. While styles deserialize, the variant below is the one to use, since it never starts a
    // load.
    return Scripting::InstanceIDToScriptingObject(
        Scripting::RequireNativeRecord<GUIStyleState>(self).m_Background);
}
PLIMO_REGISTER_BINDING(GUIStyleState, GetBackgroundInternal, GUIStyleState_GetBackgroundInternal)

ScriptingObjectPtr GUIStyleState_GetBackgroundInternalFromDeserialization(ScriptingObjectPtr self)
{
    // Reads the same field as GetBackgroundInternal but looks only at objects already live or
    // pending.
    return WrapperWithoutLoading(Scripting::RequireNativeRecord<GUIStyleState>(self).m_Background);
}
PLIMO_REGISTER_BINDING(GUIStyleState, GetBackgroundInternalFromDeserialization,
                       GUIStyleState_GetBackgroundInternalFromDeserialization)

void GUIStyleState_INTERNAL_set_textColor(ScriptingObjectPtr self, ColorRGBA* color)
{
    // The colour is copied into the record, so the caller's value need not outlive the call.
    Scripting::RequireNativeRecord<GUIStyleState>(self).m_TextColor = *color;
}
PLIMO_REGISTER_BINDING(GUIStyleState, INTERNAL_set_textColor, GUIStyleState_INTERNAL_set_textColor)

void GUIStyle_Init(ScriptingObjectPtr self)
{
    // As with GUIStyleState_Init, the object must not own a record yet. The matching release is
    // GUIStyle_Cleanup.
    Scripting::SetNativeRecord(self, PLIMO_NEW(GUIStyle, kMemNewDelete)());
}
PLIMO_REGISTER_BINDING(GUIStyle, Init, GUIStyle_Init)

// The source is checked before anything is allocated, so a raise leaves nothing behind.
void GUIStyle_InitCopy(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    const GUIStyle& source = StyleOf(other);
    // The new record is copy-constructed from the source and belongs to self alone; each of the
    // two objects later frees its own record.
    Scripting::SetNativeRecord(self, PLIMO_NEW(GUIStyle, kMemNewDelete)(source));
}
PLIMO_REGISTER_BINDING(GUIStyle, InitCopy, GUIStyle_InitCopy)

void GUIStyle_Cleanup(ScriptingObjectPtr self)
{
    // Frees the whole style. Addresses handed out by GetStyleStatePtr and GetRectOffsetPtr for
    // this style must not be used afterwards.
    FreeOwnedRecord<GUIStyle>(self);
}
PLIMO_REGISTER_BINDING(GUIStyle, Cleanup, GUIStyle_Cleanup)

ScriptingStringPtr GUIStyle_get_name(ScriptingObjectPtr self)
{
    // Builds a new managed string on each call. The name goes over as a C string, so it ends at
    // the first null character.
    return ScriptingStringNew(StyleOf(self).m_Name.c_str());
}
PLIMO_REGISTER_BINDING(GUIStyle, get_name, GUIStyle_get_name)

void GUIStyle_set_name(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    // The style is fetched first, so a missing record raises before the name is converted.
    GUIStyle& style = StyleOf(self);
    style.m_Name = ToUTF8(name);
}
PLIMO_REGISTER_BINDING(GUIStyle, set_name, GUIStyle_set_name)

void GUIStyle_INTERNAL_CALL_GetStyleStatePtr(ScriptingObjectPtr style, int32_t index, void** state)
{
    // Hands out the address of the state held by the style, not a copy: writes through it change
    // the style. The style keeps ownership, so the pointer is good only as long as the style's
    // record is.
    GUIStyle& record = StyleOf(style);
    // Must come before GetState, since the index is used there to pick the state. On a raise the
    // output pointer is left unwritten.
    CheckStateIndex(index);
    *state = &record.GetState(index);
}
PLIMO_REGISTER_BINDING(GUIStyle, INTERNAL_CALL_GetStyleStatePtr, GUIStyle_INTERNAL_CALL_GetStyleStatePtr)

void GUIStyle_AssignStyleState(ScriptingObjectPtr self, int32_t index, void* source)
{
    // Copies a whole state into the slot, where GetStyleStatePtr would share it. Later changes to
    // the source do not reach this style.
    GUIStyle& record = StyleOf(self);
    CheckStateIndex(index);
    // A null source is reported and the slot keeps its old value. The index has been checked by
    // then, so a bad index raises even when the source is null.
    if (IsGUIRecordAddress(source, "GUIStyleState"))
        record.GetState(index) = *static_cast<const GUIStyleState*>(source);
}
PLIMO_REGISTER_BINDING(GUIStyle, AssignStyleState, GUIStyle_AssignStyleState)

void GUIStyle_INTERNAL_CALL_GetRectOffsetPtr(ScriptingObjectPtr style, int32_t index, void** offset)
{
    // The rect offset counterpart of GetStyleStatePtr, with the same lifetime rule: the address
    // points into the style and ends with its record.
    GUIStyle& record = StyleOf(style);
    CheckRectOffsetIndex(index);
    *offset = &record.GetRectOffset(index);
}
PLIMO_REGISTER_BINDING(GUIStyle, INTERNAL_CALL_GetRectOffsetPtr, GUIStyle_INTERNAL_CALL_GetRectOffsetPtr)

void GUIStyle_AssignRectOffset(ScriptingObjectPtr self, int32_t index, void* source)
{
    GUIStyle& record = StyleOf(self);
    // Runs before the source is looked at, so the slot is known to exist when the copy is made.
    CheckRectOffsetIndex(index);
    // The values are copied, so source and style stay independent; a null source leaves the slot
    // unchanged.
    if (IsGUIRecordAddress(source, "RectOffset"))
        record.GetRectOffset(index) = *static_cast<const RectOffset*>(source);
}
PLIMO_REGISTER_BINDING(GUIStyle, AssignRectOffset, GUIStyle_AssignRectOffset)

// Accessors of one record field each; booleans are stored as 0 or 1.
#define PLIMO_GUI_STYLE_FIELD(Property, Type, Field)                                                         \
    Type GUIStyle_get_##Property(ScriptingObjectPtr self)                                                    \
    {                                                                                                        \
        return StyleOf(self).Field;                                                                          \
    }                                                                                                        \
    PLIMO_REGISTER_BINDING(GUIStyle, get_##Property, GUIStyle_get_##Property)                                \
    void GUIStyle_set_##Property(ScriptingObjectPtr self, Type value)                                        \
    {                                                                                                        \
        StyleOf(self).Field = value;                                                                         \
    }                                                                                                        \
    PLIMO_REGISTER_BINDING(GUIStyle, set_##Property, GUIStyle_set_##Property)
PLIMO_GUI_STYLE_FIELD(imagePosition, int32_t, m_ImagePosition)
PLIMO_GUI_STYLE_FIELD(alignment, int32_t, m_Alignment)
PLIMO_GUI_STYLE_FIELD(wordWrap, bool, m_WordWrap)
PLIMO_GUI_STYLE_FIELD(clipping, int32_t, m_TextClipping)
PLIMO_GUI_STYLE_FIELD(fixedWidth, float, m_FixedWidth)
PLIMO_GUI_STYLE_FIELD(fixedHeight, float, m_FixedHeight)
PLIMO_GUI_STYLE_FIELD(stretchWidth, bool, m_StretchWidth)
PLIMO_GUI_STYLE_FIELD(stretchHeight, bool, m_StretchHeight)
PLIMO_GUI_STYLE_FIELD(fontSize, int32_t, m_FontSize)
PLIMO_GUI_STYLE_FIELD(fontStyle, int32_t, m_FontStyle)
PLIMO_GUI_STYLE_FIELD(richText, bool, m_RichText)
#undef PLIMO_GUI_STYLE_FIELD

void GUIStyle_INTERNAL_get_contentOffset(ScriptingObjectPtr self, Vector2f* value)
{
    *value = StyleOf(self).m_ContentOffset;
}
PLIMO_REGISTER_BINDING(GUIStyle, INTERNAL_get_contentOffset, GUIStyle_INTERNAL_get_contentOffset)

void GUIStyle_INTERNAL_set_contentOffset(ScriptingObjectPtr self, Vector2f* value)
{
    // The struct is passed by address and copied here; the getter above copies the other way, into
    // the caller's storage.
    StyleOf(self).m_ContentOffset = *value;
}
PLIMO_REGISTER_BINDING(GUIStyle, INTERNAL_set_contentOffset, GUIStyle_INTERNAL_set_contentOffset)

void GUIStyle_INTERNAL_get_Internal_clipOffset(ScriptingObjectPtr self, Vector2f* value)
{
    *value = StyleOf(self).m_ClipOffset;
}
PLIMO_REGISTER_BINDING(GUIStyle, INTERNAL_get_Internal_clipOffset, GUIStyle_INTERNAL_get_Internal_clipOffset)

void GUIStyle_INTERNAL_set_Internal_clipOffset(ScriptingObjectPtr self, Vector2f* value)
{
    StyleOf(self).m_ClipOffset = *value;
}
PLIMO_REGISTER_BINDING(GUIStyle, INTERNAL_set_Internal_clipOffset, GUIStyle_INTERNAL_set_Internal_clipOffset)

void GUIStyle_SetFontInternal(ScriptingObjectPtr self, ScriptingObjectPtr font)
{
    // Only the font's instance ID is kept, so the style holds no pointer to the font that could go
    // stale.
    StyleOf(self).m_Font = Scripting::GetInstanceIDFromScriptingWrapper(font);
}
PLIMO_REGISTER_BINDING(GUIStyle, SetFontInternal, GUIStyle_SetFontInternal)

ScriptingObjectPtr GUIStyle_GetFontInternal(ScriptingObjectPtr self)
{
    // Resolves the stored ID on each call, for use outside the loading thread.
    return Scripting::InstanceIDToScriptingObject(StyleOf(self).m_Font);
}
PLIMO_REGISTER_BINDING(GUIStyle, GetFontInternal, GUIStyle_GetFontInternal)

ScriptingObjectPtr GUIStyle_GetFontInternalDuringLoadingThread(ScriptingObjectPtr self)
{
    // The loading thread's way to the same ID: it finds live and pending fonts and starts no load.
    return WrapperWithoutLoading(StyleOf(self).m_Font);
}
PLIMO_REGISTER_BINDING(GUIStyle, GetFontInternalDuringLoadingThread,
                       GUIStyle_GetFontInternalDuringLoadingThread)

float GUIStyle_Internal_GetLineHeight(void* style)
{
    const GUIStyle* record = StyleAt(style);
    // Zero is the answer for a null address, so a caller cannot tell it from a measured height of
    // zero.
    return record != nullptr ? record->GetLineHeight() : 0.0f;
}
PLIMO_REGISTER_BINDING(GUIStyle, Internal_GetLineHeight, GUIStyle_Internal_GetLineHeight)

void GUIStyle_SetDefaultFont(ScriptingObjectPtr font)
{
    // Takes no style: the font set here is shared GUI state, again kept by instance ID, and no
    // record's m_Font changes.
    SetGUIDefaultFont(Scripting::GetInstanceIDFromScriptingWrapper(font));
}
PLIMO_REGISTER_BINDING(GUIStyle, SetDefaultFont, GUIStyle_SetDefaultFont)

void GUIStyle_Internal_Draw(ScriptingObjectPtr content, InternalDrawArguments* arguments)
{
    // The content is converted before the style address is checked, so with a null target the
    // conversion still takes place and only the drawing is skipped. The other content calls below
    // follow the same order.
    const GUIContent& native = ConvertContentToTemp(content);
    // The style's address travels inside the argument block. The flags in it are compared with
    // zero, so a value such as 2 counts as true just as 1 does.
    if (const GUIStyle* style = StyleAt(arguments->target))
        style->Draw(GetCurrentGUIState(), arguments->position, native, arguments->isHover != 0,
                    arguments->isActive != 0, arguments->on != 0, arguments->hasKeyboardFocus != 0);
}
PLIMO_REGISTER_BINDING(GUIStyle, Internal_Draw, GUIStyle_Internal_Draw)

void GUIStyle_INTERNAL_CALL_Internal_Draw2(void* style, Rectf* position, ScriptingObjectPtr content,
                                           int32_t controlID, bool on)
{
    const GUIContent& native = ConvertContentToTemp(content);
    // Here the caller passes a control ID instead of the hover, active and focus flags, which
    // leaves those to DrawWithControlID and the current GUI state.
    if (const GUIStyle* record = StyleAt(style))
        record->DrawWithControlID(GetCurrentGUIState(), *position, native, controlID, on);
}
PLIMO_REGISTER_BINDING(GUIStyle, INTERNAL_CALL_Internal_Draw2, GUIStyle_INTERNAL_CALL_Internal_Draw2)

void GUIStyle_INTERNAL_CALL_Internal_DrawPrefixLabel(void* style, Rectf* position, ScriptingObjectPtr content,
                                                     int32_t controlID, bool on)
{
    // Uses the content set aside for prefix labels instead of the temporary one that the other
    // drawing calls work with. Apart from that it draws exactly like Internal_Draw2.
    const GUIContent& native = ConvertContent(content, GetPrefixLabelGUIContent());
    if (const GUIStyle* record = StyleAt(style))
        record->DrawWithControlID(GetCurrentGUIState(), *position, native, controlID, on);
}
PLIMO_REGISTER_BINDING(GUIStyle, INTERNAL_CALL_Internal_DrawPrefixLabel,
                       GUIStyle_INTERNAL_CALL_Internal_DrawPrefixLabel)

void GUIStyle_INTERNAL_CALL_SetMouseTooltip(ScriptingStringPtr tooltip, Rectf* screenRect)
{
    // The UTF-8 temporary lives until the end of this declaration, so its characters stay valid
    // while the UTF-16 text is built from them. Text after a null character is dropped.
    const UTF16String text(ToUTF8(tooltip).c_str(), kMemUTF16String);
    GetCurrentGUIState().SetMouseTooltip(text, *screenRect);
}
PLIMO_REGISTER_BINDING(GUIStyle, INTERNAL_CALL_SetMouseTooltip, GUIStyle_INTERNAL_CALL_SetMouseTooltip)

float GUIStyle_Internal_GetCursorFlashOffset()
{
    // The offset is asked for the current display, not for a style, which is why no record is
    // needed.
    return GetGUICursorFlashOffset(GetCurrentDisplay());
}
PLIMO_REGISTER_BINDING(GUIStyle, Internal_GetCursorFlashOffset, GUIStyle_Internal_GetCursorFlashOffset)

void GUIStyle_INTERNAL_CALL_Internal_DrawCursor(void* style, Rectf* position, ScriptingObjectPtr content,
                                                int32_t index, ColorRGBA* cursorColor)
{
    const GUIContent& native = ConvertContentToTemp(content);
    // Only the cursor is requested here; index is handed on without a range check, and the colour
    // is passed by value from the caller's struct.
    if (const GUIStyle* record = StyleAt(style))
        record->DrawCursor(GetCurrentGUIState(), *position, native, index, *cursorColor);
}
PLIMO_REGISTER_BINDING(GUIStyle, INTERNAL_CALL_Internal_DrawCursor,
                       GUIStyle_INTERNAL_CALL_Internal_DrawCursor)

void GUIStyle_Internal_DrawWithTextSelection(ScriptingObjectPtr content,
                                             InternalDrawWithTextSelectionArguments* arguments)
{
    const GUIContent& native = ConvertContentToTemp(content);
    // Takes the same flags as Internal_Draw, plus the two ends of the selection and its colours.
    // The positions go on in the order given; nothing here sorts or clamps them.
    if (const GUIStyle* style = StyleAt(arguments->target))
        style->DrawWithTextSelection(GetCurrentGUIState(), arguments->position, native,
                                     arguments->isHover != 0, arguments->isActive != 0, arguments->on != 0,
                                     arguments->hasKeyboardFocus != 0,
                                     arguments->drawSelectionAsComposition != 0, arguments->firstPos,
                                     arguments->lastPos, arguments->cursorColor, arguments->selectionColor);
}
PLIMO_REGISTER_BINDING(GUIStyle, Internal_DrawWithTextSelection, GUIStyle_Internal_DrawWithTextSelection)

void GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition(void* style, Rectf* position,
                                                            ScriptingObjectPtr content, int32_t index,
                                                            Vector2f* result)
{
    const GUIContent& native = ConvertContentToTemp(content);
    // The result is written on both paths, so the caller never reads an unset position; for a null
    // style it is (0, 0).
    const GUIStyle* record = StyleAt(style);
    *result =
        record != nullptr ? record->GetCursorPixelPosition(*position, native, index) : Vector2f(0.0f, 0.0f);
}
PLIMO_REGISTER_BINDING(GUIStyle, INTERNAL_CALL_Internal_GetCursorPixelPosition,
                       GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition)

int32_t GUIStyle_INTERNAL_CALL_Internal_GetCursorStringIndex(void* style, Rectf* position,
                                                             ScriptingObjectPtr content, Vector2f* point)
{
    const GUIContent& native = ConvertContentToTemp(content);
    // The reverse of GetCursorPixelPosition: from a point to a string index. A null style gives 0,
    // which is also the index of the start of the text.
    const GUIStyle* record = StyleAt(style);
    return record != nullptr ? record->GetCursorStringIndex(*position, native, *point) : 0;
}
PLIMO_REGISTER_BINDING(GUIStyle, INTERNAL_CALL_Internal_GetCursorStringIndex,
                       GUIStyle_INTERNAL_CALL_Internal_GetCursorStringIndex)

int32_t GUIStyle_Internal_GetNumCharactersThatFitWithinWidth(void* style, ScriptingStringPtr text,
                                                             float width)
{
    const GUIStyle* record = StyleAt(style);
    // Checked before the text is converted, so a null style costs no string allocation.
    if (record == nullptr)
        return 0;
    const UTF16String characters(ToUTF8(text).c_str(), kMemUTF16String);
    // The count is taken over the UTF-16 form of the text, not over the UTF-8 bytes it passed
    // through.
    return record->GetNumCharactersThatFitWithinWidth(characters, width);
}
PLIMO_REGISTER_BINDING(GUIStyle, Internal_GetNumCharactersThatFitWithinWidth,
                       GUIStyle_Internal_GetNumCharactersThatFitWithinWidth)

void GUIStyle_Internal_CalcSize(void* style, ScriptingObjectPtr content, Vector2f* size)
{
    const GUIContent& native = ConvertContentToTemp(content);
    // The size is written for a null style too, as (0, 0), so layout code always gets a defined
    // value.
    const GUIStyle* record = StyleAt(style);
    *size = record != nullptr ? record->CalcSize(native) : Vector2f(0.0f, 0.0f);
}
PLIMO_REGISTER_BINDING(GUIStyle, Internal_CalcSize, GUIStyle_Internal_CalcSize)

void GUIStyle_INTERNAL_CALL_Internal_CalcSizeWithConstraints(void* style, ScriptingObjectPtr content,
                                                             Vector2f* constraints, Vector2f* size)
{
    const GUIContent& native = ConvertContentToTemp(content);
    // Like Internal_CalcSize, with the constraints passed along as a second input. They are only
    // read; the answer goes to size.
    const GUIStyle* record = StyleAt(style);
    *size = record != nullptr ? record->CalcSizeWithConstraints(native, *constraints) : Vector2f(0.0f, 0.0f);
}
PLIMO_REGISTER_BINDING(GUIStyle, INTERNAL_CALL_Internal_CalcSizeWithConstraints,
                       GUIStyle_INTERNAL_CALL_Internal_CalcSizeWithConstraints)

float GUIStyle_Internal_CalcHeight(void* style, ScriptingObjectPtr content, float width)
{
    const GUIContent& native = ConvertContentToTemp(content);
    const GUIStyle* record = StyleAt(style);
    // The width is an input here and the height depends on it; a null style has height 0 at any
    // width.
    return record != nullptr ? record->CalcHeight(native, width) : 0.0f;
}
PLIMO_REGISTER_BINDING(GUIStyle, Internal_CalcHeight, GUIStyle_Internal_CalcHeight)

void GUIStyle_Internal_CalcMinMaxWidth(void* style, ScriptingObjectPtr content, float* minWidth,
                                       float* maxWidth)
{
    const GUIContent& native = ConvertContentToTemp(content);
    const GUIStyle* record = StyleAt(style);
    // Both outputs are set on either path: by the style itself, or to 0 together when the address
    // is null.
    if (record != nullptr)
        record->CalcMinMaxWidth(native, minWidth, maxWidth);
    else
        *minWidth = *maxWidth = 0.0f;
}
PLIMO_REGISTER_BINDING(GUIStyle, Internal_CalcMinMaxWidth, GUIStyle_Internal_CalcMinMaxWidth)
} // namespace PlimoBindings
