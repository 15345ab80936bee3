#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Action.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// One paged column of item slots on the trade and transfer screens. It shows a list without the items
// of an excluded list, pages itself through its buttons and reports taps by slot position; slots with
// no item are disabled.

namespace Marrowtide
{
class InventorySlot;
class Item;
class TextLabel;
class UiButton;

class ItemPane : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(ItemPane, PlimoEngine::MonoBehaviour)
public:
    using ItemList = System::Collections::Generic::List<brenic::Ref<Item>>;
    using TapHandler = System::Action<brenic::Ref<ItemPane>, int32_t>;

    // The k-th item of the list that is not in the excluded list, or null.
    static brenic::Ref<Item> ItemAt(int32_t k, brenic::Ref<ItemList> list, brenic::Ref<ItemList> excluded);
    static int32_t CountWithout(brenic::Ref<ItemList> list, brenic::Ref<ItemList> excluded);

    void add_Tapped(brenic::Ref<TapHandler> handler);
    void remove_Tapped(brenic::Ref<TapHandler> handler);

    // Stores the lists (the excluded and the marked one may be null) and fills the slots at the page.
    void Show(brenic::Ref<ItemList> list, brenic::Ref<ItemList> excluded, brenic::Ref<ItemList> marked);
    void SetPage(int32_t value);
    int32_t get_PageSize() { return slots ? slots->GetLength() : 0; }
    int32_t get_PageCount();
    // The item under slot position i on the current page, or null.
    brenic::Ref<Item> ItemUnder(int32_t i);

    brenic::Ref<brenic::Array<brenic::Ref<InventorySlot>>> slots;
    brenic::Ref<UiButton> previousButton;
    brenic::Ref<UiButton> nextButton;
    brenic::Ref<TextLabel> pageLabel;
    int32_t page;

private:
    void Start();
    void OnPrevious(brenic::Ref<System::Object> button);
    void OnNext(brenic::Ref<System::Object> button);
    void OnSlot(brenic::Ref<System::Object> button);

    brenic::Ref<TapHandler> Tapped;
    brenic::Ref<ItemList> list;
    brenic::Ref<ItemList> excluded;
    brenic::Ref<ItemList> marked;

    friend struct brenic::Describe<ItemPane>;
};
} // namespace Marrowtide
