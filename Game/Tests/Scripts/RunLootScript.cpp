#include "Game/Characters/PlayerCharacter.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/Screens/InventorySlot.h"
#include "Game/Interface/Screens/ItemPane.h"
#include "Game/Interface/Screens/TransferScreen.h"
#include "Game/Interface/UiTapSimulator.h"
#include "Game/Items/Item.h"
#include "Game/Items/LootChest.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Tests/Scripts/ButtonTap.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/World/ExploredMap.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/SmallUtilities.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cstdio>
#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

// The run's chest looted as a player loots it, then the run left by quitting: two taps on the chest walk
// the warden there and open it, a tap on the transfer panel's first chest item takes it, the close button
// shuts the panel, and the player quits. A start that continues the run (run state 1 before the flow reads
// it) only reports. Each reports what the warden carries, what the chest holds, where he stands and how
// many cells of the explored-area map he has seen. The chest is the scene's, or the room's chest of the
// given id, found once the maze stands.
class RunLootScript : public PE::MonoBehaviour
{
    PLIMO_CLASS(RunLootScript, PE::MonoBehaviour)
public:
    Ref<M::PlayerUnit> player;
    Ref<M::LootChest> chest;
    Ref<System::String> chestId;
    Ref<M::TransferScreen> transfer;
    Ref<M::UiTapSimulator> taps;
    Ref<PE::Camera> hudCamera;

private:
    static std::string Text(Ref<System::String> text) { return text ? brenic::Strings::ToUtf8(text).c_str() : ""; }
    static std::string Listed(Ref<M::PlayerUnit::ItemList> items)
    {
        std::string line;
        for (int32_t i = 0; items && i < items->get_Count(); ++i)
            if (Ref<M::Item> item = items->get_Item(i); Exists(item))
                line += (line.empty() ? "" : ", ") + Text(item->title) + " x" + std::to_string(item->get_Count());
        return line.empty() ? "none" : line;
    }
    PE::Vector3 HudPointOver(PE::Vector3 world)
    {
        const PE::Vector3 pixel = PE::Camera::get_main()->WorldToScreenPoint(world);
        const PE::Vector3 centre = hudCamera->get_transform()->get_position();
        const float unitsPerPixel =
            hudCamera->get_orthographicSize() * 2.0f / static_cast<float>(PE::Screen::get_height());
        return PE::Vector3::New(centre.x + (pixel.x - PE::Screen::get_width() * 0.5f) * unitsPerPixel,
                                centre.y + (pixel.y - PE::Screen::get_height() * 0.5f) * unitsPerPixel, 0.0f);
    }
    void Wait(float seconds)
    {
        waitUntil = PE::Time::get_time() + seconds;
        ++step;
    }
    void Report(Ref<M::PlayerCharacter> warden, const char* when)
    {
        const PE::Vector3 at = warden->get_transform()->get_position();
        char line[96];
        std::snprintf(line, sizeof line, "%s: warden at %.1f %.1f", when, at.x, at.z);
        LogLine(line);
        LogLine(std::string(when) + ": carried " + Listed(warden->GetItems()));
        LogLine(std::string(when) + ": chest " + (chest->IsOpened() ? "opened" : "closed") + " holds " +
                Listed(chest->items));
        int32_t explored = 0;
        Ref<M::ExploredMap> map = M::ExploredMap::get_Instance();
        for (int32_t i = 0; Exists(map) && map->cells && i < map->cells->GetLength(); ++i)
            explored += (*map->cells)[i]->explored ? 1 : 0;
        LogLine(std::string(when) + ": explored " + std::to_string(explored) + " cells");
    }

    void Awake()
    {
        continued = M::SaveData::get_State() == 1;
        LogLine("Run state at start " + std::to_string(M::SaveData::get_State()) + " (save " +
                std::to_string(M::SaveData::get_SaveIndex()) + ")");
    }
    void Update()
    {
        Ref<M::PlayerCharacter> warden = player->get_Character();
        if (!Exists(warden) || PE::Time::get_time() < waitUntil)
            return;
        if (!Exists(chest))
        {
            Ref<brenic::Array<Ref<M::LootChest>>> chests = PE::Object::FindObjectsOfType<M::LootChest>();
            for (int32_t i = 0; i < chests->GetLength(); ++i)
                if (Text((*chests)[i]->containerId) == Text(chestId))
                    chest = (*chests)[i];
            LogLine("Chest " + Text(chestId) + (Exists(chest) ? " found" : " missing"));
            if (!Exists(chest))
            {
                PE::Application::Quit();
                return;
            }
        }
        if (continued)
        {
            if (step == 0)
                Wait(0.5f);
            else if (step == 1)
            {
                LogLine("Run state now " + std::to_string(M::SaveData::get_State()));
                Report(warden, "Continued");
                ++step;
                PE::Application::Quit();
            }
            return;
        }
        switch (step)
        {
        case 0:
            LogLine("Tap chest");
            taps->ScheduleTap(HudPointOver(chest->get_Position()), 0.05f);
            Wait(0.5f);
            break;
        case 1:
            LogLine("Tap chest again");
            taps->ScheduleTap(HudPointOver(chest->get_Position()), 0.05f);
            Wait(0.5f);
            break;
        case 2:
            // The approach ends in the opening, which fills the transfer panel.
            if (!transfer->containerItems)
            {
                if (PE::Time::get_time() - waitUntil > 40.0f)
                {
                    LogLine("The chest never opened");
                    step = 99;
                    PE::Application::Quit();
                }
                return;
            }
            LogLine("Transfer " + Listed(transfer->containerItems));
            MarrowtideTests::TapButtonCentre(Ref<M::UiButton>((*transfer->containerPane->slots)[0]));
            Wait(0.3f);
            break;
        case 3:
            MarrowtideTests::TapButtonCentre(transfer->closeButton);
            Wait(0.3f);
            break;
        case 4:
            LogLine("Run state now " + std::to_string(M::SaveData::get_State()));
            Report(warden, "Looted");
            ++step;
            PE::Application::Quit();
            break;
        default:
            break;
        }
    }

    int32_t step;
    float waitUntil;
    bool continued;

    friend struct brenic::Describe<RunLootScript>;
};

PLIMO_DESCRIBE(RunLootScript, kMarrowtideTestsImage, "", "RunLootScript")
{
    d.Field("player", &RunLootScript::player, brenic::kFieldPublic)
        .Field("chest", &RunLootScript::chest, brenic::kFieldPublic)
        .Field("chestId", &RunLootScript::chestId, brenic::kFieldPublic)
        .Field("transfer", &RunLootScript::transfer, brenic::kFieldPublic)
        .Field("taps", &RunLootScript::taps, brenic::kFieldPublic)
        .Field("hudCamera", &RunLootScript::hudCamera, brenic::kFieldPublic)
        .Field("step", &RunLootScript::step)
        .Field("waitUntil", &RunLootScript::waitUntil)
        .Field("continued", &RunLootScript::continued);
    d.Method("Awake", &RunLootScript::Awake);
    d.Method("Update", &RunLootScript::Update);
}
