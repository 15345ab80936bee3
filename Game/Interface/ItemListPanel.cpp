/*
 * Fills, lays out and shows a list of items on the HUD, optionally pinned over a world point. Both
 * ways of showing it end in Show, which fills the rows, sizes the frame, places the panel and then
 * calls Refresh. Refresh alone decides what is visible, from the parent's wish, the active flag
 * and the view test, so a change to one of these must be followed by a call to it. Update runs the
 * time limit and LateUpdate keeps the panel over its point.
 */
#include "Game/Interface/ItemListPanel.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Interface/HudProjection.h"
#include "Game/Interface/NineSliceMesh.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiVisualLink.h"
#include "Game/Items/Item.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"
#include "Platform/Brenic/Describe.h"

#include <algorithm>

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void ItemListPanel::SetShown(bool shown)
{
    // The base goes first so that Refresh works from the new state.
    UiElement::SetShown(shown);
    Refresh();
}

void ItemListPanel::ShowItems(Ref<ObjectArray> items)
{
    following = false;
    Show(items);
}

void ItemListPanel::ShowItemsAt(Ref<ObjectArray> items, PE::Vector3 point)
{
    // Both fields must be set before Show, which already places the panel by them.
    following = true;
    worldPoint = point;
    Show(items);
}

void ItemListPanel::HidePanel()
{
    // The row count and texts stay, so GetRowTitle still answers after hiding.
    active = false;
    Refresh();
}

Ref<System::String> ItemListPanel::GetRowTitle(int32_t row)
{
    if (row < 0 || row >= rowCount)
        return nullptr;
    return (*titles)[row]->get_Text();
}

Ref<System::String> ItemListPanel::GetHeader()
{
    return Exists(header) ? header->get_Text() : nullptr;
}

void ItemListPanel::Show(Ref<ObjectArray> items)
{
    const int32_t rows = titles ? titles->GetLength() : 0;
    // With five items and three title labels, three rows show; a null list gives none. The title
    // labels are used unchecked, while icons may be missing or fewer.
    rowCount = std::min(items ? items->GetLength() : 0, rows);
    for (int32_t i = 0; i < rowCount; ++i)
    {
        Ref<PE::Object> shown = (*items)[i];
        Ref<Item> item = brenic::As<Item>(shown);
        (*titles)[i]->set_Text(Exists(item) ? item->title : Exists(shown) ? shown->get_name() : Ref<System::String>());
        if (icons && i < icons->GetLength() && Exists((*icons)[i]))
            UiVisualLink::SetMainTexture(Ref<PE::Component>((*icons)[i]),
                                         Exists(item) ? brenic::As<PE::Texture>(item->icon) : nullptr);
    }
    active = true;
    timer = seconds;
    // The base version is called directly because this class's override would refresh before the
    // rows are laid out and the view is tested.
    UiElement::SetShown(true);
    // Layout comes before FollowPoint, which tests the frame size set here.
    Layout();
    inside = !following || FollowPoint();
    Refresh();
}

void ItemListPanel::Layout()
{
    // Heights are measured up from the origin at the bottom. With padding 1, header 2, row height
    // 3 and two rows, height is 10 and top is 9; the header centres on 8, the rows on 5.5 and 2.5,
    // and the last row ends at 1, the bottom padding.
    const float height = 2.0f * padding + headerHeight + rowHeight * static_cast<float>(rowCount);
    const float top = height - padding;
    if (Exists(frame))
    {
        if (Ref<SlicedPanel> panel = frame->GetComponent<SlicedPanel>(); Exists(panel))
            panel->set_Size(PE::Vector2::New(panel->get_Size().x, height));
        frame->SetLocalPosition(0.0f, height / 2.0f, frame->GetLocalPosition().z);
    }
    if (Exists(header))
        header->SetLocalPosition(header->GetLocalPosition().x, top - headerHeight / 2.0f, header->GetLocalPosition().z);
    for (int32_t i = 0; i < rowCount; ++i)
    {
        const float y = top - headerHeight - rowHeight * (static_cast<float>(i) + 0.5f);
        Ref<TextLabel> title = (*titles)[i];
        title->SetLocalPosition(title->GetLocalPosition().x, y, title->GetLocalPosition().z);
        if (icons && i < icons->GetLength() && Exists((*icons)[i]))
            (*icons)[i]->SetLocalPosition((*icons)[i]->GetLocalPosition().x, y, (*icons)[i]->GetLocalPosition().z);
    }
}

