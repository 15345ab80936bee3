/*
 * Turns clicks on the hub's buttons into events and passes messages, item lists and mode changes
 * on to its panels. Start has to run before clicks can arrive: it wires the buttons to OnButton
 * and the sub-screens' Closed events to OnSubScreenClosed. OnButton then picks the event by the
 * button's position in the array. Open, Resume and the closing of a sub-screen all end in
 * NotifyOpened, so the hub reports itself again each time it comes back.
 */
#include "Game/Interface/HubScreen.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/FadeOverlay.h"
#include "Game/Interface/HintPanel.h"
#include "Game/Interface/ItemListPanel.h"
#include "Game/Interface/LessonPanel.h"
#include "Game/Items/Item.h"
#include "Game/Interface/Screens/ScreenWiring.h"
#include "Game/Interface/UiPageNavigator.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<HubScreen> HubScreen::instance;

Ref<HubScreen> HubScreen::get_Instance()
{
    // The scene is searched only when the kept instance compares equal to null under the engine's
    // own test. The result is null if the search finds no hub.
    if (PE::Object::op_Equality(instance, nullptr))
        instance = PE::Object::FindObjectOfType<HubScreen>();
    return instance;
}

void HubScreen::Open()
{
    // The open state is set before the notice goes out, so whoever hears it finds the screen
    // already open.
    SetOpen(true);
    NotifyOpened();
}

// Gives null for a missing array or an index outside it, which lets Start loop over kButtonCount
// even if fewer buttons are assigned. An entry inside the array may be null as well.
Ref<UiButton> HubScreen::GetButton(int32_t index)
{
    if (!buttons || index < 0 || index >= buttons->GetLength())
        return nullptr;
    return (*buttons)[index];
}

// The add and remove pairs differ only in the event field they hand to the shared helpers.
void HubScreen::add_APressed(Ref<ScreenHandler> handler)
{
    AddHandler(APressed, handler);
}

void HubScreen::remove_APressed(Ref<ScreenHandler> handler)
{
    RemoveHandler(APressed, handler);
}

void HubScreen::add_BPressed(Ref<ScreenHandler> handler)
{
    AddHandler(BPressed, handler);
}

void HubScreen::remove_BPressed(Ref<ScreenHandler> handler)
{
    RemoveHandler(BPressed, handler);
}

void HubScreen::add_CPressed(Ref<ScreenHandler> handler)
{
    AddHandler(CPressed, handler);
}

void HubScreen::remove_CPressed(Ref<ScreenHandler> handler)
{
    RemoveHandler(CPressed, handler);
}

void HubScreen::add_StatsPressed(Ref<ScreenHandler> handler)
{
    AddHandler(StatsPressed, handler);
}

void HubScreen::remove_StatsPressed(Ref<ScreenHandler> handler)
{
    RemoveHandler(StatsPressed, handler);
}

void HubScreen::Start()
{
    Ref<HubScreen> self(this);
    if (PE::Object::op_Implicit(iconPool))
        iconPool->ResetPool();
    // An empty slot is skipped but keeps its index, so a missing second button does not shift the
    // events of the third and fourth.
    for (int32_t i = 0; i < kButtonCount; ++i)
        if (Ref<UiButton> button = GetButton(i); PE::Object::op_Implicit(button))
            WireClick(button, self, "OnButton");
    if (!subScreens)
        return;
    // Looked up once and shared by the delegates of all sub-screens. The name and the argument
    // count of 1 must match the method and its registration below; a rename has to change both.
    const brenic::MethodRecord* closed = brenic::FindMethod(brenic::ClassOf<HubScreen>(), "OnSubScreenClosed", 1);
    for (int32_t i = 0; i < subScreens->GetLength(); ++i)
        if (Ref<UiScreen> screen = (*subScreens)[i]; PE::Object::op_Implicit(screen))
            screen->add_Closed(brenic::NewDelegate<ScreenHandler>(Ref<System::Object>(self), closed));
}

void HubScreen::OnButton(Ref<System::Object> button)
{
    // The order is tied to the order of the buttons array: a click on buttons[2] raises CPressed.
    // Reordering one without the other sends clicks to the wrong event.
    Ref<ScreenHandler> events[kButtonCount] = {APressed, BPressed, CPressed, StatsPressed};
    const int32_t index = IndexOfButton(buttons, button);
    // A button that is not in the array, or sits past the events, raises nothing.
    if (index >= 0 && index < kButtonCount)
        RaiseEvent(events[index], Ref<UiScreen>(this));
}

// Which sub-screen closed makes no difference; the hub simply reports itself as opened again.
void HubScreen::OnSubScreenClosed(Ref<UiScreen>)
{
    NotifyOpened();
}

// The first argument is ignored; the text takes the same path as in the other overload.
void HubScreen::ShowMessage(Ref<PE::Object>, Ref<System::String> text)
{
    ShowMessage(text);
}

void HubScreen::ShowMessage(Ref<System::String> text)
{
    flashLabel->Show(text, false);
}

