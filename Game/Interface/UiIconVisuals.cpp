/*
 * Turns the state of icon buttons and item slots into the visibility, tint and content of their
 * parts. Setters store a flag first and then work out which parts to show from the stored flags
 * together, so hiding a visual does not lose its disabled, marked or named state. Buttons gather
 * this in ShowParts, while slots use SetShown and ShowMarker.
 */
#include "Game/Interface/UiIconVisuals.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/UiFrameSet.h"
#include "Game/Interface/UiIconCaption.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void UiIconButtonVisual::SetIcon(Ref<PE::Texture> texture)
{
    UiVisualLink::SetMainTexture(icon, texture);
}

void UiIconButtonVisual::SetFrame(int32_t frame)
{
    if (UiPartExists(frameSet))
        frameSet->SetFrame(frame);
}

// The part that ShowParts switches together with the icon, in this class the frame set.
void UiIconButtonVisual::ShowCompanion(bool on)
{
    ShowPart(frameSet, on);
}

// The argument decides the normal frame only; the icon and the companion read the shown and
// disabled fields, so callers must update those first. The pressed frame is always cleared, so a
// button that is shown again or enabled again comes back unpressed.
void UiIconButtonVisual::ShowParts(bool normal)
{
    ShowPart(normalFrame, normal);
    ShowPart(pressedFrame, false);
    ShowPart(icon, shown && !disabled);
    ShowCompanion(shown && !disabled);
}

void UiIconButtonVisual::SetShown(bool value)
{
    // Keeps the requested visibility even while the button is disabled, so that SetDisabled(false)
    // can bring the parts back.
    shown = value;
    ShowParts(value && !disabled);
}

// Swaps the two frames and leaves the icon as it is. The pressed state is not stored, and neither
// frame appears while the button is not shown.
void UiIconButtonVisual::SetPressed(bool value)
{
    ShowPart(pressedFrame, shown && value);
    ShowPart(normalFrame, shown && !value);
}

void UiIconButtonVisual::SetDisabled(bool value)
{
    disabled = value;
    ShowParts(shown && !value);
}

void UiIconTextButtonVisual::SetText(Ref<System::String> text)
{
    caption->set_Text(text);
}

// Here the caption takes the companion's place beside the icon.
void UiIconTextButtonVisual::ShowCompanion(bool on)
{
    ShowPart(caption, on);
}

void UiItemSlotVisual::Ctor()
{
    normalColor = UiNormalColor();
    selectedColor = UiSelectedColor();
}

void UiItemSlotVisual::SetIcon(Ref<PE::Texture> texture)
{
    UiVisualLink::SetMainTexture(icon, texture);
}

// The count caption and the icon follow the flag directly, while the name also needs a non-empty
// text and the background must not be suppressed. The field is stored first because ShowMarker
// reads it.
void UiItemSlotVisual::SetShown(bool value)
{
    shown = value;
    ShowPart(countCaption, value);
    ShowPart(nameCaption, value && hasName);
    ShowPart(background, shown && !hideBackground);
    ShowPart(icon, shown);
    ShowMarker();
}

// Selection hides the marker without clearing the marked flag, so the marker returns once the slot
// is deselected.
void UiItemSlotVisual::ShowMarker()
{
    ShowPart(marker, marked && shown && !selected);
}

void UiItemSlotVisual::SetMarked(bool value)
{
    marked = value;
    ShowMarker();
}

void UiItemSlotVisual::SetName(Ref<System::String> name)
{
    // Remembered so that a later SetShown(true) does not bring up a caption with no name in it.
    hasName = !brenic::Strings::IsNullOrEmpty(name);
    ShowPart(nameCaption, shown && hasName);
    if (UiPartExists(nameCaption))
        nameCaption->SetText(name);
}

void UiItemSlotVisual::SetCountText(Ref<System::String> text)
{
    if (UiPartExists(countCaption))
        countCaption->SetText(text);
}

// Tints the background alone and leaves the selected flag and the marker untouched. SetSelected
// writes the same tint, so whichever ran last decides the background's colour.
void UiItemSlotVisual::SetChosen(bool value)
{
    const PE::Color color = value ? selectedColor : normalColor;
    TintPart(background, color);
}

// Tints the background, the icon and the count together; the name caption keeps its colour.
void UiItemSlotVisual::SetSelected(bool value)
{
    selected = value;
    ShowMarker();
    const PE::Color color = value ? selectedColor : normalColor;
    TintPart(background, color);
    TintPart(icon, color);
    if (UiPartExists(countCaption))
        countCaption->SetColor(color);
}

