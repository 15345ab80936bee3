#include "Classes/PlayerCapture.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/HubScreen.h"
#include "Game/Interface/ItemListPanel.h"
#include "Game/Interface/MeshToggle.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/Screens/InventorySlot.h"
#include "Game/Interface/SpeechPanel.h"
#include "Game/Interface/Screens/ItemPane.h"
#include "Game/Interface/Screens/TransferScreen.h"
#include "Game/Interface/UiTapSimulator.h"
#include "Game/Items/CollectionChest.h"
#include "Game/Items/Item.h"
#include "Game/Items/LootChest.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Tests/Scripts/ButtonTap.h"
#include "Game/Tests/Scripts/HudPoint.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/World/ExploredMap.h"
#include "Game/World/HintGiver.h"
#include "Game/World/ItemCache.h"
#include "Game/World/ItemHolder.h"
#include "Game/World/UnitSpawner.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/SmallUtilities.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

// The run's chest looted as a player loots it, then the run left by quitting: two taps on the chest walk
// the warden there and open it, a tap on the transfer panel's first chest item takes it, the close button
// shuts the panel, and with walk points given the warden is tapped on over each towards the room's people
// (who come as he nears their spawners); given a strongbox's id, two taps on that box open it too, after
// the given number of walk points, and its panel is closed; given a hint giver's spawner id, two taps on
// his unit after the given number of walk points ask him, and what he says is reported with the strongbox
// cache's marker before and after; then the player quits. Every spawn of a spawner of the world from the
// chest's finding on is reported with where the warden stood. A start that continues the run (run state 1
// before the flow reads it) only reports; told to hand in, it then taps the collection chest, which the
// warden walks to, and once its panels show what he handed in (the frame they first show in is reported) it
// saves the frame a few frames on, reports what they list and where their lines stand on the screen, and what
// he carries, and quits. Each reports what the warden carries, what the chest holds, where he stands and how
// many cells of the explored-area map he has seen, what the strongbox and its cache hold, and every spawner
// of the world with its unit's place. The chest is the scene's, or the room's chest of the given id, found
// once the maze stands.
class RunLootScript : public PE::MonoBehaviour
{
    PLIMO_CLASS(RunLootScript, PE::MonoBehaviour)
public:
    Ref<M::PlayerUnit> player;
    Ref<M::LootChest> chest;
    Ref<System::String> chestId;
    Ref<System::String> strongboxId;
    // How many walk points are walked before the strongbox is opened.
    int32_t strongboxAfter;
    Ref<M::TransferScreen> transfer;
    Ref<M::UiTapSimulator> taps;
    Ref<PE::Camera> hudCamera;
    Ref<brenic::Array<PE::Vector3>> walkPoints;
    Ref<System::String> hintGiverId;
    // How many walk points are walked before the hint giver is asked.
    int32_t askAfter;
    bool handIn;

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
    PE::Vector3 HudPointOver(PE::Vector3 world) { return MarrowtideTests::HudPointOver(hudCamera, world); }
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
        if (Exists(strongbox))
        {
            Ref<M::ItemCache> cache = strongbox->GetComponentInChildren<M::ItemCache>();
            LogLine(std::string(when) + ": strongbox " + (strongbox->IsOpened() ? "opened" : "closed") + ", its cache " +
                    (cache->IsTaken() ? "taken" : "untouched") + " holds " + Listed(cache->holder->get_Items()) +
                    ", marker " + Marker());
        }
        Ref<brenic::Array<Ref<M::UnitSpawner>>> spawners = PE::Object::FindObjectsOfType<M::UnitSpawner>();
        std::vector<std::string> people;
        for (int32_t i = 0; i < spawners->GetLength(); ++i)
        {
            Ref<M::UnitSpawner> spawner = (*spawners)[i];
            if (!Exists(spawner->unit))
                continue;
            const PE::Vector3 spot = spawner->unit->get_transform()->get_position();
            std::snprintf(line, sizeof line, " %s %s at %.1f %.1f", Text(spawner->id).c_str(),
                          Text(spawner->unit->get_name()).c_str(), spot.x, spot.z);
            people.push_back(line);
        }
        std::sort(people.begin(), people.end());
        std::string listed;
        for (const std::string& one : people)
            listed += one;
        LogLine(std::string(when) + ": people" + (listed.empty() ? " none" : listed));
    }
    // The walk's next point tapped, or false when all were walked.
    bool TapNextPoint()
    {
        if (!walkPoints || walked >= walkPoints->GetLength())
            return false;
        goal = (*walkPoints)[walked++];
        char line[64];
        std::snprintf(line, sizeof line, "Tap walk %.1f %.1f", goal.x, goal.z);
        LogLine(line);
        taps->ScheduleTap(HudPointOver(goal), 0.05f);
        Wait(0.3f);
        walkStarted = PE::Time::get_time();
        return true;
    }

    static Ref<M::LootChest> FindChest(Ref<System::String> id)
    {
        Ref<brenic::Array<Ref<M::LootChest>>> chests = PE::Object::FindObjectsOfType<M::LootChest>();
        for (int32_t i = 0; i < chests->GetLength(); ++i)
            if (Text((*chests)[i]->containerId) == Text(id))
                return (*chests)[i];
        return nullptr;
    }

    // A tap over the point, half a second for it to land.
    void TapAt(PE::Vector3 at, const char* line)
    {
        LogLine(line);
        taps->ScheduleTap(HudPointOver(at), 0.05f);
        Wait(0.5f);
    }
    void TapOn(Ref<M::LootChest> box, const char* line) { TapAt(box->get_Position(), line); }
    // Whether the strongbox's cache shows its marker.
    std::string Marker()
    {
        Ref<M::MeshToggle> marker = strongbox->GetComponentInChildren<M::ItemCache>()->marker;
        if (!Exists(marker))
            return "none";
        return M::Exists(marker->onMesh) && marker->meshFilter->get_sharedMesh() == marker->onMesh ? "shown" : "hidden";
    }
    static Ref<PE::Component> SpawnedUnit(Ref<System::String> id)
    {
        Ref<brenic::Array<Ref<M::UnitSpawner>>> spawners = PE::Object::FindObjectsOfType<M::UnitSpawner>();
        for (int32_t i = 0; i < spawners->GetLength(); ++i)
            if (Text((*spawners)[i]->id) == Text(id) && Exists((*spawners)[i]->unit))
                return Ref<PE::Component>((*spawners)[i]->unit);
        return nullptr;
    }

    // Whether the transfer panel lists the box's contents yet: the approach ends in the opening, which
    // fills it. A box that never opens ends the run.
    bool Listing(Ref<M::LootChest> box, const char* name)
    {
        if (transfer->containerItems == box->items)
            return true;
        if (PE::Time::get_time() - waitUntil > 40.0f)
        {
            LogLine(std::string("The ") + name + " never opened");
            step = 99;
            PE::Application::Quit();
        }
        return false;
    }

    void OnSpawned(Ref<M::UnitSpawner> spawner, Ref<M::Character> unit)
    {
        const PE::Vector3 at = unit->get_transform()->get_position();
        const PE::Vector3 warden = player->get_Character()->get_transform()->get_position();
        char line[160];
        std::snprintf(line, sizeof line, "Spawned %s %s at %.1f %.1f, the warden at %.1f %.1f", Text(spawner->id).c_str(),
                      Text(unit->get_name()).c_str(), at.x, at.z, warden.x, warden.z);
        LogLine(line);
    }

    // Each line of the panel, with where it stands in the saved frame (pixels from its top left).
    void ReportPanel(const char* name, Ref<M::ItemListPanel> panel)
    {
        auto line = [&](Ref<M::TextLabel> label, const std::string& text)
        {
            const PE::Vector3 at = hudCamera->WorldToScreenPoint(label->GetPosition());
            char place[64];
            std::snprintf(place, sizeof place, " at %d %d", static_cast<int>(at.x),
                          static_cast<int>(static_cast<float>(PE::Screen::get_height()) - at.y));
            LogLine(std::string(name) + " line " + text + place);
        };
        LogLine(std::string(name) + (panel->get_Active() ? " shown: " : " hidden: ") + std::to_string(panel->get_RowCount()) +
                " rows");
        line(panel->header, Text(panel->GetHeader()));
        for (int32_t i = 0; i < panel->get_RowCount(); ++i)
            line((*panel->titles)[i], Text(panel->GetRowTitle(i)));
    }
    // Walked to the collection chest, it shows what he handed in: the frame a few frames on is saved.
    void HandIn(Ref<M::PlayerCharacter> warden)
    {
        Ref<M::HubScreen> hud = M::HubScreen::get_Instance();
        if (step == 2)
        {
            // In steps of at most ten, so that each tap lands in the view.
            if (!Exists(collection))
            {
                collection = PE::Object::FindObjectOfType<M::CollectionChest>();
                LogLine(std::string("Collection chest ") + (Exists(collection) ? "found" : "missing"));
                if (!Exists(collection))
                {
                    step = 99;
                    PE::Application::Quit();
                    return;
                }
                handInStarted = PE::Time::get_time();
            }
            const PE::Vector3 from = warden->get_transform()->get_position();
            PE::Vector3 way = PE::Vector3::op_Subtraction(collection->get_Position(), from);
            way.y = 0.0f;
            const float length = way.get_magnitude();
            goal = length > 10.0f ? PE::Vector3::op_Addition(from, PE::Vector3::op_Multiply(way, 10.0f / length))
                                  : collection->get_Position();
            TapAt(goal, "Tap towards the collection chest");
            walkStarted = PE::Time::get_time();
            return;
        }
        if (step == 3)
        {
            if (!hud->handedInPanel->get_Active())
            {
                const PE::Vector3 at = warden->get_transform()->get_position();
                const float dx = at.x - goal.x, dz = at.z - goal.z;
                if (PE::Time::get_time() - handInStarted > 30.0f)
                {
                    char line[96];
                    std::snprintf(line, sizeof line, "The collection chest never opened, the warden at %.1f %.1f", at.x, at.z);
                    LogLine(line);
                    step = 99;
                    PE::Application::Quit();
                }
                else if (dx * dx + dz * dz < 1.0f || PE::Time::get_time() - walkStarted > 8.0f)
                    step = 2;
                return;
            }
            LogLine("Handed in in frame " + std::to_string(PE::Time::get_frameCount()));
            shownFrames = 0;
            ++step;
            return;
        }
        if (step == 4 && ++shownFrames == 10)
        {
            LogLine("Collection saved in frame " + std::to_string(PlayerCaptureThisFrame()));
            ReportPanel("Handed in", hud->handedInPanel);
            ReportPanel("Still wanted", hud->wantedPanel);
            LogLine("Collected: carried " + Listed(warden->GetItems()));
            ++step;
        }
        else if (step == 5)
        {
            // Once the saved frame was presented.
            ++step;
            PE::Application::Quit();
        }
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
            chest = FindChest(chestId);
            if (strongboxId)
                strongbox = FindChest(strongboxId);
            LogLine("Chest " + Text(chestId) + (Exists(chest) ? " found" : " missing"));
            Ref<brenic::Array<Ref<M::UnitSpawner>>> spawners = PE::Object::FindObjectsOfType<M::UnitSpawner>();
            for (int32_t i = 0; i < spawners->GetLength(); ++i)
                (*spawners)[i]->add_Spawned(brenic::NewDelegate<M::UnitSpawner::SpawnHandler>(
                    Ref<System::Object>(this), brenic::FindMethod(brenic::ClassOf<RunLootScript>(), "OnSpawned", 2)));
            if (strongboxId)
                LogLine("Strongbox " + Text(strongboxId) + (Exists(strongbox) ? " found" : " missing"));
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
                if (!handIn)
                    PE::Application::Quit();
            }
            else if (handIn)
                HandIn(warden);
            return;
        }
        switch (step)
        {
        case 0:
            TapOn(chest, "Tap chest");
            break;
        case 1:
            TapOn(chest, "Tap chest again");
            break;
        case 2:
            if (!Listing(chest, "chest"))
                return;
            LogLine("Transfer " + Listed(transfer->containerItems));
            MarrowtideTests::TapButtonCentre(Ref<M::UiButton>((*transfer->containerPane->slots)[0]));
            Wait(0.3f);
            break;
        case 3:
            MarrowtideTests::TapButtonCentre(transfer->closeButton);
            Wait(0.3f);
            break;
        case 4:
            if (!TapNextPoint())
                step = 6;
            break;
        case 5:
        {
            // Stood near the point (or given up on it), then on to the next; the spawners look every
            // twentieth frame, so the last stop waits a second for them.
            const PE::Vector3 at = warden->get_transform()->get_position();
            const float dx = at.x - goal.x, dz = at.z - goal.z;
            if (dx * dx + dz * dz > 1.0f && PE::Time::get_time() - walkStarted < 30.0f)
                return;
            if (Exists(strongbox) && !strongboxOpened && walked == strongboxAfter)
                step = 10;
            else if (hintGiverId && !asked && walked == askAfter)
                step = 20;
            else if (walked < walkPoints->GetLength())
                step = 4;
            else
                Wait(1.0f);
            break;
        }
        case 6:
            LogLine("Run state now " + std::to_string(M::SaveData::get_State()));
            Report(warden, "Looted");
            ++step;
            PE::Application::Quit();
            break;
        case 10:
            LogLine("Strongbox cache holds " +
                    Listed(strongbox->GetComponentInChildren<M::ItemCache>()->holder->get_Items()));
            TapOn(strongbox, "Tap strongbox");
            break;
        case 11:
            TapOn(strongbox, "Tap strongbox again");
            break;
        case 12:
            if (!Listing(strongbox, "strongbox"))
                return;
            LogLine("Strongbox transfer " + Listed(transfer->containerItems) + "; carried " +
                    Listed(warden->GetItems()));
            MarrowtideTests::TapButtonCentre(transfer->closeButton);
            Wait(0.3f);
            break;
        case 13:
            strongboxOpened = true;
            step = 4;
            break;
        case 20:
        {
            asked = true;
            Ref<PE::Component> unit = SpawnedUnit(hintGiverId);
            hintGiver = M::Exists(unit) ? unit->GetComponent<M::HintGiver>() : nullptr;
            LogLine("Hint giver " + Text(hintGiverId) + (Exists(hintGiver) ? " found" : " missing") +
                    ", the strongbox's marker " + Marker());
            if (!Exists(hintGiver))
            {
                step = 4;
                return;
            }
            TapAt(hintGiver->get_transform()->get_position(), "Tap hint giver");
            break;
        }
        case 21:
            TapAt(hintGiver->get_transform()->get_position(), "Tap hint giver again");
            break;
        case 22:
            if (!Exists(hintGiver->speechPanel->get_Listener()))
            {
                if (PE::Time::get_time() - waitUntil > 40.0f)
                {
                    LogLine("The hint giver never spoke");
                    step = 4;
                }
                return;
            }
            LogLine("Hint giver says: " + Text(hintGiver->speechPanel->text));
            LogLine("Strongbox cache " +
                    std::string(M::ItemCache::IsHinted(strongbox->GetComponentInChildren<M::ItemCache>()) ? "hinted"
                                                                                                           : "not hinted") +
                    ", its marker " + Marker());
            step = 4;
            break;
        default:
            break;
        }
    }

    Ref<M::LootChest> strongbox;
    bool strongboxOpened;
    Ref<M::HintGiver> hintGiver;
    bool asked;
    int32_t step;
    float waitUntil;
    bool continued;
    int32_t walked;
    PE::Vector3 goal;
    float walkStarted;
    Ref<M::CollectionChest> collection;
    float handInStarted;
    int32_t shownFrames;

    friend struct brenic::Describe<RunLootScript>;
};

