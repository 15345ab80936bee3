#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Mono/Scripting/ScriptingTypes.h"

#include <cstdint>

struct GUIContent;

// What the GUI bindings share: record addresses managed code hands in, and the managed
// PlimoEngine.GUIContent as the GUI's native content with the two scratch contents calls convert
// into. The managed content's fields: text (string) at 16, image (texture) at 24, tooltip (string) at
// 32. Converted texts borrow the managed strings' characters, so a content is good for the one call it
// was made for. Main thread.

// Addresses of native records passed as IntPtr are trusted; a null one is reported as an assert and
// the call does nothing.
bool IsGUIRecordAddress(const void* address, const char* what);

// A null content logs "GUIContent is null. Use GUIContent.none." and converts as empty.
GUIContent& ConvertContent(ScriptingObjectPtr managed, GUIContent& native);
// Converts into the scratch content every GUI call shares.
GUIContent& ConvertContentToTemp(ScriptingObjectPtr managed);
// The content every GUI call converts into.
GUIContent& GetScratchGUIContent();
// The prefix label's own.
GUIContent& GetPrefixLabelGUIContent();

enum
{
    kGUIContentTextOffset = 16,
    kGUIContentImageOffset = 24,
    kGUIContentTooltipOffset = 32,
};

// The managed value types GUIStyle's drawing calls take by reference (PlimoEngine.Internal_DrawArguments
// and Internal_DrawWithTextSelectionArguments): the style's address, the position and flags as
// integers (non-zero is true).
struct InternalDrawArguments
{
    void* target;
    Rectf position;
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
};

struct InternalDrawWithTextSelectionArguments
{
    void* target;
    Rectf position;
    int32_t firstPos;
    int32_t lastPos;
    ColorRGBA cursorColor;
    ColorRGBA selectionColor;
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
    int32_t drawSelectionAsComposition;
};
