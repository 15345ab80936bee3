/*
 * Logs a game's progress across separate launches, with the save data deciding which part this
 * launch plays. Awake reads the save index and state to settle the launch number, then subscribes
 * to the flow's start and the spawner's spawns, whose handlers write what was placed. Update
 * counts frames: at one set frame it runs the launch's act and logs the recovery container, at
 * another it quits. The objects it watches and both frame numbers are public fields, to be filled
 * in before Awake and Update use them.
 */
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/GameFlow.h"
#include "Game/Flow/SaveData.h"
#include "Game/Items/StorageContainer.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Progress/ItemCatalogue.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/World/ItemCache.h"
#include "Game/World/UnitSpawner.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <map>
#include <string>

using brenic::Ref;
using Marrowtide::Exists;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

// Plays the three launches of a run on one preference store. The first starts a new game on difficulty
// 1, and before quitting moves the spawned raider and gives it a coin. The second, a run in progress,
// gives the hero ten trinkets and kills it. The third follows the defeat. Each writes where the key items
// are, what the raider spawner placed and what the recovery container holds.
class RunLog : public PE::MonoBehaviour
{
    PLIMO_CLASS(RunLog, PE::MonoBehaviour)
public:
    Ref<M::GameFlow> flow;
    Ref<M::UnitSpawner> spawner;
    Ref<M::StorageContainer> recovery;
    Ref<M::PlayerUnit> player;
    // Must fall after the spawner has its unit on the first launch, since Act uses that unit
    // without a check.
    int32_t actAtFrame;
    int32_t quitAtFrame;

    void OnStarted(Ref<M::GameFlow> started)
    {
        Ref<M::Mission::ItemList> keyItems = started->mission->keyItems;
        for (int32_t i = 0; i < keyItems->get_Count(); ++i)
        {
            std::string where = "nowhere";
            // The two placed lists run in parallel: entry p of one is the item, entry p of the
            // other the cache holding it. Matching is by kind, and the loop doesn't stop at a
            // match, so with several the last cache is named; with none it stays "nowhere".
            for (int32_t p = 0; p < started->placedItems->get_Count(); ++p)
                if (started->placedItems->get_Item(p)->IsSameKind(keyItems->get_Item(i)))
                    where = Text(started->placedCaches->get_Item(p)->get_name());
            LogLine("Key item " + Text(keyItems->get_Item(i)->get_name()) + " in " + where);
        }
        LogLine("Caches in use " + std::to_string(started->usedCaches->get_Count()));
    }
    void OnSpawned(Ref<M::UnitSpawner>, Ref<M::Character> unit)
    {
        const PE::Vector3 at = unit->get_Position();
        LogLine("Spawned " + Text(unit->get_name()) + " at " + FloatText(at.x) + " " + FloatText(at.z) +
                " with" + Items(unit->GetItems()));
    }

private:
    static std::string Text(Ref<System::String> text) { return brenic::Strings::ToUtf8(text).c_str(); }
    // " name count" for each kind, in name order.
    static std::string Items(Ref<M::Inventory::ItemList> items)
    {
        // The map both counts and sorts: Trinket, Coin, Trinket gives " Coin 1 Trinket 2". Each
        // entry brings its own leading space, so callers join the result straight onto their text.
        std::map<std::string, int> counts;
        for (int32_t i = 0; i < items->get_Count(); ++i)
            ++counts[Text(items->get_Item(i)->get_name())];
        std::string text;
        for (const auto& [name, count] : counts)
            text += " " + name + " " + std::to_string(count);
        return text.empty() ? " nothing" : text;
    }
    void LogRecovery()
    {
        LogLine("Recovery container holds " + std::to_string(recovery->get_Count()) + ":" +
                Items(recovery->items) + ", deaths " + std::to_string(M::GameFlow::get_DeathCount()) +
                ", state " + std::to_string(M::SaveData::get_State()));
    }

    void Awake()
    {
        LogLine("SaveIndex " + std::to_string(M::SaveData::get_SaveIndex()) + " state " +
                std::to_string(M::SaveData::get_State()));
        // A save index of 0 means launch 1 whatever the state; otherwise state 1 means launch 2
        // and any other state launch 3. This is read before StartNewGame, so the choice and the
        // line above reflect the store as this launch found it.
        launch = M::SaveData::get_SaveIndex() == 0 ? 1 : M::SaveData::get_State() == 1 ? 2 : 3;
        if (launch == 1)
            M::SaveData::StartNewGame(1, true);
        // Handlers are looked up by name and parameter count, so renaming one or changing its
        // parameters means changing this call and its entry in the description below.
        flow->add_Started(brenic::NewDelegate<M::GameFlow::FlowHandler>(
            Ref<System::Object>(this), brenic::FindMethod(brenic::ClassOf<RunLog>(), "OnStarted", 1)));
        spawner->add_Spawned(brenic::NewDelegate<M::UnitSpawner::SpawnHandler>(
            Ref<System::Object>(this), brenic::FindMethod(brenic::ClassOf<RunLog>(), "OnSpawned", 2)));
    }
    void Act()
    {
        Ref<M::ItemCatalogue> catalogue = M::ItemCatalogue::get_Instance();
        if (launch == 1)
        {
            Ref<M::Character> raider = spawner->unit;
            raider->set_Position(PE::Vector3::New(12, 0, 5));
            raider->AddItem(catalogue->FindByName(brenic::Strings::FromUtf8("Coin"))->Spawn());
            LogLine("Raider moved");
        }
        else if (launch == 2)
        {
            Ref<M::PlayerCharacter> hero = player->get_Character();
            for (int32_t i = 0; i < 10; ++i)
                hero->AddItem(catalogue->FindByName(brenic::Strings::FromUtf8("Trinket"))->Spawn());
            // Written before the hit, so the log has what he carried into it, to compare with the
            // recovery line that follows.
            LogLine("Hero carries" + Items(hero->GetItems()));
            hero->TakeHit(M::DamageRecord::New(1000.0f, 0, hero->get_Position(), 0));
        }
        // Runs on every launch; on the third it is all that Act does.
        LogRecovery();
    }
    void Update()
    {
        ++frames;
        // Equality makes each step happen on a single frame. If both numbers are the same, the act
        // still comes before the quit.
        if (frames == actAtFrame)
            Act();
        if (frames == quitAtFrame)
            PE::Application::Quit();
    }

    int32_t launch;
    int32_t frames;

    friend struct brenic::Describe<RunLog>;
};

PLIMO_DESCRIBE(RunLog, kMarrowtideTestsImage, "", "RunLog")
{
    d.Field("flow", &RunLog::flow, brenic::kFieldPublic)
        .Field("spawner", &RunLog::spawner, brenic::kFieldPublic)
        .Field("recovery", &RunLog::recovery, brenic::kFieldPublic)
        .Field("player", &RunLog::player, brenic::kFieldPublic)
        .Field("actAtFrame", &RunLog::actAtFrame, brenic::kFieldPublic)
        .Field("quitAtFrame", &RunLog::quitAtFrame, brenic::kFieldPublic)
        .Field("launch", &RunLog::launch)
        .Field("frames", &RunLog::frames);
    // Act and LogRecovery are called directly from C++, so they need no entry here, unlike the
    // handlers found by name.
    d.Method("OnStarted", &RunLog::OnStarted);
    d.Method("OnSpawned", &RunLog::OnSpawned);
    d.Method("Awake", &RunLog::Awake);
    d.Method("Update", &RunLog::Update);
}
