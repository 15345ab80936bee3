/*
 * Lays out a list of icons and sizes the panel behind them for a given count, and switches
 * visibility and marks across the list. The collapsed flag and the row's own layer are kept apart,
 * and the parts show only when the row is shown and not collapsed.
 */
#include "Game/Interface/UiIconRow.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/PanelMesh.h"
#include "Game/Interface/UiStateIcon.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void UiIconRow::Ctor()
{
    spacing = 32.0f;
    extraWidth = 24.0f;
}

// Leaves the row's own layer alone, so IsShown still tells whether a collapsed row is meant to be
// visible.
void UiIconRow::ShowParts(bool shown)
{
    if (items)
        for (int32_t i = 0; i < items->get_Count(); ++i)
            if (Ref<UiStateIcon> icon = items->get_Item(i); PE::Object::op_Implicit(icon))
                icon->SetShown(shown);
    if (PE::Object::op_Implicit(background))
        background->SetShown(shown);
}

void UiIconRow::SetShown(bool shown)
{
    UiElement::SetShown(shown);
    ShowParts(shown && !collapsed);
}

void UiIconRow::SetCollapsed(bool flag)
{
    // Stored even while the row is hidden, so the next SetShown(true) respects it.
    collapsed = flag;
    ShowParts(IsShown() && !collapsed);
}

void UiIconRow::ShowCount(int32_t count)
{
    // Distance from the centre to the first icon. At spacing 32, a count of 3 gives 32 and places
    // icons at -32, 0 and 32; a count of 4 gives 64 - 16 = 48 and places them at -48, -16, 16 and
    // 48.
    const float x0 = static_cast<float>(count / 2) * spacing - (count % 2 == 0 ? spacing / 2.0f : 0.0f);
    if (items)
        for (int32_t i = 0; i < items->get_Count(); ++i)
        {
            Ref<UiStateIcon> icon = items->get_Item(i);
            if (!PE::Object::op_Implicit(icon))
                continue;
            if (i < count)
            {
                icon->SetHidden(false);
                icon->SetLocalPosition(-x0 + static_cast<float>(i) * spacing, 0.0f, 0.0f);
            }
            else
                icon->SetHidden(true);
        }
    if (PE::Object::op_Implicit(backgroundPanel))
    {
        const PE::Vector2 size = backgroundPanel->get_Size();
        // Only the width follows the count: 3 icons at the default values give 3 * 32 + 24 = 120.
        // The height is kept.
        backgroundPanel->set_Size(PE::Vector2::New(static_cast<float>(count) * spacing + extraWidth, size.y));
    }
}

// Icons outside the range have the mark switched off, so each call replaces the previous range; a
// first above last clears the mark from all icons.
void UiIconRow::MarkRangeA(int32_t first, int32_t last)
{
    if (items)
        for (int32_t i = 0; i < items->get_Count(); ++i)
            if (Ref<UiStateIcon> icon = items->get_Item(i); PE::Object::op_Implicit(icon))
                icon->SetMarkA(first <= i && i <= last);
}

// Works like MarkRangeA on a separate mark, so the two ranges may overlap.
void UiIconRow::MarkRangeB(int32_t first, int32_t last)
{
    if (items)
        for (int32_t i = 0; i < items->get_Count(); ++i)
            if (Ref<UiStateIcon> icon = items->get_Item(i); PE::Object::op_Implicit(icon))
                icon->SetMarkB(first <= i && i <= last);
}
} // namespace Marrowtide

using Marrowtide::UiIconRow;
PLIMO_DESCRIBE(UiIconRow, kMarrowtideImage, "", "UiIconRow")
{
    d.Field("background", &UiIconRow::background, brenic::kFieldPublic)
        .Field("backgroundPanel", &UiIconRow::backgroundPanel, brenic::kFieldPublic)
        .Field("items", &UiIconRow::items, brenic::kFieldPublic)
        .Field("spacing", &UiIconRow::spacing, brenic::kFieldPublic)
        .Field("extraWidth", &UiIconRow::extraWidth, brenic::kFieldPublic)
        .Field("collapsed", &UiIconRow::collapsed, brenic::kFieldPublic);
}
