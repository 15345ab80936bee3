/*
 * Reports which item the player picks from two panes and leaves the move itself to the handlers of
 * its two events. Show stores the lists and the weight limit, fills the panes through
 * RefreshOnShow and SetLists, then opens the screen through the navigator. A tap arrives at
 * OnPaneTapped, goes on to TapContainer or TapOwn, and raises the matching event with the item
 * that Chosen returns. The load label is written in SetLists alone, so SetLists or RefreshOnShow
 * has to run again after a move.
 */
#include "Game/Interface/Screens/TransferScreen.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Interface/Screens/ItemPane.h"
#include "Game/Interface/Screens/ScreenTexts.h"
#include "Game/Interface/Screens/ScreenWiring.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiPageNavigator.h"
#include "Game/Items/Item.h"

using brenic::Ref;

namespace Marrowtide
{
void TransferScreen::add_ContainerItemChosen(Ref<ItemHandler> handler)
{
    AddHandler(ContainerItemChosen, handler);
}

void TransferScreen::remove_ContainerItemChosen(Ref<ItemHandler> handler)
{
    RemoveHandler(ContainerItemChosen, handler);
}

void TransferScreen::add_OwnItemChosen(Ref<ItemHandler> handler)
{
    AddHandler(OwnItemChosen, handler);
}

void TransferScreen::remove_OwnItemChosen(Ref<ItemHandler> handler)
{
    RemoveHandler(OwnItemChosen, handler);
}

void TransferScreen::Start()
{
    Ref<TransferScreen> self(this);
    WireClick(closeButton, self, "OnClose");
    // Looked up by name and parameter count, so a change to either in OnPaneTapped must be
    // repeated here. Both panes get a delegate to this one method.
    const brenic::MethodRecord* tapped = brenic::FindMethod(brenic::ClassOf<TransferScreen>(), "OnPaneTapped", 2);
    containerPane->add_Tapped(brenic::NewDelegate<ItemPane::TapHandler>(Ref<System::Object>(self), tapped));
    ownPane->add_Tapped(brenic::NewDelegate<ItemPane::TapHandler>(Ref<System::Object>(self), tapped));
}

void TransferScreen::Show(Ref<System::String> title, Ref<ItemList> container, Ref<ItemList> own,
                          Ref<ItemList> marked, float limit)
{
    titleLabel->set_Text(title);
    containerItems = container;
    ownItems = own;
    markedItems = marked;
    loadLimit = limit;
    // The container can differ from the one shown last, so its pane starts at the first page; the
    // page of ownPane is left as it was.
    containerPane->page = 0;
    // Takes no arguments and reads the fields, so they must be stored before this call. It is
    // virtual, and an override finds them set too.
    RefreshOnShow();
    ShowThroughNavigator();
}

void TransferScreen::RefreshOnShow()
{
    SetLists(containerItems, ownItems, markedItems);
}

// Stores the lists as well as drawing them, so that a later RefreshOnShow repeats the newest ones.
// The limit stays as Show set it.
void TransferScreen::SetLists(Ref<ItemList> container, Ref<ItemList> own, Ref<ItemList> marked)
{
    containerItems = container;
    ownItems = own;
    markedItems = marked;
    containerPane->Show(containerItems, nullptr, nullptr);
    ownPane->Show(ownItems, nullptr, markedItems);
    // Summed afresh on each call, passing over entries that no longer exist. The sum is not
    // compared with loadLimit, so an overload is simply displayed.
    float carried = 0.0f;
    for (int32_t i = 0; i < ownItems->get_Count(); ++i)
        if (Ref<Item> item = ownItems->get_Item(i); Exists(item))
            carried += item->get_Weight();
    loadLabel->set_Text(ScreenTexts::Format(ScreenTexts::kPairFormat, ScreenTexts::FormatTenths(carried),
                                            ScreenTexts::FormatTenths(loadLimit)));
}

Ref<Item> TransferScreen::Chosen(Ref<ItemPane> pane, int32_t i)
{
    // The slot's item as the pane draws it, which passes over items gone from the list's owner.
    Ref<Item> item = pane->ItemUnder(i);
    if (!Exists(item))
        return nullptr;
    // The split changes the listed stack before a handler runs: a stack of 5 keeps 4 and the
    // result holds 1. A single unit or an unstackable item is returned whole, so a handler may
    // receive the listed object itself.
    return item->stackable && item->get_Count() >= 2 ? item->Split(1) : item;
}

void TransferScreen::TapContainer(int32_t i)
{
    // Must precede Chosen: without a handler, a unit split off there would leave its stack with
    // nobody to receive it.
    if (!ContainerItemChosen)
        return;
    if (Ref<Item> item = Chosen(containerPane, i))
        RaiseEvent(ContainerItemChosen, Ref<TransferScreen>(this), item);
}

void TransferScreen::TapOwn(int32_t i)
{
    if (!OwnItemChosen)
        return;
    if (Ref<Item> item = Chosen(ownPane, i))
        RaiseEvent(OwnItemChosen, Ref<TransferScreen>(this), item);
}

void TransferScreen::OnPaneTapped(Ref<ItemPane> pane, int32_t i)
{
    // Compares object identity; a sender other than containerPane counts as the own pane.
    if (pane.GetObject() == containerPane.GetObject())
        TapContainer(i);
    else
        TapOwn(i);
}

void TransferScreen::OnClose(Ref<System::Object>)
{
    CloseThroughNavigator();
}
} // namespace Marrowtide

using Marrowtide::TransferScreen;
PLIMO_DESCRIBE(TransferScreen, kMarrowtideImage, "", "TransferScreen")
{
    d.Field("ContainerItemChosen", &TransferScreen::ContainerItemChosen)
        .Field("OwnItemChosen", &TransferScreen::OwnItemChosen)
        .Field("closeButton", &TransferScreen::closeButton, brenic::kFieldPublic)
        .Field("titleLabel", &TransferScreen::titleLabel, brenic::kFieldPublic)
        .Field("containerPane", &TransferScreen::containerPane, brenic::kFieldPublic)
        .Field("ownPane", &TransferScreen::ownPane, brenic::kFieldPublic)
        .Field("loadLabel", &TransferScreen::loadLabel, brenic::kFieldPublic)
        .Field("containerItems", &TransferScreen::containerItems)
        .Field("ownItems", &TransferScreen::ownItems)
        .Field("markedItems", &TransferScreen::markedItems)
        .Field("loadLimit", &TransferScreen::loadLimit);
    d.Method("add_ContainerItemChosen", &TransferScreen::add_ContainerItemChosen);
    d.Method("remove_ContainerItemChosen", &TransferScreen::remove_ContainerItemChosen);
    d.Method("add_OwnItemChosen", &TransferScreen::add_OwnItemChosen);
    d.Method("remove_OwnItemChosen", &TransferScreen::remove_OwnItemChosen);
    d.Method("Show", &TransferScreen::Show);
    d.Method("SetLists", &TransferScreen::SetLists);
    d.Method("RefreshOnShow", &TransferScreen::RefreshOnShow);
    d.Method("TapContainer", &TransferScreen::TapContainer);
    d.Method("TapOwn", &TransferScreen::TapOwn);
    d.Method("Start", &TransferScreen::Start);
    d.Method("OnClose", &TransferScreen::OnClose);
    d.Method("OnPaneTapped", &TransferScreen::OnPaneTapped);
}