void ItemListPanel::Refresh()
{
    const bool visible = IsShown() && active && inside;
    if (Exists(frame))
        frame->SetShown(visible);
    if (Exists(header))
        header->SetShown(visible);
    const int32_t rows = titles ? titles->GetLength() : 0;
    for (int32_t i = 0; i < rows; ++i)
    {
        const bool row = visible && i < rowCount;
        (*titles)[i]->SetShown(row);
        // An icon without a texture stays hidden even in a visible row, as for an object that is
        // not an item.
        if (icons && i < icons->GetLength() && Exists((*icons)[i]))
            (*icons)[i]->SetShown(row && Exists(UiVisualLink::GetMainTexture(Ref<PE::Component>((*icons)[i]))));
    }
}

bool ItemListPanel::FollowPoint()
{
    if (!Exists(mainCamera))
        mainCamera = PE::Camera::get_main();
    // Without both cameras the point cannot be placed, so the panel counts as outside the view and
    // keeps its position.
    if (!Exists(mainCamera) || !Exists(hudCamera))
        return false;
    const PE::Vector3 at = HudProjection::PointOver(mainCamera, hudCamera, worldPoint);
    SetPosition(at.x, at.y, GetPosition().z);
    Ref<SlicedPanel> panel = Exists(frame) ? frame->GetComponent<SlicedPanel>() : nullptr;
    const PE::Vector2 size = Exists(panel) ? panel->get_Size() : PE::Vector2::New(0.0f, 0.0f);
    // The origin is the bottom centre, so the tested centre lies half the height above it. Without
    // a sliced panel the size is zero and only the point itself is tested.
    return HudProjection::InsideView(hudCamera, PE::Vector3::New(at.x, at.y + size.y / 2.0f, at.z), size);
}

void ItemListPanel::Update()
{
    if (!active || seconds <= 0.0f)
        return;
    // Time runs while the panel is active, even if its parent hides it or its point is out of
    // view.
    timer -= PE::Time::get_deltaTime();
    if (timer <= 0.0f)
        HidePanel();
}

// After the camera rig has moved for the frame.
void ItemListPanel::LateUpdate()
{
    if (!active || !following)
        return;
    const bool now = FollowPoint();
    // The position is updated on each call, but visibility is refreshed only when the panel
    // crosses the edge of the view.
    if (now != inside)
    {
        inside = now;
        Refresh();
    }
}
} // namespace Marrowtide

using Marrowtide::ItemListPanel;
PLIMO_DESCRIBE(ItemListPanel, kMarrowtideImage, "", "ItemListPanel")
{
    d.Field("hudCamera", &ItemListPanel::hudCamera, brenic::kFieldPublic)
        .Field("frame", &ItemListPanel::frame, brenic::kFieldPublic)
        .Field("header", &ItemListPanel::header, brenic::kFieldPublic)
        .Field("icons", &ItemListPanel::icons, brenic::kFieldPublic)
        .Field("titles", &ItemListPanel::titles, brenic::kFieldPublic)
        .Field("padding", &ItemListPanel::padding, brenic::kFieldPublic)
        .Field("headerHeight", &ItemListPanel::headerHeight, brenic::kFieldPublic)
        .Field("rowHeight", &ItemListPanel::rowHeight, brenic::kFieldPublic)
        .Field("seconds", &ItemListPanel::seconds, brenic::kFieldPublic)
        .Field("mainCamera", &ItemListPanel::mainCamera)
        .Field("active", &ItemListPanel::active)
        .Field("following", &ItemListPanel::following)
        .Field("inside", &ItemListPanel::inside)
        .Field("worldPoint", &ItemListPanel::worldPoint)
        .Field("timer", &ItemListPanel::timer)
        .Field("rowCount", &ItemListPanel::rowCount);
    d.Method("Update", &ItemListPanel::Update);
    d.Method("LateUpdate", &ItemListPanel::LateUpdate);
}
