#pragma once

#include "Managed/PlimoEngine/GUI/GUIContent.h"
#include "Managed/PlimoEngine/Math/Colors.h"
#include "Managed/PlimoEngine/Math/Geometry.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Managed/PlimoEngine/Rendering/Font.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// GUI styles: how a piece of GUI is drawn and measured. A style owns a native style record of the GUI
// module, made by its constructor and freed by its finaliser; its states and offsets are handed out as
// views into that record, cached per style, which keep the style alive. Drawing and measuring are the
// module's.

namespace PlimoEngine
{
class GUIStyle;
class RectOffset;

// The look of one interaction state: a background and a text colour.
class GUIStyleState : public System::Object
{
    PLIMO_CLASS(GUIStyleState, System::Object)
public:
    // Standalone: a block of its own.
    void Ctor();
    static brenic::Ref<GUIStyleState> New();
    // A view into the style's record at that address.
    void CtorView(brenic::Ref<GUIStyle> style, void* source);
    // Views carrying the background as the normal lookup finds it, or as it is found while loading.
    static brenic::Ref<GUIStyleState> GetGUIStyleState(brenic::Ref<GUIStyle> style, void* source);
    static brenic::Ref<GUIStyleState> ProduceGUIStyleStateFromDeserialization(brenic::Ref<GUIStyle> style,
                                                                              void* source);
    void Finalize() override;

    void set_textColor(Color value);

    void* m_Native;
    brenic::Ref<GUIStyle> m_SourceStyle;
    brenic::Ref<Texture> m_Background;
};

// The arguments of the plain drawing call, passed by address.
struct Internal_DrawArguments
{
    PLIMO_VALUE_TYPE(Internal_DrawArguments)
public:
    void* target;
    Rect position;
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
};

struct Internal_DrawWithTextSelectionArguments
{
    PLIMO_VALUE_TYPE(Internal_DrawWithTextSelectionArguments)
public:
    void* target;
    Rect position;
    int32_t firstPos;
    int32_t lastPos;
    Color cursorColor;
    Color selectionColor;
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
    int32_t drawSelectionAsComposition;
};

class GUIStyle : public System::Object
{
    PLIMO_CLASS(GUIStyle, System::Object)
public:
    // The record's parts by index.
    enum StateIndex : int32_t
    {
        kNormal = 0,
        kHover,
        kActive,
        kFocused,
        kOnNormal,
        kOnHover,
        kOnActive,
        kOnFocused,
        kStateCount
    };
    enum OffsetIndex : int32_t
    {
        kBorder = 0,
        kMargin,
        kPadding,
        kOverflow
    };

    static void Cctor();
    void Ctor();
    void CtorCopy(brenic::Ref<GUIStyle> other);
    static brenic::Ref<GUIStyle> New();
    void Finalize() override;

    static brenic::Ref<GUIStyle> get_none();
    // Forgets the empty style.
    static void CleanupRoots();
    // Engine entry point after the record was loaded, possibly on the loading thread: only the
    // loading-safe lookups run here.
    void InternalOnAfterDeserialize();

    brenic::Ref<GUIStyleState> GetState(int32_t index);
    void SetState(int32_t index, brenic::Ref<GUIStyleState> value);
    brenic::Ref<RectOffset> GetOffset(int32_t index);
    void SetOffset(int32_t index, brenic::Ref<RectOffset> value);

    brenic::Ref<GUIStyleState> get_normal() { return GetState(kNormal); }
    void set_normal(brenic::Ref<GUIStyleState> value) { SetState(kNormal, value); }
    brenic::Ref<GUIStyleState> get_hover() { return GetState(kHover); }
    void set_hover(brenic::Ref<GUIStyleState> value) { SetState(kHover, value); }
    brenic::Ref<GUIStyleState> get_active() { return GetState(kActive); }
    void set_active(brenic::Ref<GUIStyleState> value) { SetState(kActive, value); }
    brenic::Ref<GUIStyleState> get_focused() { return GetState(kFocused); }
    void set_focused(brenic::Ref<GUIStyleState> value) { SetState(kFocused, value); }
    brenic::Ref<GUIStyleState> get_onNormal() { return GetState(kOnNormal); }
    void set_onNormal(brenic::Ref<GUIStyleState> value) { SetState(kOnNormal, value); }
    brenic::Ref<GUIStyleState> get_onHover() { return GetState(kOnHover); }
    void set_onHover(brenic::Ref<GUIStyleState> value) { SetState(kOnHover, value); }
    brenic::Ref<GUIStyleState> get_onActive() { return GetState(kOnActive); }
    void set_onActive(brenic::Ref<GUIStyleState> value) { SetState(kOnActive, value); }
    brenic::Ref<GUIStyleState> get_onFocused() { return GetState(kOnFocused); }
    void set_onFocused(brenic::Ref<GUIStyleState> value) { SetState(kOnFocused, value); }
    brenic::Ref<RectOffset> get_border();
    void set_border(brenic::Ref<RectOffset> value);
    brenic::Ref<RectOffset> get_margin();
    void set_margin(brenic::Ref<RectOffset> value);
    brenic::Ref<RectOffset> get_padding();
    void set_padding(brenic::Ref<RectOffset> value);
    brenic::Ref<RectOffset> get_overflow();
    void set_overflow(brenic::Ref<RectOffset> value);

    brenic::Ref<Font> get_font();
    void set_font(brenic::Ref<Font> value);

