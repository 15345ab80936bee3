#include "Game/AI/CombatBehaviour.h"
#include "Game/AI/NpcUnit.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/HubScreen.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiStateIcon.h"
#include "Game/Interface/UiTapSimulator.h"
#include "Game/Interface/UiTintVisuals.h"
#include "Game/Player/BattleMode.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Tests/Scripts/HudPoint.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/World/EncounterManager.h"
#include "Game/World/TargetRegistry.h"
#include "Game/World/TurnToken.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cstdio>
#include <string>

using brenic::Ref;
using Marrowtide::BattleMode;
using Marrowtide::EncounterManager;
using Marrowtide::Unit;
namespace PE = PlimoEngine;

// Plays the player's side of the battle scene through the tap simulator, as a player would: it stands in
// for the scene's spawner (binding the warden to the saved progress, making the player unit the leader
// and giving the raider its unit) and starts the battle; in the player's turn it taps the ground, the
// preview, the raider twice, the first hit zone and the end-turn button, each once the one before has
// taken effect. It writes the points on the bar, the zone chances, the turn's end and the raider's
// action, and quits once the raider has acted.
class BattleTurnScript : public PE::MonoBehaviour
{
    PLIMO_CLASS(BattleTurnScript, PE::MonoBehaviour)
public:
    Ref<EncounterManager> manager;
    Ref<Marrowtide::SaveData> save;
    Ref<Marrowtide::PlayerUnit> player;
    Ref<BattleMode> mode;
    Ref<Marrowtide::PlayerCharacter> hero;
    Ref<Marrowtide::CombatBehaviour> enemy;
    Ref<Marrowtide::HubScreen> hud;
    Ref<Marrowtide::UiTapSimulator> taps;
    Ref<PE::Camera> hudCamera;
    PE::Vector3 groundPoint;

private:
    template <typename D>
    Ref<D> Handler(const char* method, int32_t arguments)
    {
        return brenic::NewDelegate<D>(
            Ref<System::Object>(this),
            brenic::FindMethod(brenic::ClassOf<BattleTurnScript>(), method, arguments));
    }
    // The HUD point under the pixel where the main camera sees the world point.
    PE::Vector3 HudPointOver(PE::Vector3 world) { return MarrowtideTests::HudPointOver(hudCamera, world); }
    void Tap(PE::Vector3 hudPoint, const char* what)
    {
        LogLine(std::string("Tap ") + what);
        // A tap begins once its delay has run down, so it needs one.
        taps->ScheduleTap(hudPoint, 0.05f);
        waitUntil = PE::Time::get_time() + 0.6f;
        ++step;
    }
    // Per icon: N normal, A highlighted, B spent; hidden icons are left out.
    std::string Bar()
    {
        std::string marks;
        Ref<Marrowtide::UiIconRow::IconList> items = hud->actionPoints->items;
        for (int32_t i = 0; i < items->get_Count(); ++i)
            if (Ref<Marrowtide::UiStateIcon> icon = items->get_Item(i); !icon->hidden)
                marks += icon->markB ? 'B' : icon->markA ? 'A' : 'N';
        return marks;
    }
    void Awake() { manager->add_TurnStarted(Handler<EncounterManager::UnitHandler>("OnTurnStarted", 2)); }
    void Start()
    {
        Ref<Marrowtide::TargetRegistry> registry = Marrowtide::TargetRegistry::get_Instance();
        registry->add_GroundTapped(Handler<Marrowtide::TargetRegistry::PointHandler>("OnGroundTapped", 1));
        registry->add_TargetTapped(Handler<Marrowtide::TargetRegistry::TargetHandler>("OnTargetTapped", 1));
    }
    void OnGroundTapped(PE::Vector3 point)
    {
        char line[64];
        std::snprintf(line, sizeof line, "GroundTapped %.2f %.2f", point.x, point.z);
        LogLine(line);
    }
    void OnTargetTapped(Ref<Marrowtide::Interactable> target)
    {
        LogLine(std::string("TargetTapped ") + brenic::Strings::ToUtf8(target->get_name()).c_str());
    }
    void Update()
    {
        ++frames;
        if (frames == 1)
        {
            save->SetCharacter(hero);
            manager->SetLeader(player);
            enemyUnit = enemy->get_gameObject()->AddComponent<Marrowtide::NpcUnit>();
            enemyUnit->character = enemy->get_gameObject()->GetComponent<Marrowtide::NpcCharacter>();
            enemyUnit->primaryBehaviour = enemy;
            return;
        }
        if (frames == 2)
        {
            // The unit has started and follows its character's controller.
            hero->SetController(player);
            enemyUnit->character->SetController(enemyUnit);
            enemyUnit->SwitchBehaviour(1);
            return;
        }
        if (frames == 3)
        {
            LogLine("BattleStarted");
            manager->StartBattle(Ref<System::Object>(enemyUnit));
            return;
        }
        if (mode->actionPoints != shownPoints && mode->turn)
        {
            shownPoints = mode->actionPoints;
            LogLine("Points " + std::to_string(shownPoints) + " bar " + Bar());
        }
        WatchEnemy();
        if (PE::Time::get_time() < waitUntil)
            return;
        switch (step)
        {
        case 0:
            if (mode->state == BattleMode::kReady)
            {
                mode->turn->add_TurnEnded(Handler<Marrowtide::TurnToken::TokenHandler>("OnTurnEnded", 1));
                // The camera glides to the warden first.
                waitUntil = PE::Time::get_time() + 1.0f;
                ++step;
            }
            break;
        case 1:
            Tap(HudPointOver(groundPoint), "ground");
            break;
        case 2:
            LogLine("Preview " + std::to_string(mode->pathPreview->points->get_Count()) + " points bar " +
                    Bar());
            Tap(HudPointOver(mode->pathPreview->get_Position()), "preview");
            break;
        case 3:
            if (mode->state == BattleMode::kReady)
                Tap(HudPointOver(enemy->get_Position()), "raider");
            break;
        case 4:
            Tap(HudPointOver(enemy->get_Position()), "raider again");
            break;
        case 5:
            if (mode->state == BattleMode::kTargetChosen)
            {
                Ref<Marrowtide::UnitActionPanel> panel = hud->actionPanel;
                Ref<Marrowtide::ActionPage> page = panel->pages->get_Item(0);
                for (int32_t i = 0; i < page->GetButtonCount(); ++i)
                {
                    Ref<Marrowtide::UiLabelButtonVisual> visual =
                        brenic::As<Marrowtide::UiLabelButtonVisual>(page->buttons->get_Item(i)->visual);
                    LogLine("Zone " + std::to_string(i) + " chance " +
                            brenic::Strings::ToUtf8(visual->secondaryLabel->get_Text()).c_str());
                }
                Tap(page->buttons->get_Item(0)->GetPosition(), "zone 0");
            }
            break;
        case 6:
            if (mode->state == BattleMode::kReady)
                Tap((*hud->buttons)[2]->GetPosition(), "end turn");
            break;
        default:
            break;
        }
    }
    // The frame on which the raider's pending action has run.
    void WatchEnemy()
    {
        const bool pending = enemy->IsInvoking(brenic::Strings::FromUtf8("TakeAction"));
        if (enemyWaiting && !pending)
        {
            LogLine("Acting Raider");
            Invoke(brenic::Strings::FromUtf8("Finish"), 1.0f);
        }
        enemyWaiting = pending;
    }
    void OnTurnStarted(Ref<EncounterManager>, Ref<Unit> unit)
    {
        LogLine(std::string("TurnStarted ") + brenic::Strings::ToUtf8(unit->get_name()).c_str());
    }
    // The manager hands the same token to every unit; only the player's end is written.
    void OnTurnEnded(Ref<Marrowtide::TurnToken> token)
    {
        LogLine("TurnEnded");
        token->remove_TurnEnded(Handler<Marrowtide::TurnToken::TokenHandler>("OnTurnEnded", 1));
    }
    void Finish() { PE::Application::Quit(); }

