/*
 * Lets the player assemble a trade by tapping items in four panes: two stocks, and the offered and
 * requested lists between them. A tap reaches OnPaneTapped, which leads to Take or GiveBack, and
 * both end in Refresh to redraw the panes and judge the deal. Items stay in their stock list while
 * they are on the table. A stack on the table in part is split in two, with the remainder in
 * splitSources and the split-off part at the same index of splitStacks. Those two lists must
 * always change together.
 */
#include "Game/Interface/Screens/TradeScreen.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Interface/FillBarMesh.h"
#include "Game/Interface/Screens/ItemPane.h"
#include "Game/Interface/Screens/ScreenTexts.h"
#include "Game/Interface/Screens/ScreenWiring.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/TextLines.h"
#include "Game/Interface/UiPageNavigator.h"
#include "Game/Items/Item.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void TradeHandler::Invoke(Ref<TradeScreen> screen, Ref<ItemList> given, Ref<ItemList> taken)
{
    brenic::InvokeDelegate(this, screen, given, taken);
}

// These lists are made once and afterwards only cleared; the stocks and the marked items are the
// caller's own lists.
void TradeScreen::Ctor()
{
    offered = brenic::New<ItemList>();
    requested = brenic::New<ItemList>();
    splitSources = brenic::New<ItemList>();
    splitStacks = brenic::New<ItemList>();
}

void TradeScreen::add_TradeConfirmed(Ref<TradeHandler> handler)
{
    AddHandler(TradeConfirmed, handler);
}

void TradeScreen::remove_TradeConfirmed(Ref<TradeHandler> handler)
{
    RemoveHandler(TradeConfirmed, handler);
}

void TradeScreen::Start()
{
    Ref<TradeScreen> self(this);
    WireClick(closeButton, self, "OnClose");
    WireClick(confirmButton, self, "OnConfirm");
    // The one handler serves all four panes and takes two parameters, the pane and the tapped
    // position.
    const brenic::MethodRecord* tapped = brenic::FindMethod(brenic::ClassOf<TradeScreen>(), "OnPaneTapped", 2);
    for (Ref<ItemPane> pane : {ownPane, traderPane, offeredPane, requestedPane})
        pane->add_Tapped(brenic::NewDelegate<ItemPane::TapHandler>(Ref<System::Object>(self), tapped));
}

void TradeScreen::Show(Ref<System::String> title, Ref<ItemList> own, Ref<ItemList> trader,
                       Ref<ItemList> markedItems, float limit)
{
    titleLabel->set_Text(title);
    ownPane->page = 0;
    traderPane->page = 0;
    // The limit has to be set before SetSources, whose Refresh already writes it into the load
    // label.
    loadLimit = limit;
    SetSources(own, trader, markedItems);
    ShowThroughNavigator();
}

// Empties the table and forgets the split pairs without merging them. Call RestoreSplits first if
// the split-off parts are to go back into their stacks. The two stock panes keep their pages,
// which only Show resets.
void TradeScreen::SetSources(Ref<ItemList> own, Ref<ItemList> trader, Ref<ItemList> markedItems)
{
    ownStock = own;
    traderStock = trader;
    marked = markedItems;
    offered->Clear();
    requested->Clear();
    offeredPane->page = 0;
    splitSources->Clear();
    splitStacks->Clear();
    Refresh();
}

// Works everything out afresh from the lists, so it can be called after any change to them.
void TradeScreen::Refresh()
{
    ownPane->Show(ownStock, offered, marked);
    traderPane->Show(traderStock, requested, nullptr);
    offeredPane->Show(offered, nullptr, marked);
    requestedPane->Show(requested, nullptr, nullptr);

    int32_t given = 0;
    // A stack merged away or taken while the screen is up leaves a dead entry, worth nothing.
    for (int32_t i = 0; i < offered->get_Count(); ++i)
        if (Ref<Item> item = offered->get_Item(i); Exists(item))
            given += item->get_Value();
    int32_t received = 0;
    for (int32_t i = 0; i < requested->get_Count(); ++i)
        if (Ref<Item> item = requested->get_Item(i); Exists(item))
            received += item->get_Value();
    // The offer must be worth strictly more: 50 against 49 is a deal, 50 against 50 is refused.
    const bool deal = given > received && (given > 0 || received > 0);
    confirmButton->set_Selected(!deal);
    dealIndicator->set_Value(deal ? kDealLevel : kNoDealLevel);
    // With nothing of value on either side there is no deal, but no refusal is shown either.
    const bool refused = !deal && (given > 0 || received > 0);
    messageLabel->set_Text(refused ? TextLines::Get("DealRefused")
                                   : brenic::Strings::Empty());

    // The load the player would carry after the trade. Items offered whole are still in ownStock
    // and are therefore skipped, while the remainder of a split stack counts. The limit is only
    // displayed and has no say in the deal.
    float load = 0.0f;
    if (ownStock)
        for (int32_t i = 0; i < ownStock->get_Count(); ++i)
            if (Ref<Item> item = ownStock->get_Item(i); Exists(item) && !offered->Contains(item))
                load += item->get_Weight();
    for (int32_t i = 0; i < requested->get_Count(); ++i)
        if (Ref<Item> item = requested->get_Item(i); Exists(item))
            load += item->get_Weight();
    loadLabel->set_Text(ScreenTexts::Format(ScreenTexts::kPairFormat, ScreenTexts::FormatTenths(load),
                                            ScreenTexts::FormatTenths(loadLimit)));
}

