/*
 * Plays a scripted visit as a step counter advanced from Update. Each case may first check that
 * the previous action took effect, then logs and acts, and the tap helpers set a pause and raise
 * the step. A case that returns early leaves the counter alone, so it is tried again on the next
 * frame. Handlers subscribed in Start log what the taps caused, and battleSeen and shownNode carry
 * what was observed back to the cases that wait for it. The reopenOnly flag sends the same counter
 * through the shorter list in Reopen.
 */
#include "Game/Characters/Creature.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Flow/GameFlow.h"
#include "Game/Interface/Screens/ChoiceScreen.h"
#include "Game/Interface/Screens/InventorySlot.h"
#include "Game/Interface/Screens/ItemPane.h"
#include "Game/Interface/Screens/TradeScreen.h"
#include "Game/Interface/Screens/TransferScreen.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiTapSimulator.h"
#include "Game/Items/Item.h"
#include "Game/Items/LootChest.h"
#include "Game/Player/BattleMode.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Tests/Scripts/ButtonTap.h"
#include "Game/Tests/Scripts/HudPoint.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/World/EncounterManager.h"
#include "Game/World/NavMover.h"
#include "Game/World/TargetRegistry.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cstdio>
#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

// Walks the exploration scene as a player would, through the tap simulator and the HUD panels: a walk,
// the chest opened and an item taken from it, a talk with the elder through two options, the trader's
// trade, and the boar tapped twice, which starts the battle. With "reopenOnly" it only opens the chest,
// as a second visit on the same save slot. Each step waits for the one before to take effect.
class ExploreScript : public PE::MonoBehaviour
{
    PLIMO_CLASS(ExploreScript, PE::MonoBehaviour)
public:
    Ref<M::PlayerUnit> player;
    Ref<M::EncounterManager> manager;
    Ref<M::LootChest> chest;
    Ref<M::NpcCharacter> elder;
    Ref<M::NpcCharacter> trader;
    Ref<M::Creature> boar;
    Ref<M::TransferScreen> transfer;
    Ref<M::ChoiceScreen> choice;
    Ref<M::TradeScreen> trade;
    Ref<M::UiTapSimulator> taps;
    Ref<PE::Camera> hudCamera;
    PE::Vector3 groundPoint;
    bool reopenOnly;

private:
    // Binds a described method of this object to a delegate of type D. The count is a parameter
    // because the handlers differ: OnModeChanged takes 2 arguments, the others 1.
    template <typename D>
    Ref<D> Handler(const char* method, int32_t arguments)
    {
        return brenic::NewDelegate<D>(Ref<System::Object>(this),
                                      brenic::FindMethod(brenic::ClassOf<ExploreScript>(), method, arguments));
    }
    // The HUD point under the pixel where the main camera sees the world point.
    PE::Vector3 HudPointOver(PE::Vector3 world) { return MarrowtideTests::HudPointOver(hudCamera, world); }
    // Projects the world point at the moment of the call, so a target that moves later is still
    // tapped where it stood. It ends in Wait and so moves the script on by one step: a case calls
    // one tap helper, once.
    void TapWorld(PE::Vector3 world, const std::string& what)
    {
        LogLine("Tap " + what);
        taps->ScheduleTap(HudPointOver(world), 0.05f);
        Wait(0.6f);
    }
    // Like TapWorld it ends in Wait, so a case that uses it must not call Wait as well, or a step
    // would be skipped.
    void TapButton(Ref<M::UiButton> button, const std::string& what)
    {
        LogLine("Tap " + what);
        MarrowtideTests::TapButtonCentre(button);
        Wait(0.3f);
    }
    // Sets the pause and advances the script together. Called at 10.0 s in step 3 with 0.6, it
    // leaves step 4 to run in the first Update at or after 10.6 s.
    void Wait(float seconds)
    {
        waitUntil = PE::Time::get_time() + seconds;
        ++step;
    }
    // Null becomes an empty string, which lets callers compare and print texts that are not set
    // yet, such as shownNode before the first node.
    static std::string Text(Ref<System::String> text) { return text ? brenic::Strings::ToUtf8(text).c_str() : ""; }
    // Joins the items as "title xcount" with commas, for example "Rope x1, Herb x2". Entries that
    // do not exist are skipped, and a null list, an empty one or one with only such entries gives
    // "none".
    static std::string Listed(Ref<M::PlayerUnit::ItemList> items)
    {
        std::string line;
        for (int32_t i = 0; items && i < items->get_Count(); ++i)
            if (Ref<M::Item> item = items->get_Item(i); Exists(item))
                line += (line.empty() ? "" : ", ") + Text(item->title) + " x" + std::to_string(item->get_Count());
        return line.empty() ? "none" : line;
    }
    // Writes the ground coordinates x and z and leaves out the height: (2.5, 1, -3) gives "2.5
    // -3.0".
    static std::string Position(PE::Vector3 at)
    {
        char line[48];
        std::snprintf(line, sizeof line, "%.1f %.1f", at.x, at.z);
        return line;
    }

