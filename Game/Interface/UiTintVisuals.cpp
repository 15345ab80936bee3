/*
 * Button and list entry visuals that answer state changes by tinting and hiding their parts. The
 * setters store flags such as shown and disabled and recompute visibility from all of them, so the
 * order of those calls does not matter for what is visible. Colours are applied at once by the
 * setter and are not recomputed from stored flags. The blinking variant also works each frame in
 * Update, sweeping its parts between the normal and selected colours.
 */
#include "Game/Interface/UiTintVisuals.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/BitmapText.h"
#include "Game/Interface/PanelMesh.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;
using PE::Color;

namespace Marrowtide
{
// Starts from the shared UI palette; the colours are public fields and can differ per button.
void UiTintButtonVisual::Ctor()
{
    normalColor = UiNormalColor();
    selectedColor = UiSelectedColor();
    disabledColor = UiDisabledColor();
}

void UiTintButtonVisual::Tint(Color color)
{
    TintParts(tintParts, color);
    TintParts(labels, color);
}

void UiTintButtonVisual::SetShown(bool value)
{
    shown = value;
    // A disabled button disappears only with hideWhenDisabled set; otherwise it stays visible and
    // SetDisabled tints it instead.
    ShowParts(parts, shown && (!hideWhenDisabled || !disabled));
}

// Sets the colour outright, so whichever of SetSelected and SetDisabled ran last decides the tint.
void UiTintButtonVisual::SetSelected(bool value)
{
    Tint(value ? selectedColor : normalColor);
}

void UiTintButtonVisual::SetDisabled(bool value)
{
    disabled = value;
    // In hiding mode the colour is left alone, so the parts return with the tint they had.
    if (hideWhenDisabled)
        ShowParts(parts, shown && !disabled);
    else
        Tint(value ? disabledColor : normalColor);
}

// Keeps the flag the base class does not store, because Update needs it to pause the blink over a
// selected button.
void UiBlinkButtonVisual::SetSelected(bool value)
{
    selected = value;
    UiTintButtonVisual::SetSelected(value);
}

void UiBlinkButtonVisual::SetHighlighted(bool value)
{
    highlighted = value;
    // Update stops blending once the flag is off and would leave the parts at a colour between the
    // two, so they are put back here.
    if (!value)
        TintParts(blinkParts, normalColor);
}

void UiBlinkButtonVisual::Update()
{
    // Leaves blinkTime as it is, so the blink resumes from the same point.
    if (!shown || !highlighted || disabled || selected)
        return;
    // blinkPeriod is the time of one sweep, not of the full cycle, and must not be zero. At 0.5
    // seconds the parts reach selectedColor after 0.5 and are back at normalColor after 1.0.
    blinkTime += PE::Time::get_deltaTime() / blinkPeriod;
    TintParts(blinkParts, Color::Lerp(normalColor, selectedColor, PE::Mathf::PingPong(blinkTime, 1.0f)));
}

void UiLabelButtonVisual::Ctor()
{
    normalColor = UiNormalColor();
    selectedColor = UiSelectedColor();
}

void UiLabelButtonVisual::SetText(Ref<System::String> text)
{
    primaryLabel->set_Text(text);
}

// Rounds to a whole percent: 0.256 becomes 25.6 and shows as 26. The fraction is not clamped, so
// 1.5 shows as 150.
void UiLabelButtonVisual::SetPercent(float fraction)
{
    secondaryLabel->set_Text(FormatPercent(PE::Mathf::RoundToInt(fraction * 100.0f)));
}

// Both labels and both tinted parts always share one colour.
void UiLabelButtonVisual::SetSelected(bool value)
{
    const Color color = value ? selectedColor : normalColor;
    TintPart(primaryLabel, color);
    TintPart(secondaryLabel, color);
    TintPart(tintA, color);
    TintPart(tintB, color);
}

// Takes no arguments and hides the free function of the same name inside this class. Both flags
// must allow it: a disabled button stays hidden through SetShown(true) until SetDisabled(false).
void UiLabelButtonVisual::ShowParts()
{
    const bool on = shown && !disabled;
    ShowPart(primaryLabel, on);
    ShowPart(secondaryLabel, on);
    ShowPart(tintA, on);
    ShowPart(tintB, on);
}

void UiLabelButtonVisual::SetShown(bool value)
{
    shown = value;
    ShowParts();
}

void UiLabelButtonVisual::SetDisabled(bool value)
{
    disabled = value;
    ShowParts();
}

void UiCaptionButtonVisual::Ctor()
{
    normalColor = UiNormalColor();
    selectedColor = UiSelectedColor();
}

// Fits the frame to the caption. The text goes in before the measurement, so the width belongs to
// the new caption. The margin counts once per side: a measured width of 120 with a margin of 10
// gives 140, and the height is kept. The caption, frame and captionText must all be set.
void UiCaptionButtonVisual::SetText(Ref<System::String> text)
{
    caption->set_Text(text);
    const PE::Vector2 size = frame->get_Size();
    frame->set_Size(PE::Vector2::New(captionText->MeasureWidth() + 2.0f * margin, size.y));
}

void UiCaptionButtonVisual::SetSelected(bool value)
{
    const Color color = value ? selectedColor : normalColor;
    TintPart(background, color);
    TintPart(caption, color);
}

// The frame is not switched here; only the background and the caption follow the flags.
void UiCaptionButtonVisual::ShowParts()
{
    ShowPart(background, shown && !disabled);
    ShowPart(caption, shown && !disabled);
}

void UiCaptionButtonVisual::SetShown(bool value)
{
    shown = value;
    ShowParts();
}

void UiCaptionButtonVisual::SetDisabled(bool value)
{
    disabled = value;
    ShowParts();
}

void UiListEntryVisual::Ctor()
{
    normalColor = UiNormalColor();
    selectedColor = UiSelectedColor();
}

void UiListEntryVisual::SetTitle(Ref<System::String> text)
{
    title->set_Text(text);
}

void UiListEntryVisual::SetSubtitle(Ref<System::String> text)
{
    subtitle->set_Text(text);
}

// Changes the texture only; the icon's visibility and tint stay with ShowParts and SetSelected.
void UiListEntryVisual::SetIcon(Ref<PE::Texture> texture)
{
    UiVisualLink::SetMainTexture(icon, texture);
}

// The marker needs the marked flag on top of the two that the other parts obey, so showing the
// entry again does not bring up a marker that was never set.
void UiListEntryVisual::ShowParts()
{
    const bool on = shown && !disabled;
    ShowPart(subtitle, on);
    ShowPart(title, on);
    ShowPart(icon, on);
    ShowPart(extra, on);
    ShowPart(marker, marked && on);
}

// Touches the marker alone. On a hidden or disabled entry the flag is only remembered, and the
// next ShowParts applies it.
void UiListEntryVisual::SetMarked(bool value)
{
    marked = value;
    ShowPart(marker, marked && shown && !disabled);
}

void UiListEntryVisual::SetShown(bool value)
{
    shown = value;
    ShowParts();
}

void UiListEntryVisual::SetDisabled(bool value)
{
    disabled = value;
    ShowParts();
}

// Tints hidden parts too, so an entry selected while hidden appears in the right colour.
void UiListEntryVisual::SetSelected(bool value)
{
    const Color color = value ? selectedColor : normalColor;
    TintPart(subtitle, color);
    TintPart(title, color);
    TintPart(icon, color);
    TintPart(extra, color);
    // The marker is a plain element and takes a colour only when it is a visual link.
    TintPart(brenic::As<UiVisualLink>(marker), color);
}
} // namespace Marrowtide

