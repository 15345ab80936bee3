#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

// The immediate-mode GUI's style record: how a control's box and text look in each of its states.
// Textures and fonts are held as instance IDs (0 = none). Drawing and text measurement go through the
// text and drawing systems; until those exist a style draws nothing and measures only its fixed size.

struct DisplayGUIState;
struct GUIContent;
class UTF16String;

// Space around or inside a rectangle, in pixels per side.
struct RectOffset
{
    int32_t m_Left = 0;
    int32_t m_Right = 0;
    int32_t m_Top = 0;
    int32_t m_Bottom = 0;
};

// The look of one state of a control (normal, hovered, active, focused and their "on" forms).
struct GUIStyleState
{
    int32_t m_Background = 0;
    ColorRGBA m_TextColor = ColorRGBA(0.0f, 0.0f, 0.0f, 1.0f);
};

struct GUIStyle
{
    // The record's states and rectangle offsets by index, in field order.
    enum
    {
        kStateCount = 8,
        kRectOffsetCount = 4
    };
    // The index is not checked: 0 to kStateCount - 1, 0 to kRectOffsetCount - 1.
    GUIStyleState& GetState(int index);
    const GUIStyleState& GetState(int index) const;
    RectOffset& GetRectOffset(int index);
    const RectOffset& GetRectOffset(int index) const;

    float GetLineHeight() const;
    void Draw(DisplayGUIState& state, const Rectf& position, const GUIContent& content, bool isHover,
              bool isActive, bool on, bool hasKeyboardFocus) const;
    // Hover, active and keyboard focus from the state and the control; records the tooltip.
    void DrawWithControlID(DisplayGUIState& state, const Rectf& position, const GUIContent& content,
                           int32_t controlID, bool on) const;
    void DrawCursor(DisplayGUIState& state, const Rectf& position, const GUIContent& content, int32_t index,
                    const ColorRGBA& cursorColor) const;
    void DrawWithTextSelection(DisplayGUIState& state, const Rectf& position, const GUIContent& content,
                               bool isHover, bool isActive, bool on, bool hasKeyboardFocus,
                               bool drawSelectionAsComposition, int32_t firstPosition, int32_t lastPosition,
                               const ColorRGBA& cursorColor, const ColorRGBA& selectionColor) const;
    Vector2f GetCursorPixelPosition(const Rectf& position, const GUIContent& content, int32_t index) const;
    int32_t GetCursorStringIndex(const Rectf& position, const GUIContent& content,
                                 const Vector2f& point) const;
    int32_t GetNumCharactersThatFitWithinWidth(const UTF16String& text, float width) const;
    Vector2f CalcSize(const GUIContent& content) const;
    Vector2f CalcSizeWithConstraints(const GUIContent& content, const Vector2f& constraints) const;
    float CalcHeight(const GUIContent& content, float width) const;
    void CalcMinMaxWidth(const GUIContent& content, float* minWidth, float* maxWidth) const;

    core::string m_Name;
    GUIStyleState m_Normal;
    GUIStyleState m_Hover;
    GUIStyleState m_Active;
    GUIStyleState m_Focused;
    GUIStyleState m_OnNormal;
    GUIStyleState m_OnHover;
    GUIStyleState m_OnActive;
    GUIStyleState m_OnFocused;
    RectOffset m_Border;
    RectOffset m_Margin;
    RectOffset m_Padding;
    RectOffset m_Overflow;
    int32_t m_Font = 0;
    int32_t m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_RichText = true;
    int32_t m_TextClipping = 0;
    int32_t m_ImagePosition = 0;
    Vector2f m_ContentOffset = Vector2f(0.0f, 0.0f);
    // The clip offset; never serialized.
    Vector2f m_ClipOffset = Vector2f(0.0f, 0.0f);
    float m_FixedWidth = 0.0f;
    float m_FixedHeight = 0.0f;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;
};
