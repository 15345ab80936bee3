#include "Runtime/PlayerLoop/IMGUI/GUIStyle.h"

#include "Runtime/Core/Containers/UTF16String.h"
#include "Runtime/PlayerLoop/IMGUI/DisplayGUIState.h"
#include "Runtime/PlayerLoop/IMGUI/GUIContent.h"
#include "Runtime/PlayerLoop/IMGUI/InputEvent.h"

namespace
{
GUIStyleState GUIStyle::*const kStates[GUIStyle::kStateCount] = {
    &GUIStyle::m_Normal,   &GUIStyle::m_Hover,   &GUIStyle::m_Active,   &GUIStyle::m_Focused,
    &GUIStyle::m_OnNormal, &GUIStyle::m_OnHover, &GUIStyle::m_OnActive, &GUIStyle::m_OnFocused};
RectOffset GUIStyle::*const kRectOffsets[GUIStyle::kRectOffsetCount] = {
    &GUIStyle::m_Border, &GUIStyle::m_Margin, &GUIStyle::m_Padding, &GUIStyle::m_Overflow};
} // namespace

GUIStyleState& GUIStyle::GetState(int index)
{
    return this->*kStates[index];
}

const GUIStyleState& GUIStyle::GetState(int index) const
{
    return this->*kStates[index];
}

RectOffset& GUIStyle::GetRectOffset(int index)
{
    return this->*kRectOffsets[index];
}

const RectOffset& GUIStyle::GetRectOffset(int index) const
{
    return this->*kRectOffsets[index];
}

// No font can be resolved until the text system exists.
float GUIStyle::GetLineHeight() const
{
    return 0.0f;
}

void GUIStyle::Draw(DisplayGUIState&, const Rectf&, const GUIContent&, bool, bool, bool, bool) const
{
}

void GUIStyle::DrawWithControlID(DisplayGUIState& state, const Rectf& position, const GUIContent& content,
                                 int32_t controlID, bool on) const
{
    const int32_t hotControl = state.interaction != nullptr ? state.interaction->hotControl : 0;
    const bool mouseInside = state.event != nullptr &&
                             position.Contains(state.event->mousePosition.x, state.event->mousePosition.y);
    const bool isHover = mouseInside && (hotControl == controlID || hotControl == 0);
    const bool isActive = controlID != 0 && hotControl == controlID;
    const bool hasKeyboardFocus = controlID != 0 && state.keyboardControl == controlID;
    Draw(state, position, content, isHover, isActive, on, hasKeyboardFocus);
    if (content.m_Tooltip.length > 0)
    {
        if (isHover)
            state.SetMouseTooltip(content.m_Tooltip, position);
        if (hasKeyboardFocus)
            state.SetKeyboardTooltip(content.m_Tooltip);
    }
}

void GUIStyle::DrawCursor(DisplayGUIState&, const Rectf&, const GUIContent&, int32_t, const ColorRGBA&) const
{
}

void GUIStyle::DrawWithTextSelection(DisplayGUIState&, const Rectf&, const GUIContent&, bool, bool, bool,
                                     bool, bool, int32_t, int32_t, const ColorRGBA&, const ColorRGBA&) const
{
}

Vector2f GUIStyle::GetCursorPixelPosition(const Rectf&, const GUIContent&, int32_t) const
{
    return Vector2f(0.0f, 0.0f);
}

int32_t GUIStyle::GetCursorStringIndex(const Rectf&, const GUIContent&, const Vector2f&) const
{
    return 0;
}

int32_t GUIStyle::GetNumCharactersThatFitWithinWidth(const UTF16String&, float) const
{
    return 0;
}

Vector2f GUIStyle::CalcSize(const GUIContent&) const
{
    return Vector2f(m_FixedWidth, m_FixedHeight);
}

Vector2f GUIStyle::CalcSizeWithConstraints(const GUIContent& content, const Vector2f&) const
{
    return CalcSize(content);
}

float GUIStyle::CalcHeight(const GUIContent&, float) const
{
    return m_FixedHeight;
}

void GUIStyle::CalcMinMaxWidth(const GUIContent&, float* minWidth, float* maxWidth) const
{
    *minWidth = m_FixedWidth;
    *maxWidth = m_FixedWidth;
}
