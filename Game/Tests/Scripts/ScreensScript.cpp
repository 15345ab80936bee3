#include "Game/Interface/Screens/InventoryScreen.h"
#include "Game/Interface/Screens/InventorySlot.h"
#include "Game/Interface/Screens/ItemPane.h"
#include "Game/Interface/Screens/QuantityDialog.h"
#include "Game/Interface/Screens/TradeScreen.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiButton.h"
#include "Game/Interface/UiPageNavigator.h"
#include "Game/Interface/UiPanel.h"
#include "Game/Interface/UiTouch.h"
#include "Game/Items/Item.h"
#include "Game/Tests/Scripts/ButtonTap.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using MarrowtideTests::TapButtonCentre;

// Drives the screens scene through taps on its buttons: the inventory with the five carried items is
// paged and a slot chosen; in a trade two units of the stack of 3 are offered one tap at a time, then the
// split-off stack is merged back; the quantity dialog asks for 25 of 1..10 and is confirmed. It writes the
// events with their indices, the panes' items and the counts, then quits.
class ScreensScript : public PE::MonoBehaviour
{
    PLIMO_CLASS(ScreensScript, PE::MonoBehaviour)
public:
    using ItemList = System::Collections::Generic::List<Ref<M::Item>>;

    Ref<M::InventoryScreen> inventory;
    Ref<M::TradeScreen> trade;
    Ref<M::QuantityDialog> quantity;
    Ref<brenic::Array<Ref<M::Item>>> carried;
    Ref<brenic::Array<Ref<M::Item>>> wares;
    int32_t frame;

private:
    template <typename D>
    Ref<D> Handler(const char* method, int arguments)
    {
        return brenic::NewDelegate<D>(Ref<System::Object>(this),
                                      brenic::FindMethod(brenic::ClassOf<ScreensScript>(), method, arguments));
    }

    static std::string Text(Ref<System::String> text) { return brenic::Strings::ToUtf8(text).c_str(); }

    static Ref<ItemList> ListOf(Ref<brenic::Array<Ref<M::Item>>> items)
    {
        Ref<ItemList> list = brenic::New<ItemList>();
        for (int32_t i = 0; i < items->GetLength(); ++i)
            list->Add((*items)[i]);
        return list;
    }

    static std::string Items(Ref<ItemList> list)
    {
        std::string line;
        for (int32_t i = 0; i < list->get_Count(); ++i)
        {
            Ref<M::Item> item = list->get_Item(i);
            line += (i ? " " : "") + Text(item->get_gameObject()->get_name()) + ":" + std::to_string(item->get_Count());
        }
        return line.empty() ? "-" : line;
    }

    // What the own pane shows: its stock without the offered items.
    std::string OwnPane()
    {
        std::string line;
        for (int32_t k = 0;; ++k)
        {
            Ref<M::Item> item = M::ItemPane::ItemAt(k, trade->ownStock, trade->offered);
            if (!item)
                break;
            line += (k ? " " : "") + Text(item->get_gameObject()->get_name()) + ":" + std::to_string(item->get_Count());
        }
        return line;
    }

    void Start()
    {
        inventory->add_SelectionChanged(Handler<M::InventoryScreen::ItemHandler>("OnSelection", 2));
        inventory->add_PrimaryAction(Handler<M::InventoryScreen::ItemHandler>("OnPrimary", 2));
        quantity->add_Confirmed(Handler<M::QuantityDialog::ConfirmHandler>("OnQuantity", 2));
    }

    void Update()
    {
        // The screens wire their buttons in their own Start; the first frame has run them all.
        if (++frame < 2)
            return;
        Ref<ItemList> own = ListOf(carried);
        // A closed screen's buttons take no taps: each is opened as the HUD opens it.
        M::UiPanel::OpenBy(Ref<PE::Object>(this), inventory);
        inventory->SetItems(own, brenic::New<ItemList>());
        LogLine("Inventory page " + Text(inventory->pageLabel->get_Text()));
        TapButtonCentre(inventory->nextButton);
        LogLine("Inventory page " + Text(inventory->pageLabel->get_Text()));
        TapButtonCentre(inventory->previousButton);
        TapButtonCentre(Ref<M::UiButton>((*inventory->slots)[2]));
        TapButtonCentre(inventory->primaryButton);

        M::UiPanel::OpenBy(Ref<PE::Object>(this), trade);
        trade->Show(brenic::Strings::FromUtf8("Trader"), own, ListOf(wares), brenic::New<ItemList>(), 30.0f);
        // The stack of 3 is the first item.
        for (int tap = 0; tap < 2; ++tap)
        {
            TapButtonCentre(Ref<M::UiButton>((*trade->ownPane->slots)[0]));
            LogLine("Own " + OwnPane() + " | offered " + Items(trade->offered));
        }
        trade->RestoreSplits();
        LogLine("Restored " + Items(own));

        quantity->Show(brenic::Strings::FromUtf8("How many?"), 1, 10, 25);
        LogLine("Quantity open " + std::to_string(quantity->IsOpen() ? 1 : 0));
        TapButtonCentre(quantity->confirmButton);
        PE::Application::Quit();
        set_enabled(false);
    }

    void OnSelection(Ref<M::InventoryScreen> screen, int32_t index)
    {
        LogLine("Selected " + std::to_string(index) + " on page " + std::to_string(screen->get_Page()));
    }

    void OnPrimary(Ref<M::InventoryScreen>, int32_t index)
    {
        LogLine("Primary " + std::to_string(index));
    }

    void OnQuantity(Ref<M::QuantityDialog>, int32_t value)
    {
        LogLine("Quantity " + std::to_string(value));
    }

    friend struct brenic::Describe<ScreensScript>;
};

PLIMO_DESCRIBE(ScreensScript, kMarrowtideTestsImage, "", "ScreensScript")
{
    d.Field("inventory", &ScreensScript::inventory, brenic::kFieldPublic)
        .Field("trade", &ScreensScript::trade, brenic::kFieldPublic)
        .Field("quantity", &ScreensScript::quantity, brenic::kFieldPublic)
        .Field("carried", &ScreensScript::carried, brenic::kFieldPublic)
        .Field("wares", &ScreensScript::wares, brenic::kFieldPublic)
        .Field("frame", &ScreensScript::frame);
    d.Method("Start", &ScreensScript::Start);
    d.Method("Update", &ScreensScript::Update);
    d.Method("OnSelection", &ScreensScript::OnSelection);
    d.Method("OnPrimary", &ScreensScript::OnPrimary);
    d.Method("OnQuantity", &ScreensScript::OnQuantity);
}
