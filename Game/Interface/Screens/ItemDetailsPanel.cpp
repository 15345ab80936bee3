/*
 * Fills the details of one item, stacks them and shows them. ShowStats and ShowItem take the same
 * path: Begin sets the header, the form's own block is filled and measured, and Finish places
 * everything below that block. Whether the panel is seen depends on two flags, one for having
 * content and one for the caller's wish, which ApplyVisible combines.
 */
#include "Game/Interface/Screens/ItemDetailsPanel.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/NineSliceMesh.h"
#include "Game/Interface/Screens/InfoLine.h"
#include "Game/Interface/Screens/ScreenTexts.h"
#include "Game/Interface/StatsWidget.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/TextLines.h"
#include "Game/Interface/TextPanel.h"
#include "Game/Interface/UiButton.h"
#include "Game/Interface/UiFrameSet.h"
#include "Managed/PlimoEngine/Rendering/Gizmos.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
// Takes back the move to the origin made by Clear. Showing the panel is left to the end of Finish,
// when the layout is done.
void ItemDetailsPanel::Begin(Ref<System::String> title, int32_t form)
{
    anchor->SetLocalPosition(restPosition.x, restPosition.y, restPosition.z);
    empty = false;
    titleLabel->set_Text(title);
    header->SetFrame(form);
}

void ItemDetailsPanel::ShowStats(Ref<System::String> title, Ref<System::String> statsText, int32_t number,
                                 Ref<System::String> bonusText, float weight)
{
    Begin(title, kStatsForm);
    stats->SetStats(statsText, number);
    Finish(stats->height, bonusText, weight);
}

void ItemDetailsPanel::ShowItem(Ref<System::String> title, Ref<System::String> text,
                                Ref<System::String> bonusText, float weight)
{
    Begin(title, kItemForm);
    description->SetText(text);
    // The size is read after the text is set, so that the stack starts below the new description
    // and not the previous one.
    Finish(description->get_Size().y, bonusText, weight);
}

// y is the upper edge of the free space and falls with each block. With the header at 100, a first
// block of 40, spacing 10, lines of 20 and buttons of 30, the weight line is centred at 40, the
// extra line at 10 and the buttons at -25.
void ItemDetailsPanel::Finish(float firstBlockHeight, Ref<System::String> bonusText, float weight)
{
    const float top = header->GetLocalPosition().y;
    float y = top - (firstBlockHeight + spacing);

    int32_t whole = 0;
    int32_t digit = 0;
    ScreenTexts::SplitTenths(weight, whole, digit);
    weightLine->SetEmpty(false);
    weightLine->SetText(ScreenTexts::Format(TextLines::Get("Weight"), whole, digit));
    const PE::Vector3 weightAt = weightLine->GetLocalPosition();
    weightLine->SetLocalPosition(weightAt.x, y - weightLine->height / 2.0f, weightAt.z);
    y -= weightLine->height + spacing;

    // Without a bonus the extra line takes no space: in the same example y stays at 20 and the
    // buttons are centred at 5.
    if (brenic::Strings::IsNullOrEmpty(bonusText))
        extraLine->SetEmpty(true);
    else
    {
        extraLine->SetEmpty(false);
        extraLine->SetText(bonusText);
        const PE::Vector3 extraAt = extraLine->GetLocalPosition();
        extraLine->SetLocalPosition(extraAt.x, y - extraLine->height / 2.0f, extraAt.z);
        y -= extraLine->height + spacing;
    }

    // The first button's height counts for the whole row, so the array needs at least one entry.
    // The buttons share one y and keep their own x.
    const float buttonHeight = (*buttons)[0]->height;
    for (int32_t i = 0; i < buttons->GetLength(); ++i)
    {
        Ref<UiButton> button = (*buttons)[i];
        const PE::Vector3 at = button->GetLocalPosition();
        button->SetLocalPosition(at.x, y - buttonHeight / 2.0f, at.z);
    }
    // y still marks the top of the buttons, so their height is taken off here. In the example
    // total is 100 - (-10 - 30) = 140; a margin of 20 makes the background 160 high, centred 80
    // below anchorOffsetY.
    const float total = top - (y - buttonHeight);
    const PE::Vector2 size = background->get_Size();
    background->set_Size(PE::Vector2::New(size.x, total + margin));
    const PE::Vector3 backAt = backgroundAnchor->GetLocalPosition();
    backgroundAnchor->SetLocalPosition(backAt.x, anchorOffsetY - (total + margin) / 2.0f, backAt.z);
    ApplyVisible();
}

