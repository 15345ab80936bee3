#pragma once

#include "Game/Interface/UiScreen.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// Items moved between a container and the party: a tap on either pane reports the item, or one unit split
// off a stack of two or more; the gameplay code moves it.

namespace Marrowtide
{
class Item;
class ItemPane;
class TextLabel;
class UiButton;

class TransferScreen : public UiScreen
{
    PLIMO_CLASS(TransferScreen, UiScreen)
public:
    using ItemList = System::Collections::Generic::List<brenic::Ref<Item>>;
    using ItemHandler = System::Action<brenic::Ref<TransferScreen>, brenic::Ref<Item>>;

    void add_ContainerItemChosen(brenic::Ref<ItemHandler> handler);
    void remove_ContainerItemChosen(brenic::Ref<ItemHandler> handler);
    void add_OwnItemChosen(brenic::Ref<ItemHandler> handler);
    void remove_OwnItemChosen(brenic::Ref<ItemHandler> handler);

    void Show(brenic::Ref<System::String> title, brenic::Ref<ItemList> container, brenic::Ref<ItemList> own,
              brenic::Ref<ItemList> marked, float limit);
    void SetLists(brenic::Ref<ItemList> container, brenic::Ref<ItemList> own, brenic::Ref<ItemList> marked);
    virtual void RefreshOnShow();
    void TapContainer(int32_t i);
    void TapOwn(int32_t i);

    brenic::Ref<ItemHandler> ContainerItemChosen;
    brenic::Ref<ItemHandler> OwnItemChosen;
    brenic::Ref<UiButton> closeButton;
    brenic::Ref<TextLabel> titleLabel;
    brenic::Ref<ItemPane> containerPane;
    brenic::Ref<ItemPane> ownPane;
    brenic::Ref<TextLabel> loadLabel;
    brenic::Ref<ItemList> containerItems;
    brenic::Ref<ItemList> ownItems;
    brenic::Ref<ItemList> markedItems;
    float loadLimit;

private:
    void Start();
    // The item under the slot, or one unit split off it.
    static brenic::Ref<Item> Chosen(brenic::Ref<ItemPane> pane, int32_t i);
    void OnClose(brenic::Ref<System::Object> button);
    void OnPaneTapped(brenic::Ref<ItemPane> pane, int32_t i);

    friend struct brenic::Describe<TransferScreen>;
};
} // namespace Marrowtide