    void Start()
    {
        Ref<M::TargetRegistry> registry = M::TargetRegistry::get_Instance();
        registry->add_GroundTapped(Handler<M::TargetRegistry::PointHandler>("OnGroundTapped", 1));
        registry->add_TargetTapped(Handler<M::TargetRegistry::TargetHandler>("OnTargetTapped", 1));
        chest->add_Opened(Handler<M::StorageContainer::ContainerHandler>("OnChestOpened", 1));
        manager->add_ModeChanged(Handler<M::EncounterManager::ModeHandler>("OnModeChanged", 2));
    }
    void OnGroundTapped(PE::Vector3 point) { LogLine("GroundTapped " + Position(point)); }
    void OnTargetTapped(Ref<M::Interactable> target) { LogLine("TargetTapped " + Text(target->get_name())); }
    void OnChestOpened(Ref<M::StorageContainer> container) { LogLine("Opened " + Listed(container->items)); }
    void OnModeChanged(Ref<M::EncounterManager>, int32_t mode)
    {
        LogLine("ModeChanged " + std::to_string(mode));
        // battleSeen stays set once the battle mode was seen, so step 16 passes even if the event
        // came during an earlier pause.
        if (mode == 2)
            battleSeen = true;
    }
    // The dialogue's node as the choice panel shows it, once each time it changes.
    void WatchChoice()
    {
        // Compares the texts and not the references, so a new string with the same words does not
        // count as a change. An empty text is remembered but not logged, so a node that reappears
        // after the panel was blank is logged again.
        const std::string shown = Text(choice->messageLabel->get_Text());
        if (shown == Text(shownNode))
            return;
        shownNode = choice->messageLabel->get_Text();
        if (!shown.empty())
            LogLine("Node " + shown);
    }
    // The index must lie within the panel's button array; only 0 is used here.
    Ref<M::UiButton> Option(int32_t index) { return (*choice->optionButtons)[index]; }

