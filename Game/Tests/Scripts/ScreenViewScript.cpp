#include "Classes/PlayerCapture.h"
#include "Game/Interface/Screens/ExchangeScreen.h"
#include "Game/Interface/Screens/InventoryScreen.h"
#include "Game/Interface/Screens/PagedTextScreen.h"
#include "Game/Interface/Screens/QuantityDialog.h"
#include "Game/Interface/Screens/TradeScreen.h"
#include "Game/Interface/Screens/TransferScreen.h"
#include "Game/Interface/UiIconRow.h"
#include "Game/Interface/UiPageNavigator.h"
#include "Game/Interface/UiPanel.h"
#include "Game/Items/Item.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <string>

namespace M = Marrowtide;
namespace PE = PlimoEngine;

// Opens one screen of the screens scene and holds it for the frame the case saves, then quits: the
// inventory as a panel is opened, with the first carried items; a trade of those with a trader's wares; or
// the quantity dialog asking for a count; an exchange asking for two of the first carried item, which the
// warden has one of, for one of the first ware; or the help pages of the given titles and texts. A trade on a
// screen with a navigator opens through it, and a transfer between a chest holding the wares and the carried
// items can follow it at transferFrame, as a person goes from one to the other; the frame before the
// transfer opens and the one before the script quits are saved then. With points, the HUD's row of action
// points shows that many from the first frame, as a battle's turn shows them, whether or not a screen is
// opened here.
class ScreenViewScript : public PE::MonoBehaviour
{
    PLIMO_CLASS(ScreenViewScript, PE::MonoBehaviour)
public:
    using ItemList = System::Collections::Generic::List<brenic::Ref<M::Item>>;
    brenic::Ref<M::InventoryScreen> inventory;
    brenic::Ref<M::QuantityDialog> quantity;
    brenic::Ref<M::TradeScreen> trade;
    brenic::Ref<M::TransferScreen> transfer;
    brenic::Ref<M::ExchangeScreen> exchange;
    brenic::Ref<M::PagedTextScreen> paged;
    brenic::Ref<brenic::Array<brenic::Ref<System::String>>> texts;
    brenic::Ref<brenic::Array<brenic::Ref<M::Item>>> wares;
    brenic::Ref<brenic::Array<brenic::Ref<M::Item>>> carried;
    int32_t shownItems;
    int32_t quitFrame;
    // The frame the first screen opens in, 2 unless given.
    int32_t showFrame;
    int32_t transferFrame;
    brenic::Ref<M::UiIconRow> points;
    int32_t shownPoints;
    int32_t frame;

private:
    // The first count items of the array, as a list.
    static brenic::Ref<ItemList> Listed(brenic::Ref<brenic::Array<brenic::Ref<M::Item>>> items, int32_t count)
    {
        brenic::Ref<ItemList> list = brenic::New<ItemList>();
        for (int32_t i = 0; i < count && i < items->GetLength(); ++i)
            list->Add((*items)[i]);
        return list;
    }

