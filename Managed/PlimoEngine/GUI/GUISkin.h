/*
 * Pairs the stored styles with a derived index: slot properties forward a fixed number to GetSlot
 * or SetSlot, while lookups by name go through m_Styles. Code that writes a style field directly
 * bypasses the setters and leaves that index as it was until it is rebuilt. The current skin, the
 * error style and the change callback are static, so all skins share them, and GUIStyle turns a
 * bare name into a style through the current one. The settings object hangs off the skin and
 * supplies text drawing with its cursor and selection colours.
 */
#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/GUI/GUIStyle.h"
#include "Managed/PlimoEngine/Math/Colors.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// GUI skins: the styles of the immediate-mode GUI in one asset, twenty built-in slots and any number of
// custom styles, found by name without regard to letter case; with the default font and the text
// editing settings. The engine makes a skin current at the start of every GUI pass.

namespace PlimoEngine
{
// Read at draw time: GUIStyle takes the cursor colour, flash speed and selection colour from the
// skin in use whenever it draws text, so a changed value shows at the next draw.
class GUISettings : public System::Object
{
    PLIMO_CLASS(GUISettings, System::Object)
public:
    void Ctor();
    static brenic::Ref<GUISettings> New();

    bool get_doubleClickSelectsWord() { return m_DoubleClickSelectsWord; }
    bool get_tripleClickSelectsLine() { return m_TripleClickSelectsLine; }
    Color get_cursorColor() { return m_CursorColor; }
    Color get_selectionColor() { return m_SelectionColor; }
    // The skin's speed when set (0 or more), else the platform's.
    float get_cursorFlashSpeed();

    bool m_DoubleClickSelectsWord;
    bool m_TripleClickSelectsLine;
    Color m_CursorColor;
    // Acts as the length of one blink in seconds: the cursor shows for the first half and is
    // hidden for the second. Zero gives a steady cursor and a negative value means not set.
    float m_CursorFlashSpeed;
    Color m_SelectionColor;
};

// Walks the styles a skin's map held when the walk began.
class GUISkinStyleEnumerator : public System::Object, public System::Collections::IEnumerator
{
    PLIMO_CLASS(GUISkinStyleEnumerator, System::Object)
public:
    // Advances before testing, so the walk has to begin at -1: with 3 styles the calls reach 0, 1
    // and 2 and return true, then reach 3 and return false.
    bool MoveNext() override { return ++position < styles->GetLength(); }
    // Meaningful only after MoveNext has returned true; before the first call the index is -1, and
    // after the last it equals the length.
    brenic::Ref<System::Object> get_Current() override { return (*styles)[position]; }
    void Reset() override { position = -1; }

    // An array of its own rather than the map, so rebuilding the skin's map during a walk does not
    // disturb the walk.
    brenic::Ref<brenic::Array<brenic::Ref<GUIStyle>>> styles;
    // Index of the style last reached. Whoever creates the enumerator has to set it to -1, for
    // example through Reset, because a start at 0 would skip the first style.
    int32_t position;
};

// Takes no arguments and returns nothing. Being a multicast delegate, one reference can hold
// several listeners.
class SkinChangedDelegate : public System::MulticastDelegate
{
    PLIMO_CLASS(SkinChangedDelegate, System::MulticastDelegate)
public:
    void Invoke();
};

// A skin can be destroyed while references to it remain, so compare it through
// Object::op_Equality, as GUIStyle::op_Implicit does, instead of testing the reference alone.
class GUISkin : public ScriptableObject
{
    PLIMO_CLASS(GUISkin, ScriptableObject)
public:
    // A dictionary holds one value per key, so when two styles share a name only one of them can
    // be found through it.
    typedef System::Collections::Generic::Dictionary<brenic::Ref<System::String>, brenic::Ref<GUIStyle>> StyleMap;
    enum
    {
        // Slots run from box at 0 to scrollView at 19. Adding one means changing this count, the
        // field, the property, its number in GetSlot and SetSlot, and its name in SlotName
        // together.
        kSlotCount = 20
    };

    static void Cctor();
    void Ctor();
    void OnEnable();
    void Apply();