    void Update()
    {
        // Until the player has a character there is nothing to steer, so no step runs and no time
        // is counted against one.
        if (!Exists(player->get_Character()))
            return;
        Ref<M::PlayerCharacter> hero = player->get_Character();
        // Runs ahead of the pause check, so nodes that come and go during a pause are still logged
        // and remembered.
        WatchChoice();
        if (PE::Time::get_time() < waitUntil)
            return;
        if (reopenOnly)
        {
            Reopen();
            return;
        }
        switch (step)
        {
        case 0:
            LogLine("Spawned at " + Position(hero->get_Position()));
            TapWorld(groundPoint, "ground");
            break;
        case 1:
            // The 0.6 s pause after the ground tap gives the hero time to set off. Tested right
            // away, a walk that has not begun would look like one that has ended.
            if (hero->mover->IsMoving())
                return;
            LogLine("Walked to " + Position(hero->get_Position()));
            TapWorld(chest->get_Position(), "chest");
            break;
        case 2:
            // The position is read and projected afresh for the second tap, since the view may
            // have shifted in between.
            TapWorld(chest->get_Position(), "chest again");
            break;
        case 3:
            // The approach ends in the opening, which shows the transfer panel.
            if (!transfer->containerItems)
                return;
            // Both lists are written before the tap, as the state to compare with the next step's
            // lines. The tap needs the pane to have at least one slot.
            LogLine("Transfer " + Listed(transfer->containerItems) + " / " + Listed(transfer->ownItems));
            TapButton(Ref<M::UiButton>((*transfer->containerPane->slots)[0]), "first chest item");
            break;
        case 4:
            // Read from the chest and the hero and not from the panel, so the lines show where the
            // items really are after the transfer.
            LogLine("Chest holds " + Listed(chest->items));
            LogLine("Carried " + Listed(hero->GetItems()));
            TapButton(transfer->closeButton, "close");
            // Saved while exploring, as the game saves on leaving the scene.
            M::GameFlow::get_Instance()->Save();
            break;
        case 5:
            TapWorld(elder->get_Position(), "elder");
            break;
        case 6:
            TapWorld(elder->get_Position(), "elder again");
            break;
        case 7:
            // Holds the talk back until the panel shows some text. The next two steps have no such
            // test and rely on the 0.3 s pause for the following node.
            if (Text(shownNode).empty())
                return;
            TapButton(Option(0), "option 0");
            break;
        case 8:
            TapButton(Option(0), "option 0");
            break;
        case 9:
            TapButton(Option(0), "option 0");
            break;
        case 10:
            TapWorld(trader->get_Position(), "trader");
            break;
        case 11:
            TapWorld(trader->get_Position(), "trader again");
            break;
        case 12:
            // The text left from the elder's talk could satisfy a test for any node, so the
            // trader's own line is required. It must match the dialogue word for word: with other
            // wording this step repeats without end.
            if (Text(shownNode) != "Goods for goods.")
                return;
            TapButton(Option(0), "option 0");
            break;
        case 13:
            if (!trade->traderStock)
                return;
            LogLine("Trade own " + Listed(trade->ownStock) + " / wares " + Listed(trade->traderStock));
            // The panel is closed by a direct call and not by a tap, so the pause and the step to
            // 14 have to be made explicitly.
            trade->NotifyClosed();
            Wait(0.3f);
            break;
        case 14:
            TapWorld(boar->get_Position(), "boar");
            break;
        case 15:
            TapWorld(boar->get_Position(), "boar again");
            break;
        case 16:
            if (!battleSeen)
                return;
            // As gives null when the current mode is of another type, which is written as "no".
            LogLine(std::string("Mode is battle ") + (brenic::As<M::BattleMode>(Ref<System::Object>(player->get_CurrentMode())) ? "yes" : "no"));
            PE::Application::Quit();
            // Moves to step 17, which falls to the default case, so Updates that still run after
            // Quit do not log the ending again.
            ++step;
            break;
        default:
            break;
        }
    }
    // Uses the same step counter as the full walk, with its own meaning for steps 0 to 2. The
    // chest's state is logged before the first tap, so it shows what was there on arrival and not
    // what this run did.
    void Reopen()
    {
        switch (step)
        {
        case 0:
            LogLine(std::string("Chest opened before ") + (chest->IsOpened() ? "yes" : "no") + " holds " +
                    Listed(chest->items));
            TapWorld(chest->get_Position(), "chest");
            break;
        case 1:
            TapWorld(chest->get_Position(), "chest again");
            break;
        case 2:
            // Waits for the transfer panel to receive the chest's items, however long the approach
            // takes.
            if (!transfer->containerItems)
                return;
            LogLine("Transfer " + Listed(transfer->containerItems));
            PE::Application::Quit();
            ++step;
            break;
        default:
            break;
        }
    }

    // Raised by Wait and by the two endings; both lists of steps expect it to start at 0.
    int32_t step;
    float waitUntil;
    bool battleSeen;
    Ref<System::String> shownNode;

    friend struct brenic::Describe<ExploreScript>;
};

PLIMO_DESCRIBE(ExploreScript, kMarrowtideTestsImage, "", "ExploreScript")
{
    d.Field("player", &ExploreScript::player, brenic::kFieldPublic)
        .Field("manager", &ExploreScript::manager, brenic::kFieldPublic)
        .Field("chest", &ExploreScript::chest, brenic::kFieldPublic)
        .Field("elder", &ExploreScript::elder, brenic::kFieldPublic)
        .Field("trader", &ExploreScript::trader, brenic::kFieldPublic)
        .Field("boar", &ExploreScript::boar, brenic::kFieldPublic)
        .Field("transfer", &ExploreScript::transfer, brenic::kFieldPublic)
        .Field("choice", &ExploreScript::choice, brenic::kFieldPublic)
        .Field("trade", &ExploreScript::trade, brenic::kFieldPublic)
        .Field("taps", &ExploreScript::taps, brenic::kFieldPublic)
        .Field("hudCamera", &ExploreScript::hudCamera, brenic::kFieldPublic)
        .Field("groundPoint", &ExploreScript::groundPoint, brenic::kFieldPublic)
        .Field("reopenOnly", &ExploreScript::reopenOnly, brenic::kFieldPublic)
        .Field("step", &ExploreScript::step)
        .Field("waitUntil", &ExploreScript::waitUntil)
        .Field("battleSeen", &ExploreScript::battleSeen)
        .Field("shownNode", &ExploreScript::shownNode);
    // Start looks these four up by name and argument count, so a new handler needs an entry here
    // before it can be subscribed.
    d.Method("OnGroundTapped", &ExploreScript::OnGroundTapped);
    d.Method("OnTargetTapped", &ExploreScript::OnTargetTapped);
    d.Method("OnChestOpened", &ExploreScript::OnChestOpened);
    d.Method("OnModeChanged", &ExploreScript::OnModeChanged);
}