    Ref<Marrowtide::NpcUnit> enemyUnit;
    int32_t frames;
    int32_t step;
    int32_t shownPoints;
    float waitUntil;
    bool enemyWaiting;

    friend struct brenic::Describe<BattleTurnScript>;
};

PLIMO_DESCRIBE(BattleTurnScript, kMarrowtideTestsImage, "", "BattleTurnScript")
{
    d.Field("manager", &BattleTurnScript::manager, brenic::kFieldPublic)
        .Field("save", &BattleTurnScript::save, brenic::kFieldPublic)
        .Field("player", &BattleTurnScript::player, brenic::kFieldPublic)
        .Field("mode", &BattleTurnScript::mode, brenic::kFieldPublic)
        .Field("hero", &BattleTurnScript::hero, brenic::kFieldPublic)
        .Field("enemy", &BattleTurnScript::enemy, brenic::kFieldPublic)
        .Field("hud", &BattleTurnScript::hud, brenic::kFieldPublic)
        .Field("taps", &BattleTurnScript::taps, brenic::kFieldPublic)
        .Field("hudCamera", &BattleTurnScript::hudCamera, brenic::kFieldPublic)
        .Field("groundPoint", &BattleTurnScript::groundPoint, brenic::kFieldPublic)
        .Field("enemyUnit", &BattleTurnScript::enemyUnit)
        .Field("frames", &BattleTurnScript::frames)
        .Field("step", &BattleTurnScript::step)
        .Field("shownPoints", &BattleTurnScript::shownPoints)
        .Field("waitUntil", &BattleTurnScript::waitUntil)
        .Field("enemyWaiting", &BattleTurnScript::enemyWaiting);
    d.Method("OnTurnStarted", &BattleTurnScript::OnTurnStarted);
    d.Method("OnTurnEnded", &BattleTurnScript::OnTurnEnded);
    d.Method("OnGroundTapped", &BattleTurnScript::OnGroundTapped);
    d.Method("OnTargetTapped", &BattleTurnScript::OnTargetTapped);
    d.Method("Finish", &BattleTurnScript::Finish);
}