void HubScreen::ShowHandedIn(Ref<brenic::Array<Ref<Item>>> items)
{
    if (!PE::Object::op_Implicit(handedInPanel))
        return;
    // A null list becomes an empty array, so the panel still gets an array to show.
    const int32_t count = items ? items->GetLength() : 0;
    // Copied entry by entry because the panel takes an array of engine objects, and an array of
    // Item references is a different type. Order and null entries are kept.
    Ref<ItemListPanel::ObjectArray> shown = brenic::NewArrayOf<Ref<PE::Object>>(count);
    for (int32_t i = 0; i < count; ++i)
        (*shown)[i] = (*items)[i];
    handedInPanel->ShowItems(shown);
}

void HubScreen::ShowWanted(Ref<brenic::Array<Ref<PE::Object>>> items, PE::Vector3 point)
{
    if (PE::Object::op_Implicit(wantedPanel))
        wantedPanel->ShowItemsAt(items, point);
}

void HubScreen::HideWanted()
{
    if (PE::Object::op_Implicit(wantedPanel))
        wantedPanel->HidePanel();
}

void HubScreen::ShowCollectionComplete()
{
    // The notice has no items of its own, so null goes in where ShowHandedIn would pass an array.
    if (PE::Object::op_Implicit(completeNotice))
        completeNotice->ShowItems(nullptr);
}

void HubScreen::SetMode(int32_t mode)
{
    // The mode number is used directly as the frame number, so the header's frames must be in mode
    // order.
    header->SetFrame(mode);
}

void HubScreen::Deactivate()
{
    SetOpen(false);
}

// Does not call SetOpen, so after Deactivate it takes Open to bring the screen back. The fade is
// reset before the notice, so listeners run with the cover already cleared.
void HubScreen::Resume(bool resetFade)
{
    if (resetFade)
        fade->Reset();
    NotifyOpened();
}
} // namespace Marrowtide

using Marrowtide::HubScreen;
PLIMO_DESCRIBE(HubScreen, kMarrowtideImage, "", "HubScreen")
{
    d.Field("APressed", &HubScreen::APressed)
        .Field("BPressed", &HubScreen::BPressed)
        .Field("CPressed", &HubScreen::CPressed)
        .Field("StatsPressed", &HubScreen::StatsPressed)
        .Field("actionPoints", &HubScreen::actionPoints, brenic::kFieldPublic)
        .Field("weaponLabel", &HubScreen::weaponLabel, brenic::kFieldPublic)
        .Field("flashLabel", &HubScreen::flashLabel, brenic::kFieldPublic)
        .Field("actionPanel", &HubScreen::actionPanel, brenic::kFieldPublic)
        .Field("worldMarker", &HubScreen::worldMarker, brenic::kFieldPublic)
        .Field("infoPanel", &HubScreen::infoPanel, brenic::kFieldPublic)
        .Field("buttons", &HubScreen::buttons, brenic::kFieldPublic)
        .Field("modeSwitch", &HubScreen::modeSwitch, brenic::kFieldPublic)
        .Field("subScreens", &HubScreen::subScreens, brenic::kFieldPublic)
        .Field("header", &HubScreen::header, brenic::kFieldPublic)
        .Field("fade", &HubScreen::fade, brenic::kFieldPublic)
        .Field("hintPanel", &HubScreen::hintPanel, brenic::kFieldPublic)
        .Field("lessonPanel", &HubScreen::lessonPanel, brenic::kFieldPublic)
        .Field("handedInPanel", &HubScreen::handedInPanel, brenic::kFieldPublic)
        .Field("wantedPanel", &HubScreen::wantedPanel, brenic::kFieldPublic)
        .Field("completeNotice", &HubScreen::completeNotice, brenic::kFieldPublic)
        .Field("iconPool", &HubScreen::iconPool, brenic::kFieldPublic)
        .Field("weaponIcon", &HubScreen::weaponIcon, brenic::kFieldPublic);
    d.StaticField("instance", &HubScreen::instance);
    d.Method("Open", &HubScreen::Open);
    d.Method("ShowHandedIn", &HubScreen::ShowHandedIn);
    d.Method("ShowWanted", &HubScreen::ShowWanted);
    d.Method("HideWanted", &HubScreen::HideWanted);
    d.Method("ShowCollectionComplete", &HubScreen::ShowCollectionComplete);
    d.Method("add_APressed", &HubScreen::add_APressed);
    d.Method("remove_APressed", &HubScreen::remove_APressed);
    d.Method("add_BPressed", &HubScreen::add_BPressed);
    d.Method("remove_BPressed", &HubScreen::remove_BPressed);
    d.Method("add_CPressed", &HubScreen::add_CPressed);
    d.Method("remove_CPressed", &HubScreen::remove_CPressed);
    d.Method("add_StatsPressed", &HubScreen::add_StatsPressed);
    d.Method("remove_StatsPressed", &HubScreen::remove_StatsPressed);
    d.Method("SetMode", &HubScreen::SetMode);
    d.Method("Deactivate", &HubScreen::Deactivate);
    d.Method("Resume", &HubScreen::Resume);
    d.Method("Start", &HubScreen::Start);
    d.Method("OnButton", &HubScreen::OnButton);
    // Start finds this method by its registered name, so the string must stay equal to the one
    // used there.
    d.Method("OnSubScreenClosed", &HubScreen::OnSubScreenClosed);
}