// Puts each split-off part back into the stack it came from. The offered and requested lists are
// not touched and nothing is redrawn, so SetSources or Refresh should follow.
void TradeScreen::RestoreSplits()
{
    for (int32_t k = 0; k < splitSources->get_Count(); ++k)
        splitSources->get_Item(k)->Merge(splitStacks->get_Item(k));
    splitSources->Clear();
    splitStacks->Clear();
}

// A negative position appends. With pages of 4, a fifth item raises the page count from 1 to 2,
// and the pane moves to page 1, the second one.
void TradeScreen::AddTo(Ref<ItemList> list, Ref<ItemPane> listPane, int32_t pagesBefore, int32_t at,
                        Ref<Item> item, bool followNewPage)
{
    if (at < 0)
        list->Add(item);
    else
        list->Insert(at, item);
    // The new last page is the page count before the change.
    if (followNewPage && ScreenTexts::PageCount(list->get_Count(), listPane->get_PageSize()) > pagesBefore)
        listPane->page = pagesBefore;
}

// Moves one unit of the tapped item to the table. A stack of 3 goes in three taps: first a part of
// 1 is split off and 2 remain, then the part has 2 and 1 remains, and at last the original stack
// takes the part back and lies on the table whole.
void TradeScreen::Take(Ref<ItemList> stock, Ref<ItemList> list, Ref<ItemPane> pane, Ref<ItemPane> listPane,
                       int32_t i, bool followNewPage)
{
    // Uses the same stock and list that Refresh gave the pane, so the position points at the item
    // the player sees.
    Ref<Item> item = ItemPane::ItemAt(pane->page * pane->get_PageSize() + i, stock, list);
    if (!item)
        return;
    // A stack that swaps places with its split-off part leaves the page count as it was.
    const int32_t pagesBefore = ScreenTexts::PageCount(list->get_Count(), listPane->get_PageSize());
    if (!item->stackable)
        AddTo(list, listPane, pagesBefore, -1, item, followNewPage);
    else
    {
        const int32_t entry = splitSources->IndexOf(item);
        if (entry >= 0)
        {
            Ref<Item> split = splitStacks->get_Item(entry);
            if (item->get_Count() > 1)
                split->Merge(item->Split(1));
            else
            {
                // The last unit would leave an empty stack behind, so the original takes over the
                // part's place in the list. The position is noted before the removal to keep the
                // order.
                const int32_t at = list->IndexOf(split);
                list->RemoveAt(at);
                item->Merge(split);
                // With the stack whole again the pair is dropped, from both lists at the same
                // index.
                splitSources->RemoveAt(entry);
                splitStacks->RemoveAt(entry);
                AddTo(list, listPane, pagesBefore, at, item, followNewPage);
            }
        }
        else if (item->get_Count() > 1)
        {
            // The first unit of a larger stack: the original stays in the stock as the source, and
            // the new part goes on the table.
            Ref<Item> split = item->Split(1);
            splitSources->Add(item);
            splitStacks->Add(split);
            AddTo(list, listPane, pagesBefore, -1, split, followNewPage);
        }
        else
            AddTo(list, listPane, pagesBefore, -1, item, followNewPage);
    }
    Refresh();
}

// The reverse of Take, returning one unit per tap. A tap beyond the last item is ignored.
void TradeScreen::GiveBack(Ref<ItemList> list, Ref<ItemPane> listPane, int32_t i)
{
    const int32_t at = listPane->page * listPane->get_PageSize() + i;
    if (i < 0 || at >= list->get_Count())
        return;
    const int32_t pagesBefore = ScreenTexts::PageCount(list->get_Count(), listPane->get_PageSize());
    Ref<Item> item = list->get_Item(at);
    // Removing it from the table is enough, because it never left its stock.
    if (!item->stackable)
        list->RemoveAt(at);
    else
    {
        // Found among the split-off parts, the item has a source waiting in the stock; otherwise
        // it is an original lying on the table whole.
        const int32_t entry = splitStacks->IndexOf(item);
        if (entry >= 0)
        {
            Ref<Item> source = splitSources->get_Item(entry);
            if (item->get_Count() > 1)
                source->Merge(item->Split(1));
            else
            {
                // The part's last unit: it leaves the table before it is merged away, and the pair
                // ends.
                list->RemoveAt(at);
                source->Merge(item);
                splitSources->RemoveAt(entry);
                splitStacks->RemoveAt(entry);
            }
        }
        else
        {
            list->RemoveAt(at);
            if (item->get_Count() >= 2)
            {
                // A whole stack of 3 keeps 1 and returns to the stock as the source, while the
                // other 2 take its place on the table as the split-off part. A stack of 1 just
                // goes back.
                Ref<Item> rest = item->Split(item->get_Count() - 1);
                AddTo(list, listPane, pagesBefore, at, rest, list == offered);
                splitSources->Add(item);
                splitStacks->Add(rest);
            }
        }
    }
    Refresh();
}