    brenic::Ref<Font> get_font() { return m_Font; }
    void set_font(brenic::Ref<Font> value);
    // Returns a reference to the array itself: storing a style into an element changes the skin
    // without a setter running, and the map does not learn of it.
    brenic::Ref<brenic::Array<brenic::Ref<GUIStyle>>> get_customStyles() { return m_CustomStyles; }
    void set_customStyles(brenic::Ref<brenic::Array<brenic::Ref<GUIStyle>>> value);
    brenic::Ref<GUISettings> get_settings() { return m_Settings; }
    // One style shared by all skins. GUIStyle::op_Implicit also returns it when no skin is
    // current, so it must work without a skin instance.
    static brenic::Ref<GUIStyle> get_error();
    static brenic::Ref<GUISkin> get_current();

    // The slots by number (0 to kSlotCount - 1, storage order) and the name each is stored under.
    brenic::Ref<GUIStyle> GetSlot(int32_t slot);
    void SetSlot(int32_t slot, brenic::Ref<GUIStyle> value);
    static const char* SlotName(int32_t slot);

    // The slot properties; each setter rebuilds the map.
    brenic::Ref<GUIStyle> get_box() { return GetSlot(0); }
    void set_box(brenic::Ref<GUIStyle> value) { SetSlot(0, value); }
    brenic::Ref<GUIStyle> get_button() { return GetSlot(1); }
    void set_button(brenic::Ref<GUIStyle> value) { SetSlot(1, value); }
    brenic::Ref<GUIStyle> get_toggle() { return GetSlot(2); }
    void set_toggle(brenic::Ref<GUIStyle> value) { SetSlot(2, value); }
    brenic::Ref<GUIStyle> get_label() { return GetSlot(3); }
    void set_label(brenic::Ref<GUIStyle> value) { SetSlot(3, value); }
    brenic::Ref<GUIStyle> get_textField() { return GetSlot(4); }
    void set_textField(brenic::Ref<GUIStyle> value) { SetSlot(4, value); }
    brenic::Ref<GUIStyle> get_textArea() { return GetSlot(5); }
    void set_textArea(brenic::Ref<GUIStyle> value) { SetSlot(5, value); }
    brenic::Ref<GUIStyle> get_window() { return GetSlot(6); }
    void set_window(brenic::Ref<GUIStyle> value) { SetSlot(6, value); }
    brenic::Ref<GUIStyle> get_horizontalSlider() { return GetSlot(7); }
    void set_horizontalSlider(brenic::Ref<GUIStyle> value) { SetSlot(7, value); }
    brenic::Ref<GUIStyle> get_horizontalSliderThumb() { return GetSlot(8); }
    void set_horizontalSliderThumb(brenic::Ref<GUIStyle> value) { SetSlot(8, value); }
    brenic::Ref<GUIStyle> get_verticalSlider() { return GetSlot(9); }
    void set_verticalSlider(brenic::Ref<GUIStyle> value) { SetSlot(9, value); }
    brenic::Ref<GUIStyle> get_verticalSliderThumb() { return GetSlot(10); }
    void set_verticalSliderThumb(brenic::Ref<GUIStyle> value) { SetSlot(10, value); }
    brenic::Ref<GUIStyle> get_horizontalScrollbar() { return GetSlot(11); }
    void set_horizontalScrollbar(brenic::Ref<GUIStyle> value) { SetSlot(11, value); }
    brenic::Ref<GUIStyle> get_horizontalScrollbarThumb() { return GetSlot(12); }
    void set_horizontalScrollbarThumb(brenic::Ref<GUIStyle> value) { SetSlot(12, value); }
    brenic::Ref<GUIStyle> get_horizontalScrollbarLeftButton() { return GetSlot(13); }
    void set_horizontalScrollbarLeftButton(brenic::Ref<GUIStyle> value) { SetSlot(13, value); }
    brenic::Ref<GUIStyle> get_horizontalScrollbarRightButton() { return GetSlot(14); }
    void set_horizontalScrollbarRightButton(brenic::Ref<GUIStyle> value) { SetSlot(14, value); }
    brenic::Ref<GUIStyle> get_verticalScrollbar() { return GetSlot(15); }
    void set_verticalScrollbar(brenic::Ref<GUIStyle> value) { SetSlot(15, value); }
    brenic::Ref<GUIStyle> get_verticalScrollbarThumb() { return GetSlot(16); }
    void set_verticalScrollbarThumb(brenic::Ref<GUIStyle> value) { SetSlot(16, value); }
    brenic::Ref<GUIStyle> get_verticalScrollbarUpButton() { return GetSlot(17); }
    void set_verticalScrollbarUpButton(brenic::Ref<GUIStyle> value) { SetSlot(17, value); }
    brenic::Ref<GUIStyle> get_verticalScrollbarDownButton() { return GetSlot(18); }
    void set_verticalScrollbarDownButton(brenic::Ref<GUIStyle> value) { SetSlot(18, value); }
    brenic::Ref<GUIStyle> get_scrollView() { return GetSlot(19); }
    void set_scrollView(brenic::Ref<GUIStyle> value) { SetSlot(19, value); }

