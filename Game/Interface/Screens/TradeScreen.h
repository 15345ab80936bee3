#pragma once

#include "Game/Interface/UiScreen.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// Barter with a trader: taps move items, one unit of a stack at a time, from the party's stock to the
// offered list and from the trader's to the requested one, and back. A stack that is partly moved shows
// twice, the rest in its stock and the split-off stack in the list; the split map links the two. The deal
// can be confirmed only when the offer is worth more than what is asked for.

namespace Marrowtide
{
class FillBar;
class Item;
class ItemPane;
class TextLabel;
class UiButton;
class TradeScreen;

// Screen, offered items, requested items.
class TradeHandler : public System::MulticastDelegate
{
    PLIMO_CLASS(TradeHandler, System::MulticastDelegate)
public:
    using ItemList = System::Collections::Generic::List<brenic::Ref<Item>>;
    void Invoke(brenic::Ref<TradeScreen> screen, brenic::Ref<ItemList> offered, brenic::Ref<ItemList> requested);
};

class TradeScreen : public UiScreen
{
    PLIMO_CLASS(TradeScreen, UiScreen)
public:
    using ItemList = System::Collections::Generic::List<brenic::Ref<Item>>;
    using TradeHandler = Marrowtide::TradeHandler;

    static constexpr float kDealLevel = 1.0f;
    static constexpr float kNoDealLevel = 0.2f;

    void Ctor();
    void add_TradeConfirmed(brenic::Ref<TradeHandler> handler);
    void remove_TradeConfirmed(brenic::Ref<TradeHandler> handler);

    void Show(brenic::Ref<System::String> title, brenic::Ref<ItemList> own, brenic::Ref<ItemList> trader,
              brenic::Ref<ItemList> marked, float limit);
    void SetSources(brenic::Ref<ItemList> own, brenic::Ref<ItemList> trader, brenic::Ref<ItemList> marked);
    void Refresh();
    // Merges every split-off stack back into its source.
    virtual void RestoreSplits();

    void TapOwn(int32_t i);
    void TapTrader(int32_t i);
    void TapOffered(int32_t i);
    void TapRequested(int32_t i);

    brenic::Ref<ItemList> get_Offered() { return offered; }
    brenic::Ref<ItemList> get_Requested() { return requested; }

    brenic::Ref<TradeHandler> TradeConfirmed;
    brenic::Ref<UiButton> closeButton;
    brenic::Ref<UiButton> confirmButton;
    brenic::Ref<TextLabel> titleLabel;
    brenic::Ref<TextLabel> messageLabel;
    brenic::Ref<FillBar> dealIndicator;
    brenic::Ref<ItemPane> ownPane;
    brenic::Ref<ItemPane> traderPane;
    brenic::Ref<ItemPane> offeredPane;
    brenic::Ref<ItemPane> requestedPane;
    brenic::Ref<TextLabel> loadLabel;
    brenic::Ref<ItemList> ownStock;
    brenic::Ref<ItemList> traderStock;
    brenic::Ref<ItemList> offered;
    brenic::Ref<ItemList> requested;
    brenic::Ref<ItemList> marked;
    // The split map in the order its entries were made: splitSources[k] -> splitStacks[k].
    brenic::Ref<ItemList> splitSources;
    brenic::Ref<ItemList> splitStacks;
    float loadLimit;

private:
    void Start();
    void Take(brenic::Ref<ItemList> stock, brenic::Ref<ItemList> list, brenic::Ref<ItemPane> pane,
              brenic::Ref<ItemPane> listPane, int32_t i, bool followNewPage);
    void GiveBack(brenic::Ref<ItemList> list, brenic::Ref<ItemPane> listPane, int32_t i);
    // The page follows to a new last page when the list grew past the pages it had before the tap.
    void AddTo(brenic::Ref<ItemList> list, brenic::Ref<ItemPane> listPane, int32_t pagesBefore, int32_t at,
               brenic::Ref<Item> item, bool followNewPage);
    void OnClose(brenic::Ref<System::Object> button);
    void OnConfirm(brenic::Ref<System::Object> button);
    void OnPaneTapped(brenic::Ref<ItemPane> pane, int32_t i);

    friend struct brenic::Describe<TradeScreen>;
};
} // namespace Marrowtide