void UiItemSlotVisual::Setup(Ref<PE::Texture> texture, int32_t count, Ref<System::String> name, bool flag)
{
    SetIcon(texture);
    SetContent(count, name, flag);
}

// Fills in everything but the picture, so a slot whose count or name changes can be refreshed
// without setting its texture again.
void UiItemSlotVisual::SetContent(int32_t count, Ref<System::String> name, bool flag)
{
    if (!brenic::Strings::IsNullOrEmpty(name))
    {
        hasName = true;
        ShowPart(nameCaption, shown && !hideBackground);
        nameCaption->SetText(name);
    }
    else
    {
        hasName = false;
        // The old text stays in the hidden caption; hasName being false keeps SetShown from
        // showing it.
        ShowPart(nameCaption, false);
    }
    // The count is written as plain decimal digits, and 0 is not left out: it appears as "0".
    const std::string digits = std::to_string(count);
    countCaption->SetText(brenic::Strings::FromUtf8(digits.c_str()));
    // The flag picks between the first two frames of the set, index 1 when true and 0 when false.
    if (UiPartExists(frameSet))
        frameSet->SetFrame(flag ? 1 : 0);
}
} // namespace Marrowtide

using namespace Marrowtide;
PLIMO_DESCRIBE(UiIconButtonVisual, kMarrowtideImage, "", "UiIconButtonVisual")
{
    // The shown and disabled fields, which the setters write at run time, are described without
    // the public flag that the part references carry.
    d.Field("normalFrame", &UiIconButtonVisual::normalFrame, brenic::kFieldPublic)
        .Field("pressedFrame", &UiIconButtonVisual::pressedFrame, brenic::kFieldPublic)
        .Field("icon", &UiIconButtonVisual::icon, brenic::kFieldPublic)
        .Field("frameSet", &UiIconButtonVisual::frameSet, brenic::kFieldPublic)
        .Field("shown", &UiIconButtonVisual::shown)
        .Field("disabled", &UiIconButtonVisual::disabled);
    d.Method("SetIcon", &UiIconButtonVisual::SetIcon);
    d.Method("SetFrame", &UiIconButtonVisual::SetFrame);
}

PLIMO_DESCRIBE(UiIconTextButtonVisual, kMarrowtideImage, "", "UiIconTextButtonVisual")
{
    d.Field("caption", &UiIconTextButtonVisual::caption, brenic::kFieldPublic);
    d.Method("SetText", &UiIconTextButtonVisual::SetText);
}

PLIMO_DESCRIBE(UiItemSlotVisual, kMarrowtideImage, "", "UiItemSlotVisual")
{
    // As with the button, the state flags from shown to selected go without the public flag, while
    // parts and colours have it.
    d.Field("background", &UiItemSlotVisual::background, brenic::kFieldPublic)
        .Field("icon", &UiItemSlotVisual::icon, brenic::kFieldPublic)
        .Field("countCaption", &UiItemSlotVisual::countCaption, brenic::kFieldPublic)
        .Field("nameCaption", &UiItemSlotVisual::nameCaption, brenic::kFieldPublic)
        .Field("normalColor", &UiItemSlotVisual::normalColor, brenic::kFieldPublic)
        .Field("selectedColor", &UiItemSlotVisual::selectedColor, brenic::kFieldPublic)
        .Field("frameSet", &UiItemSlotVisual::frameSet, brenic::kFieldPublic)
        .Field("marker", &UiItemSlotVisual::marker, brenic::kFieldPublic)
        .Field("shown", &UiItemSlotVisual::shown)
        .Field("hideBackground", &UiItemSlotVisual::hideBackground)
        .Field("hasName", &UiItemSlotVisual::hasName)
        .Field("marked", &UiItemSlotVisual::marked)
        .Field("selected", &UiItemSlotVisual::selected);
    d.Method("SetIcon", &UiItemSlotVisual::SetIcon);
    d.Method("set_HideBackground", &UiItemSlotVisual::set_HideBackground);
    d.Method("Setup", &UiItemSlotVisual::Setup);
    d.Method("SetContent", &UiItemSlotVisual::SetContent);
    d.Method("SetName", &UiItemSlotVisual::SetName);
    d.Method("SetCountText", &UiItemSlotVisual::SetCountText);
    d.Method("SetMarked", &UiItemSlotVisual::SetMarked);
}