void TradeScreen::TapOwn(int32_t i)
{
    // The offered pane turns to a newly begun page so that the added item is seen; TapTrader
    // leaves the requested pane where it is.
    Take(ownStock, offered, ownPane, offeredPane, i, true);
}

void TradeScreen::TapTrader(int32_t i)
{
    Take(traderStock, requested, traderPane, requestedPane, i, false);
}

void TradeScreen::TapOffered(int32_t i)
{
    GiveBack(offered, offeredPane, i);
}

void TradeScreen::TapRequested(int32_t i)
{
    GiveBack(requested, requestedPane, i);
}

// Panes are told apart by identity, and a tap from another pane does nothing.
void TradeScreen::OnPaneTapped(Ref<ItemPane> pane, int32_t i)
{
    if (pane.GetObject() == ownPane.GetObject())
        TapOwn(i);
    else if (pane.GetObject() == traderPane.GetObject())
        TapTrader(i);
    else if (pane.GetObject() == offeredPane.GetObject())
        TapOffered(i);
    else if (pane.GetObject() == requestedPane.GetObject())
        TapRequested(i);
}

void TradeScreen::OnClose(Ref<System::Object>)
{
    CloseThroughNavigator();
}

void TradeScreen::OnConfirm(Ref<System::Object>)
{
    // Handlers receive the screen's live lists, not copies. Calling Show or SetSources from a
    // handler empties them, so it must finish with their contents first.
    RaiseEvent(TradeConfirmed, Ref<TradeScreen>(this), offered, requested);
}
} // namespace Marrowtide

using Marrowtide::TradeHandler;
using Marrowtide::TradeScreen;
PLIMO_DESCRIBE(TradeHandler, kMarrowtideImage, "", "TradeHandler")
{
    d.Method("Invoke", &TradeHandler::Invoke);
}

// Start looks up OnClose, OnConfirm and OnPaneTapped among these entries by name and parameter
// count.
PLIMO_DESCRIBE(TradeScreen, kMarrowtideImage, "", "TradeScreen")
{
    d.Field("TradeConfirmed", &TradeScreen::TradeConfirmed)
        .Field("closeButton", &TradeScreen::closeButton, brenic::kFieldPublic)
        .Field("confirmButton", &TradeScreen::confirmButton, brenic::kFieldPublic)
        .Field("titleLabel", &TradeScreen::titleLabel, brenic::kFieldPublic)
        .Field("messageLabel", &TradeScreen::messageLabel, brenic::kFieldPublic)
        .Field("dealIndicator", &TradeScreen::dealIndicator, brenic::kFieldPublic)
        .Field("ownPane", &TradeScreen::ownPane, brenic::kFieldPublic)
        .Field("traderPane", &TradeScreen::traderPane, brenic::kFieldPublic)
        .Field("offeredPane", &TradeScreen::offeredPane, brenic::kFieldPublic)
        .Field("requestedPane", &TradeScreen::requestedPane, brenic::kFieldPublic)
        .Field("loadLabel", &TradeScreen::loadLabel, brenic::kFieldPublic)
        .Field("ownStock", &TradeScreen::ownStock)
        .Field("traderStock", &TradeScreen::traderStock)
        .Field("offered", &TradeScreen::offered)
        .Field("requested", &TradeScreen::requested)
        .Field("marked", &TradeScreen::marked)
        .Field("splitSources", &TradeScreen::splitSources)
        .Field("splitStacks", &TradeScreen::splitStacks)
        .Field("loadLimit", &TradeScreen::loadLimit);
    d.Method("add_TradeConfirmed", &TradeScreen::add_TradeConfirmed);
    d.Method("remove_TradeConfirmed", &TradeScreen::remove_TradeConfirmed);
    d.Method("Show", &TradeScreen::Show);
    d.Method("SetSources", &TradeScreen::SetSources);
    d.Method("Refresh", &TradeScreen::Refresh);
    d.Method("RestoreSplits", &TradeScreen::RestoreSplits);
    d.Method("TapOwn", &TradeScreen::TapOwn);
    d.Method("TapTrader", &TradeScreen::TapTrader);
    d.Method("TapOffered", &TradeScreen::TapOffered);
    d.Method("TapRequested", &TradeScreen::TapRequested);
    d.Method("Start", &TradeScreen::Start);
    d.Method("OnClose", &TradeScreen::OnClose);
    d.Method("OnConfirm", &TradeScreen::OnConfirm);
    d.Method("OnPaneTapped", &TradeScreen::OnPaneTapped);
}