    brenic::Ref<System::String> get_name();
    void set_name(brenic::Ref<System::String> value);
    int32_t get_imagePosition();
    void set_imagePosition(int32_t value);
    int32_t get_alignment();
    void set_alignment(int32_t value);
    bool get_wordWrap();
    void set_wordWrap(bool value);
    int32_t get_clipping();
    void set_clipping(int32_t value);
    Vector2 get_contentOffset();
    void set_contentOffset(Vector2 value);
    Vector2 get_Internal_clipOffset();
    void set_Internal_clipOffset(Vector2 value);
    Vector2 get_clipOffset() { return get_Internal_clipOffset(); }
    void set_clipOffset(Vector2 value) { set_Internal_clipOffset(value); }
    float get_fixedWidth();
    void set_fixedWidth(float value);
    float get_fixedHeight();
    void set_fixedHeight(float value);
    bool get_stretchWidth();
    void set_stretchWidth(bool value);
    bool get_stretchHeight();
    void set_stretchHeight(bool value);
    int32_t get_fontSize();
    void set_fontSize(int32_t value);
    int32_t get_fontStyle();
    void set_fontStyle(int32_t value);
    bool get_richText();
    void set_richText(bool value);

    // The module's line height rounded half to even.
    float get_lineHeight();
    bool get_isHeightDependantOnWidth();

    void Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
    void Draw(Rect position, brenic::Ref<System::String> text, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus);
    void Draw(Rect position, brenic::Ref<Texture> image, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus);
    void Draw(Rect position, brenic::Ref<GUIContent> content, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus);
    void Draw(Rect position, brenic::Ref<GUIContent> content, int32_t controlID) { Draw(position, content, controlID, false); }
    // A null content logs an error and draws nothing.
    void Draw(Rect position, brenic::Ref<GUIContent> content, int32_t controlID, bool on);
    // Only in repaint events; the control ID is not used.
    void DrawCursor(Rect position, brenic::Ref<GUIContent> content, int32_t controlID, int32_t characterIndex);
    void DrawWithTextSelection(Rect position, brenic::Ref<GUIContent> content, int32_t controlID, int32_t firstSelectedCharacter,
                               int32_t lastSelectedCharacter)
    {
        DrawWithTextSelection(position, content, controlID, firstSelectedCharacter, lastSelectedCharacter, false);
    }
    void DrawWithTextSelection(Rect position, brenic::Ref<GUIContent> content, int32_t controlID, int32_t firstSelectedCharacter,
                               int32_t lastSelectedCharacter, bool drawSelectionAsComposition);
    static void Internal_DrawPrefixLabel(void* target, Rect position, brenic::Ref<GUIContent> content,
                                         int32_t controlID, bool on);
    static void SetMouseTooltip(brenic::Ref<System::String> tooltip, Rect screenRect);
    static void SetDefaultFont(brenic::Ref<Font> font);

    Vector2 CalcSize(brenic::Ref<GUIContent> content);
    Vector2 CalcSizeWithConstraints(brenic::Ref<GUIContent> content, Vector2 constraints);
    float CalcHeight(brenic::Ref<GUIContent> content, float width);
    void CalcMinMaxWidth(brenic::Ref<GUIContent> content, float& minWidth, float& maxWidth);
    Vector2 GetCursorPixelPosition(Rect position, brenic::Ref<GUIContent> content, int32_t cursorStringIndex);
    int32_t GetCursorStringIndex(Rect position, brenic::Ref<GUIContent> content, Vector2 cursorPixelPosition);
    int32_t GetNumCharactersThatFitWithinWidth(brenic::Ref<System::String> text, float width);
    // The content size with the padding, rounded up, where no fixed size applies.
    Vector2 CalcScreenSize(Vector2 contentSize);

    brenic::Ref<System::String> ToString();
    // A style by name from the current skin; without one, an error and the skin's error style.
    static brenic::Ref<GUIStyle> op_Implicit(brenic::Ref<System::String> name);

    void* m_Native;
    brenic::Ref<GUIStyleState> m_Normal;
    brenic::Ref<GUIStyleState> m_Hover;
    brenic::Ref<GUIStyleState> m_Active;
    brenic::Ref<GUIStyleState> m_Focused;
    brenic::Ref<GUIStyleState> m_OnNormal;
    brenic::Ref<GUIStyleState> m_OnHover;
    brenic::Ref<GUIStyleState> m_OnActive;
    brenic::Ref<GUIStyleState> m_OnFocused;
    brenic::Ref<RectOffset> m_Border;
    brenic::Ref<RectOffset> m_Padding;
    brenic::Ref<RectOffset> m_Margin;
    brenic::Ref<RectOffset> m_Overflow;
    brenic::Ref<Font> m_FontInternal;

    static bool showKeyboardFocus;
    static brenic::Ref<GUIStyle> s_None;

private:
    brenic::Ref<GUIStyleState>& StateField(int32_t index);
    brenic::Ref<RectOffset>& OffsetField(int32_t index);
    void DrawInternal(Rect position, brenic::Ref<GUIContent> content, bool isHover, bool isActive, bool on,
                      bool hasKeyboardFocus);
    void DrawWithTextSelectionInternal(Rect position, brenic::Ref<GUIContent> content, int32_t firstPos, int32_t lastPos,
                                       bool isActive, bool hasKeyboardFocus, bool drawSelectionAsComposition);
};

// The cursor colour of this moment: the skin's cursor colour in the first half of each blink period (or
// always, at speed 0), else clear. Reads the installed skin, so only inside a GUI pass.
Color CurrentCursorColor();
} // namespace PlimoEngine