using namespace Marrowtide;
// Parts, colours and hideWhenDisabled are public fields; shown and disabled are run-time state and
// carry no public flag.
PLIMO_DESCRIBE(UiTintButtonVisual, kMarrowtideImage, "", "UiTintButtonVisual")
{
    d.Field("parts", &UiTintButtonVisual::parts, brenic::kFieldPublic)
        .Field("tintParts", &UiTintButtonVisual::tintParts, brenic::kFieldPublic)
        .Field("labels", &UiTintButtonVisual::labels, brenic::kFieldPublic)
        .Field("normalColor", &UiTintButtonVisual::normalColor, brenic::kFieldPublic)
        .Field("selectedColor", &UiTintButtonVisual::selectedColor, brenic::kFieldPublic)
        .Field("disabledColor", &UiTintButtonVisual::disabledColor, brenic::kFieldPublic)
        .Field("hideWhenDisabled", &UiTintButtonVisual::hideWhenDisabled, brenic::kFieldPublic)
        .Field("shown", &UiTintButtonVisual::shown)
        .Field("disabled", &UiTintButtonVisual::disabled);
}

// Lists only what the blink adds to the tinted button.
PLIMO_DESCRIBE(UiBlinkButtonVisual, kMarrowtideImage, "", "UiBlinkButtonVisual")
{
    d.Field("blinkParts", &UiBlinkButtonVisual::blinkParts, brenic::kFieldPublic)
        .Field("blinkPeriod", &UiBlinkButtonVisual::blinkPeriod, brenic::kFieldPublic)
        .Field("blinkTime", &UiBlinkButtonVisual::blinkTime)
        .Field("highlighted", &UiBlinkButtonVisual::highlighted)
        .Field("selected", &UiBlinkButtonVisual::selected);
}