    void Update()
    {
        ++frame;
        const int32_t first = showFrame > 0 ? showFrame : 2;
        if (frame == 1 && PE::Object::op_Implicit(points))
        {
            points->ShowCount(shownPoints);
            points->SetCollapsed(false);
        }
        // The screens wire their buttons in their own Start; the first frame has run them all.
        if (frame == first && PE::Object::op_Implicit(quantity))
        {
            quantity->Show(brenic::Strings::FromUtf8("HOW MANY?"), 1, 10, 4);
            LogLine("Quantity open " + std::to_string(quantity->IsOpen() ? 1 : 0));
        }
        else if (frame == first && PE::Object::op_Implicit(exchange))
        {
            exchange->Show((*carried)[0], 1, 2, (*wares)[0], 1, false);
            LogLine("Exchange open " + std::to_string(exchange->IsOpen() ? 1 : 0));
        }
        else if (frame == first && PE::Object::op_Implicit(paged))
        {
            brenic::Ref<M::PagedTextScreen::StringList> pages = brenic::New<M::PagedTextScreen::StringList>();
            for (int32_t i = 0; i < texts->GetLength(); ++i)
                pages->Add((*texts)[i]);
            paged->ShowPages(pages);
            LogLine("Help open " + std::to_string(paged->IsOpen() ? 1 : 0) + " pages " +
                    std::to_string(paged->get_PageCount()));
        }
        else if (frame == first && PE::Object::op_Implicit(trade))
        {
            brenic::Ref<ItemList> own = Listed(carried, shownItems);
            brenic::Ref<ItemList> offers = Listed(wares, wares->GetLength());
            if (!PE::Object::op_Implicit(trade->navigator))
                M::UiPanel::OpenBy(brenic::Ref<PE::Object>(this), trade);
            trade->Show(brenic::Strings::FromUtf8("TRADER"), own, offers, brenic::New<ItemList>(), 30.0f);
            LogLine("Trade open " + std::to_string(trade->IsOpen() ? 1 : 0));
        }
        else if (frame == transferFrame && PE::Object::op_Implicit(transfer))
        {
            transfer->Show(brenic::Strings::FromUtf8("CHEST"), Listed(wares, wares->GetLength()),
                           Listed(carried, shownItems), brenic::New<ItemList>(), 30.0f);
            LogLine("Transfer open " + std::to_string(transfer->IsOpen() ? 1 : 0) + " trade open " +
                    std::to_string(PE::Object::op_Implicit(trade) && trade->IsOpen() ? 1 : 0));
        }
        else if (frame == first && PE::Object::op_Implicit(inventory))
        {
            M::UiPanel::OpenBy(brenic::Ref<PE::Object>(this), inventory);
            inventory->SetItems(Listed(carried, shownItems), brenic::New<ItemList>());
            LogLine("Inventory open " + std::to_string(inventory->IsOpen() ? 1 : 0));
        }
        if (transferFrame > 0 && (frame == transferFrame - 1 || frame == quitFrame - 1))
            LogLine("Saved in frame " + std::to_string(PlayerCaptureThisFrame()));
        if (frame >= quitFrame)
        {
            PE::Application::Quit();
            set_enabled(false);
        }
    }

    friend struct brenic::Describe<ScreenViewScript>;
};

PLIMO_DESCRIBE(ScreenViewScript, kMarrowtideTestsImage, "", "ScreenViewScript")
{
    d.Field("inventory", &ScreenViewScript::inventory, brenic::kFieldPublic)
        .Field("quantity", &ScreenViewScript::quantity, brenic::kFieldPublic)
        .Field("trade", &ScreenViewScript::trade, brenic::kFieldPublic)
        .Field("transfer", &ScreenViewScript::transfer, brenic::kFieldPublic)
        .Field("exchange", &ScreenViewScript::exchange, brenic::kFieldPublic)
        .Field("paged", &ScreenViewScript::paged, brenic::kFieldPublic)
        .Field("texts", &ScreenViewScript::texts, brenic::kFieldPublic)
        .Field("wares", &ScreenViewScript::wares, brenic::kFieldPublic)
        .Field("carried", &ScreenViewScript::carried, brenic::kFieldPublic)
        .Field("shownItems", &ScreenViewScript::shownItems, brenic::kFieldPublic)
        .Field("quitFrame", &ScreenViewScript::quitFrame, brenic::kFieldPublic)
        .Field("showFrame", &ScreenViewScript::showFrame, brenic::kFieldPublic)
        .Field("transferFrame", &ScreenViewScript::transferFrame, brenic::kFieldPublic)
        .Field("points", &ScreenViewScript::points, brenic::kFieldPublic)
        .Field("shownPoints", &ScreenViewScript::shownPoints, brenic::kFieldPublic)
        .Field("frame", &ScreenViewScript::frame);
    d.Method("Update", &ScreenViewScript::Update);
}