// The visible flag keeps its value, so the next item filled in appears without another SetVisible
// call.
void ItemDetailsPanel::Clear()
{
    empty = true;
    anchor->SetLocalPosition(0.0f, 0.0f, 0.0f);
    ApplyVisible();
}

// On a cleared panel true shows nothing until an item is filled in; an item filled in under false
// is laid out but stays hidden.
void ItemDetailsPanel::SetVisible(bool value)
{
    visible = value;
    ApplyVisible();
}

void ItemDetailsPanel::ApplyVisible()
{
    anchor->SetShown(visible && !empty);
}

// Marks the offset point with a green cube of side 10. The layout itself reads only anchorOffsetY.
void ItemDetailsPanel::OnDrawGizmos()
{
    const PE::Vector3 at = get_transform()->get_position();
    PE::Gizmos::set_color(PE::Color::get_green());
    PE::Gizmos::DrawCube(PE::Vector3::New(at.x + anchorOffsetX, at.y + anchorOffsetY, at.z),
                         PE::Vector3::New(10.0f, 10.0f, 10.0f));
}
} // namespace Marrowtide

using Marrowtide::ItemDetailsPanel;
// Begin, Finish and ApplyVisible are steps of the listed methods and are not registered
// themselves.
PLIMO_DESCRIBE(ItemDetailsPanel, kMarrowtideImage, "", "ItemDetailsPanel")
{
    d.Field("anchor", &ItemDetailsPanel::anchor, brenic::kFieldPublic)
        .Field("restPosition", &ItemDetailsPanel::restPosition, brenic::kFieldPublic)
        .Field("empty", &ItemDetailsPanel::empty, brenic::kFieldPublic)
        .Field("visible", &ItemDetailsPanel::visible, brenic::kFieldPublic)
        .Field("titleLabel", &ItemDetailsPanel::titleLabel, brenic::kFieldPublic)
        .Field("header", &ItemDetailsPanel::header, brenic::kFieldPublic)
        .Field("stats", &ItemDetailsPanel::stats, brenic::kFieldPublic)
        .Field("description", &ItemDetailsPanel::description, brenic::kFieldPublic)
        .Field("weightLine", &ItemDetailsPanel::weightLine, brenic::kFieldPublic)
        .Field("extraLine", &ItemDetailsPanel::extraLine, brenic::kFieldPublic)
        .Field("buttons", &ItemDetailsPanel::buttons, brenic::kFieldPublic)
        .Field("background", &ItemDetailsPanel::background, brenic::kFieldPublic)
        .Field("backgroundAnchor", &ItemDetailsPanel::backgroundAnchor, brenic::kFieldPublic)
        .Field("spacing", &ItemDetailsPanel::spacing, brenic::kFieldPublic)
        .Field("margin", &ItemDetailsPanel::margin, brenic::kFieldPublic)
        .Field("anchorOffsetX", &ItemDetailsPanel::anchorOffsetX, brenic::kFieldPublic)
        .Field("anchorOffsetY", &ItemDetailsPanel::anchorOffsetY, brenic::kFieldPublic);
    d.Method("ShowStats", &ItemDetailsPanel::ShowStats);
    d.Method("ShowItem", &ItemDetailsPanel::ShowItem);
    d.Method("Clear", &ItemDetailsPanel::Clear);
    d.Method("SetVisible", &ItemDetailsPanel::SetVisible);
    d.Method("OnDrawGizmos", &ItemDetailsPanel::OnDrawGizmos);
}