PLIMO_DESCRIBE(UiLabelButtonVisual, kMarrowtideImage, "", "UiLabelButtonVisual")
{
    d.Field("primaryLabel", &UiLabelButtonVisual::primaryLabel, brenic::kFieldPublic)
        .Field("secondaryLabel", &UiLabelButtonVisual::secondaryLabel, brenic::kFieldPublic)
        .Field("tintA", &UiLabelButtonVisual::tintA, brenic::kFieldPublic)
        .Field("tintB", &UiLabelButtonVisual::tintB, brenic::kFieldPublic)
        .Field("normalColor", &UiLabelButtonVisual::normalColor, brenic::kFieldPublic)
        .Field("selectedColor", &UiLabelButtonVisual::selectedColor, brenic::kFieldPublic)
        .Field("shown", &UiLabelButtonVisual::shown)
        .Field("disabled", &UiLabelButtonVisual::disabled);
    d.Method("SetText", &UiLabelButtonVisual::SetText);
    d.Method("SetPercent", &UiLabelButtonVisual::SetPercent);
}

PLIMO_DESCRIBE(UiCaptionButtonVisual, kMarrowtideImage, "", "UiCaptionButtonVisual")
{
    d.Field("background", &UiCaptionButtonVisual::background, brenic::kFieldPublic)
        .Field("caption", &UiCaptionButtonVisual::caption, brenic::kFieldPublic)
        .Field("frame", &UiCaptionButtonVisual::frame, brenic::kFieldPublic)
        .Field("captionText", &UiCaptionButtonVisual::captionText, brenic::kFieldPublic)
        .Field("margin", &UiCaptionButtonVisual::margin, brenic::kFieldPublic)
        .Field("normalColor", &UiCaptionButtonVisual::normalColor, brenic::kFieldPublic)
        .Field("selectedColor", &UiCaptionButtonVisual::selectedColor, brenic::kFieldPublic)
        .Field("shown", &UiCaptionButtonVisual::shown)
        .Field("disabled", &UiCaptionButtonVisual::disabled);
    d.Method("SetText", &UiCaptionButtonVisual::SetText);
}

// A field added to the entry needs a line here to be described, with the public flag only if it is
// meant to be public.
PLIMO_DESCRIBE(UiListEntryVisual, kMarrowtideImage, "", "UiListEntryVisual")
{
    d.Field("title", &UiListEntryVisual::title, brenic::kFieldPublic)
        .Field("subtitle", &UiListEntryVisual::subtitle, brenic::kFieldPublic)
        .Field("icon", &UiListEntryVisual::icon, brenic::kFieldPublic)
        .Field("marker", &UiListEntryVisual::marker, brenic::kFieldPublic)
        .Field("extra", &UiListEntryVisual::extra, brenic::kFieldPublic)
        .Field("normalColor", &UiListEntryVisual::normalColor, brenic::kFieldPublic)
        .Field("selectedColor", &UiListEntryVisual::selectedColor, brenic::kFieldPublic)
        .Field("shown", &UiListEntryVisual::shown)
        .Field("disabled", &UiListEntryVisual::disabled)
        .Field("marked", &UiListEntryVisual::marked);
    d.Method("SetTitle", &UiListEntryVisual::SetTitle);
    d.Method("SetSubtitle", &UiListEntryVisual::SetSubtitle);
    d.Method("SetIcon", &UiListEntryVisual::SetIcon);
    d.Method("SetMarked", &UiListEntryVisual::SetMarked);
}
