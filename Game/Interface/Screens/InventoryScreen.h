#pragma once

#include "Game/Interface/UiScreen.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// The party's items in pages of slots, the chosen one's details and its two actions. Every event carries
// the absolute item index: the chosen slot plus the page times the page size.

namespace Marrowtide
{
class InventorySlot;
class Item;
class ItemDetailsPanel;
class SaveData;
class TextLabel;
class UiButton;

class InventoryScreen : public UiScreen
{
    PLIMO_CLASS(InventoryScreen, UiScreen)
public:
    using ItemList = System::Collections::Generic::List<brenic::Ref<Item>>;
    using ItemHandler = System::Action<brenic::Ref<InventoryScreen>, int32_t>;

    void Ctor();
    void add_PrimaryAction(brenic::Ref<ItemHandler> handler);
    void remove_PrimaryAction(brenic::Ref<ItemHandler> handler);
    void add_SecondaryAction(brenic::Ref<ItemHandler> handler);
    void remove_SecondaryAction(brenic::Ref<ItemHandler> handler);
    void add_SelectionChanged(brenic::Ref<ItemHandler> handler);
    void remove_SelectionChanged(brenic::Ref<ItemHandler> handler);

    // The owner's character's items, its equipped ones marked.
    void Open(brenic::Ref<SaveData> record);
    void SetItems(brenic::Ref<ItemList> shown, brenic::Ref<ItemList> marked);
    void SetPage(int32_t newPage, int32_t newSelected);
    virtual void Refresh();
    // -1 chooses nothing and disables both actions.
    void Select(int32_t index);
    // As its back button does; an item used from it closes it too, so the world it covered can be tapped.
    void Close();
    void ShowDetails(brenic::Ref<Item> item, bool allowed, int32_t bonus);

    int32_t get_PageSize();
    int32_t get_Page() { return page; }
    int32_t get_Selected() { return selected; }

    brenic::Ref<ItemHandler> PrimaryAction;
    brenic::Ref<ItemHandler> SecondaryAction;
    brenic::Ref<ItemHandler> SelectionChanged;
    brenic::Ref<UiButton> closeButton;
    brenic::Ref<UiButton> secondaryButton;
    brenic::Ref<UiButton> primaryButton;
    brenic::Ref<ItemDetailsPanel> details;
    brenic::Ref<TextLabel> actionLabel;
    brenic::Ref<brenic::Array<brenic::Ref<InventorySlot>>> slots;
    brenic::Ref<UiButton> previousButton;
    brenic::Ref<UiButton> nextButton;
    brenic::Ref<TextLabel> pageLabel;
    brenic::Ref<TextLabel> loadLabel;
    brenic::Ref<SaveData> owner;
    brenic::Ref<ItemList> items;
    brenic::Ref<ItemList> markedItems;
    int32_t selected;
    int32_t page;

private:
    void Start();
    void RefreshSlots();
    int32_t AbsoluteIndex() { return selected + page * get_PageSize(); }
    void OnClose(brenic::Ref<System::Object> button);
    void OnPrimary(brenic::Ref<System::Object> button);
    void OnSecondary(brenic::Ref<System::Object> button);
    void OnPrevious(brenic::Ref<System::Object> button);
    void OnNext(brenic::Ref<System::Object> button);
    void OnSlot(brenic::Ref<System::Object> button);

    friend struct brenic::Describe<InventoryScreen>;
};
} // namespace Marrowtide