PLIMO_DESCRIBE(RunLootScript, kMarrowtideTestsImage, "", "RunLootScript")
{
    d.Field("player", &RunLootScript::player, brenic::kFieldPublic)
        .Field("chest", &RunLootScript::chest, brenic::kFieldPublic)
        .Field("chestId", &RunLootScript::chestId, brenic::kFieldPublic)
        .Field("strongboxId", &RunLootScript::strongboxId, brenic::kFieldPublic)
        .Field("strongboxAfter", &RunLootScript::strongboxAfter, brenic::kFieldPublic)
        .Field("strongbox", &RunLootScript::strongbox)
        .Field("strongboxOpened", &RunLootScript::strongboxOpened)
        .Field("transfer", &RunLootScript::transfer, brenic::kFieldPublic)
        .Field("taps", &RunLootScript::taps, brenic::kFieldPublic)
        .Field("hudCamera", &RunLootScript::hudCamera, brenic::kFieldPublic)
        .Field("walkPoints", &RunLootScript::walkPoints, brenic::kFieldPublic)
        .Field("hintGiverId", &RunLootScript::hintGiverId, brenic::kFieldPublic)
        .Field("askAfter", &RunLootScript::askAfter, brenic::kFieldPublic)
        .Field("handIn", &RunLootScript::handIn, brenic::kFieldPublic)
        .Field("hintGiver", &RunLootScript::hintGiver)
        .Field("asked", &RunLootScript::asked)
        .Field("step", &RunLootScript::step)
        .Field("waitUntil", &RunLootScript::waitUntil)
        .Field("continued", &RunLootScript::continued)
        .Field("walked", &RunLootScript::walked)
        .Field("goal", &RunLootScript::goal)
        .Field("walkStarted", &RunLootScript::walkStarted)
        .Field("collection", &RunLootScript::collection)
        .Field("handInStarted", &RunLootScript::handInStarted)
        .Field("shownFrames", &RunLootScript::shownFrames);
    d.Method("Awake", &RunLootScript::Awake);
    d.Method("Update", &RunLootScript::Update);
    d.Method("OnSpawned", &RunLootScript::OnSpawned);
}
