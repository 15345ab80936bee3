#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

// The immediate-mode GUI's style record: how a control's box and text look in each of its states.
// Textures and fonts are held as instance IDs (0 = none). Text is measured and laid out by the text
// rendering module; without it text measures nothing.

struct DisplayGUIState;
struct GUIContent;
class UTF16String;
namespace TextRendering
{
class Font;
class TextMeshGenerator;
} // namespace TextRendering

// Space around or inside a rectangle, in pixels per side.
struct RectOffset
{
    int32_t m_Left = 0;
    int32_t m_Right = 0;
    int32_t m_Top = 0;
    int32_t m_Bottom = 0;

    // The rectangle shrunk by the offsets.
    Rectf Remove(const Rectf& r) const
    {
        return Rectf(r.x + static_cast<float>(m_Left), r.y + static_cast<float>(m_Top),
                     r.width - static_cast<float>(m_Left + m_Right),
                     r.height - static_cast<float>(m_Top + m_Bottom));
    }
};

// Component-wise product, as GUI colours combine.
inline ColorRGBA MultiplyGUIColors(const ColorRGBA& a, const ColorRGBA& b)
{
    return ColorRGBA(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

// The look of one state of a control (normal, hovered, active, focused and their "on" forms).
struct GUIStyleState
{
    int32_t m_Background = 0;
    ColorRGBA m_TextColor = ColorRGBA(0.0f, 0.0f, 0.0f, 1.0f);
};

// Placement of a content's image and text inside a content rectangle. The image size is fitted in place
// (scaled down, never up, to whole pixels); an image with a zero side counts as none.
struct GUIContentLayout
{
    Rectf imageRect;
    Rectf textRect;
    float totalWidth;
    float totalHeight;
};
void LayoutGUIContent(const Rectf& contentRect, Vector2f& imageSize, const Vector2f& textSize,
                      int32_t imagePosition, int32_t alignment, const Vector2f& contentOffset,
                      GUIContentLayout& layout);
// The alignment's factors across and down (0, 0.5 or 1); (0, 0) outside 0..8.
Vector2f GUIAlignmentFactors(int32_t alignment);
// The content image's size in pixels; (0, 0) without image or with a zero side.
Vector2f GUIContentImageSize(const GUIContent& content);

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

    // m_Font, else the GUI's default font, else the built-in one; null when none resolves.
    TextRendering::Font* GetFont() const;
    float GetLineHeight() const;
    // Text laid out for the rectangle shrunk by the padding, coloured as the current display draws the
    // normal state, or as given; null without text module or font.
    const TextRendering::TextMeshGenerator* GetGeneratorForMeasure(const Rectf& rect,
                                                                   const GUIContent& content) const;
    const TextRendering::TextMeshGenerator* GetGeneratorForDraw(const Rectf& rect, const GUIContent& content,
                                                                const ColorRGBA8& color) const;
    // Which of the eight states shows, by the control's flags and the GUI's enabled state.
    const GUIStyleState& SelectState(const DisplayGUIState& state, bool isHover, bool isActive, bool on,
                                     bool hasKeyboardFocus) const;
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
