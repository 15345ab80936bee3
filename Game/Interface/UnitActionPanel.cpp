/*
 * Opens a set of hit-zone buttons over a combatant and reports the chosen zone through ZoneChosen.
 * Start subscribes to the camera and to the pages' buttons; Open picks a page for the target's
 * zones, fills in the chances and shows the page if the panel is shown; Close drops the target and
 * hides the page. The fields target, currentPage and zoneCount carry the state between these
 * calls, which lets SetShown bring up a page that was filled earlier.
 */
#include "Game/Interface/UnitActionPanel.h"

#include "Game/Characters/Combatant.h"
#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/UiButton.h"
#include "Game/Interface/UiTintVisuals.h"
#include "Game/World/CameraRig.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
const char* const UnitActionPanel::kNotLabelVisualWarning =
    "An action page button has no label visual; its chance is not shown.";

void UnitActionPanel::add_ZoneChosen(Ref<ZoneHandler> handler)
{
    AddHandler(ZoneChosen, handler);
}

void UnitActionPanel::remove_ZoneChosen(Ref<ZoneHandler> handler)
{
    RemoveHandler(ZoneChosen, handler);
}

Ref<Combatant> UnitActionPanel::get_Target()
{
    return target;
}

void UnitActionPanel::set_Target(Ref<Combatant> value)
{
    target = value;
}

void UnitActionPanel::Start()
{
    mainCamera = PE::Camera::get_main();
    if (Ref<CameraRig> rig = CameraRig::get_Instance(); PE::Object::op_Implicit(rig))
        rig->add_Moved(brenic::NewDelegate<CameraRig::MovedHandler>(
            Ref<System::Object>(this),
            brenic::FindMethod(brenic::ClassOf<UnitActionPanel>(), "OnCameraMoved", 2)));
    if (!pages)
        return;
    // One delegate serves all pages: the handler needs only the button's index, not the page it
    // came from.
    Ref<ActionPage::ChosenHandler> chosen = brenic::NewDelegate<ActionPage::ChosenHandler>(
        Ref<System::Object>(this),
        brenic::FindMethod(brenic::ClassOf<UnitActionPanel>(), "OnPageButtonChosen", 2));
    for (int32_t i = 0; i < pages->get_Count(); ++i)
        if (Ref<ActionPage> page = pages->get_Item(i))
        {
            page->HookButtons();
            page->add_ButtonChosen(chosen);
        }
}

void UnitActionPanel::SetShown(bool shown)
{
    // The panel is switched by moving its game object to another layer; the base class's SetShown
    // is not called.
    get_gameObject()->set_layer(shown ? kShownLayer : kHiddenLayer);
    if (!currentPage)
        return;
    // After Close the page is still remembered but the target is null, so showing the panel again
    // does not bring the old buttons back.
    currentPage->SetVisible(shown && PE::Object::op_Implicit(target), zoneCount);
}

// The first page with one button per zone; failing that, the first of the smallest pages with more
// buttons, of which the surplus stays hidden. A creature's two zones would otherwise find no page on a
// panel that has only people's four, and no attack could be chosen.
Ref<ActionPage> UnitActionPanel::PageFor(int32_t zones)
{
    if (!pages || zones <= 0)
        return nullptr;
    Ref<ActionPage> larger = nullptr;
    for (int32_t i = 0; i < pages->get_Count(); ++i)
    {
        Ref<ActionPage> candidate = pages->get_Item(i);
        if (!candidate)
            continue;
        const int32_t count = candidate->GetButtonCount();
        if (count == zones)
            return candidate;
        // The strict comparison keeps the earlier of two equal pages: for two zones and pages of
        // 6, 4 and 4 buttons, the 6 is replaced by the first 4 and the second 4 is passed over. If
        // no page has enough buttons the result is null.
        if (count > zones && (!larger || count < larger->GetButtonCount()))
            larger = candidate;
    }
    return larger;
}