    // Null, after an error, for a destroyed skin.
    brenic::Ref<GUIStyle> FindStyle(brenic::Ref<System::String> styleName);
    // Never null: a missing name gives the error style and a warning.
    brenic::Ref<GUIStyle> GetStyle(brenic::Ref<System::String> styleName);
    // The styles of the map, built first when there is none.
    brenic::Ref<brenic::Array<brenic::Ref<GUIStyle>>> GetStyles();
    brenic::Ref<System::Collections::IEnumerator> GetEnumerator();
    void MakeCurrent();
    // Forgets the current skin and the error style.
    static void CleanupRoots();

    brenic::Ref<Font> m_Font;
    // The style fields follow the slot numbers, from m_box at 0 to m_ScrollView at 19; slot 13,
    // for example, is m_horizontalScrollbarLeftButton.
    brenic::Ref<GUIStyle> m_box;
    brenic::Ref<GUIStyle> m_button;
    brenic::Ref<GUIStyle> m_toggle;
    brenic::Ref<GUIStyle> m_label;
    brenic::Ref<GUIStyle> m_textField;
    brenic::Ref<GUIStyle> m_textArea;
    brenic::Ref<GUIStyle> m_window;
    brenic::Ref<GUIStyle> m_horizontalSlider;
    brenic::Ref<GUIStyle> m_horizontalSliderThumb;
    brenic::Ref<GUIStyle> m_verticalSlider;
    brenic::Ref<GUIStyle> m_verticalSliderThumb;
    brenic::Ref<GUIStyle> m_horizontalScrollbar;
    brenic::Ref<GUIStyle> m_horizontalScrollbarThumb;
    brenic::Ref<GUIStyle> m_horizontalScrollbarLeftButton;
    brenic::Ref<GUIStyle> m_horizontalScrollbarRightButton;
    brenic::Ref<GUIStyle> m_verticalScrollbar;
    brenic::Ref<GUIStyle> m_verticalScrollbarThumb;
    brenic::Ref<GUIStyle> m_verticalScrollbarUpButton;
    brenic::Ref<GUIStyle> m_verticalScrollbarDownButton;
    brenic::Ref<GUIStyle> m_ScrollView;
    brenic::Ref<brenic::Array<brenic::Ref<GUIStyle>>> m_CustomStyles;
    brenic::Ref<GUISettings> m_Settings;
    // Null until first built. It only indexes styles held in the slot fields and m_CustomStyles,
    // so rebuilding it loses no style.
    brenic::Ref<StyleMap> m_Styles;

    static brenic::Ref<GUIStyle> ms_Error;
    // Static despite its prefix: one callback serves all skins.
    static brenic::Ref<SkinChangedDelegate> m_SkinChanged;
    // A static reference, so it keeps the skin's managed object alive until another skin replaces
    // it or CleanupRoots clears it.
    static brenic::Ref<GUISkin> current;

private:
    // Reached through the slot setters and through GetStyles when there is no map, so code outside
    // the class has no need to call it.
    void BuildStyleCache();
};
} // namespace PlimoEngine
