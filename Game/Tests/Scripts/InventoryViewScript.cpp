#include "Game/Interface/Screens/InventoryScreen.h"
#include "Game/Interface/UiPanel.h"
#include "Game/Items/Item.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/Describe.h"

#include <string>

namespace M = Marrowtide;
namespace PE = PlimoEngine;

// Opens the inventory screen as a panel is opened, with the first three carried items, and holds it for
// the frame the case saves; then quits.
class InventoryViewScript : public PE::MonoBehaviour
{
    PLIMO_CLASS(InventoryViewScript, PE::MonoBehaviour)
public:
    using ItemList = System::Collections::Generic::List<brenic::Ref<M::Item>>;
    brenic::Ref<M::InventoryScreen> inventory;
    brenic::Ref<brenic::Array<brenic::Ref<M::Item>>> carried;
    int32_t shownItems;
    int32_t quitFrame;
    int32_t frame;

private:
    void Update()
    {
        ++frame;
        // The screens wire their buttons in their own Start; the first frame has run them all.
        if (frame == 2)
        {
            brenic::Ref<ItemList> items = brenic::New<ItemList>();
            for (int32_t i = 0; i < shownItems && i < carried->GetLength(); ++i)
                items->Add((*carried)[i]);
            M::UiPanel::OpenBy(brenic::Ref<PE::Object>(this), inventory);
            inventory->SetItems(items, brenic::New<ItemList>());
            LogLine("Inventory open " + std::to_string(inventory->IsOpen() ? 1 : 0));
        }
        if (frame >= quitFrame)
        {
            PE::Application::Quit();
            set_enabled(false);
        }
    }

    friend struct brenic::Describe<InventoryViewScript>;
};

PLIMO_DESCRIBE(InventoryViewScript, kMarrowtideTestsImage, "", "InventoryViewScript")
{
    d.Field("inventory", &InventoryViewScript::inventory, brenic::kFieldPublic)
        .Field("carried", &InventoryViewScript::carried, brenic::kFieldPublic)
        .Field("shownItems", &InventoryViewScript::shownItems, brenic::kFieldPublic)
        .Field("quitFrame", &InventoryViewScript::quitFrame, brenic::kFieldPublic)
        .Field("frame", &InventoryViewScript::frame);
    d.Method("Update", &InventoryViewScript::Update);
}