// Goes from the world to the screen through the main camera, then from the screen into the HUD's
// space through the HUD camera. The panel keeps its own z, and without both cameras it stays where
// it is.
void UnitActionPanel::PlaceAt(PE::Vector3 point)
{
    if (!PE::Object::op_Implicit(mainCamera) || !PE::Object::op_Implicit(hudCamera))
        return;
    const PE::Vector3 s = mainCamera->WorldToScreenPoint(point);
    const PE::Vector3 w = hudCamera->ScreenToWorldPoint(s);
    SetPosition(w.x, w.y, GetPosition().z);
}

// The new target must not be null, since its hit zones are read even while the panel is hidden.
void UnitActionPanel::Open(Ref<Combatant> newTarget, float chance)
{
    target = newTarget;
    if (IsShown())
        PlaceAt(target->GetAimPoint());
    Ref<brenic::Array<Ref<HitZone>>> zones = target->GetHitZones();
    const int32_t n = zones ? zones->GetLength() : 0;
    Ref<ActionPage> page = PageFor(n);
    if (!page)
        return;
    // Two pages must not be visible together, so a page that is being replaced is hidden first; a
    // page used again is left alone.
    if (currentPage && currentPage != page)
        currentPage->SetVisible(false);
    currentPage = page;
    zoneCount = n;
    // Button j stands for hit zone j. The index stays within the page because PageFor returns only
    // pages with at least n buttons.
    for (int32_t j = 0; j < n; ++j)
    {
        Ref<UiButton> button = page->buttons->get_Item(j);
        Ref<UiLabelButtonVisual> visual =
            PE::Object::op_Implicit(button) ? brenic::As<UiLabelButtonVisual>(button->visual) : nullptr;
        // A missing button or a visual of another kind loses only its own chance text; the loop
        // goes on with the other zones. The flag limits the warning to once per panel.
        if (!visual)
        {
            if (!warnedVisual)
                PE::Debug::LogWarning(brenic::Strings::FromUtf8(kNotLabelVisualWarning),
                                      Ref<PE::Object>(this));
            warnedVisual = true;
            continue;
        }
        visual->SetPercent(target->GetZoneHitChance(j, chance));
    }
    // Shown last, so the buttons already carry the new target's chances when they appear.
    currentPage->SetVisible(IsShown(), zoneCount);
}

void UnitActionPanel::Close()
{
    // Clearing the target also stops OnCameraMoved from moving the panel. The current page is
    // kept, only hidden.
    target = nullptr;
    if (currentPage)
        currentPage->SetVisible(false);
    if (PE::Object::op_Implicit(linkedElement))
        linkedElement->SetShown(false);
}

void UnitActionPanel::OnCameraMoved(Ref<CameraRig>, PE::Vector3)
{
    if (IsShown() && PE::Object::op_Implicit(target))
        PlaceAt(target->GetAimPoint());
}

void UnitActionPanel::OnPageButtonChosen(Ref<System::Object>, int32_t index)
{
    // The button index is passed on unchanged as the zone index, since Open filled the buttons in
    // zone order. Listeners get this panel as the sender instead of the page's.
    RaiseEvent(ZoneChosen, Ref<UnitActionPanel>(this), index);
}
} // namespace Marrowtide

using Marrowtide::UnitActionPanel;
PLIMO_DESCRIBE(UnitActionPanel, kMarrowtideImage, "", "UnitActionPanel")
{
    d.Field("ZoneChosen", &UnitActionPanel::ZoneChosen)
        .Field("mainCamera", &UnitActionPanel::mainCamera)
        .Field("hudCamera", &UnitActionPanel::hudCamera, brenic::kFieldPublic)
        .Field("linkedElement", &UnitActionPanel::linkedElement, brenic::kFieldPublic)
        .Field("pages", &UnitActionPanel::pages, brenic::kFieldPublic)
        .Field("target", &UnitActionPanel::target)
        .Field("currentPage", &UnitActionPanel::currentPage)
        .Field("zoneCount", &UnitActionPanel::zoneCount)
        .Field("warnedVisual", &UnitActionPanel::warnedVisual);
    // This name and the next are the strings that Start passes to FindMethod, so they have to
    // change together.
    d.Method("OnCameraMoved", &UnitActionPanel::OnCameraMoved);
    d.Method("OnPageButtonChosen", &UnitActionPanel::OnPageButtonChosen);
}
