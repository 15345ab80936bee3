/*
 * Walks a theft from a guarded chest through to battle and logs its stages. The first Update gives
 * the watchman his zone, controller and behaviour; later ones compare the alarm marks, his
 * attitude and the encounter mode with what was last seen, so that changes are written rather than
 * states. The taps are paced by step and waitUntil at the end of the same method, while the
 * opening of the chest comes in separately through its event. Nothing here ends the run on a
 * timeout: the quit waits for the battle.
 */
#include "Game/AI/ActivityZone.h"
#include "Game/AI/Behaviours/PatrolBehaviour.h"
#include "Game/AI/NpcUnit.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Interface/UiTapSimulator.h"
#include "Game/Items/LootChest.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Tests/Scripts/HudPoint.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/World/EncounterManager.h"
#include "Game/World/NavMover.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

// Stands in for the spawner of a watchman guarding the chest's zone: hands him his zone and his patrol.
// The player then walks to the chest through two taps and opens it; the script writes the zone's alarm
// marks and quits once the watchman has turned on the player and the battle has begun.
class ZoneAlarmScript : public PE::MonoBehaviour
{
    PLIMO_CLASS(ZoneAlarmScript, PE::MonoBehaviour)
public:
    Ref<M::PlayerUnit> player;
    Ref<M::EncounterManager> manager;
    Ref<M::LootChest> chest;
    Ref<M::PatrolBehaviour> watchman;
    Ref<M::ActivityZone> zone;
    Ref<M::UiTapSimulator> taps;
    Ref<PE::Camera> hudCamera;

private:
    // The HUD point under the pixel where the main camera sees the world point.
    PE::Vector3 HudPointOver(PE::Vector3 world) { return MarrowtideTests::HudPointOver(hudCamera, world); }
    // Projects the chest anew for each tap, since the camera may have moved since the last one.
    // Raising step and setting waitUntil here keeps Update from tapping again for 0.6 seconds.
    void TapChest(const std::string& what)
    {
        LogLine("Tap " + what);
        taps->ScheduleTap(HudPointOver(chest->get_Position()), 0.05f);
        waitUntil = PE::Time::get_time() + 0.6f;
        ++step;
    }
    void Start()
    {
        // The event is declared on the base container, so the handler takes a StorageContainer; it
        // ignores that argument and asks the chest field instead.
        chest->add_Opened(brenic::NewDelegate<M::StorageContainer::ContainerHandler>(
            Ref<System::Object>(this), brenic::FindMethod(brenic::ClassOf<ZoneAlarmScript>(), "OnChestOpened", 1)));
    }
    void OnChestOpened(Ref<M::StorageContainer>)
    {
        LogLine(std::string("Chest opened, watched by the zone ") + (chest->get_WatchedByZone() ? "yes" : "no"));
    }
    void Update()
    {
        if (++frames == 1)
        {
            // The zone and the controller are in place before the behaviour is switched, so it
            // does not start without them.
            watchman->set_Zone(zone);
            Ref<M::NpcUnit> unit = watchman->GetComponent<M::NpcUnit>();
            unit->character->SetController(unit);
            unit->SwitchBehaviour(1);
        }
        const int32_t marks = zone->alarms->get_Count();
        // A rise or a fall in the count is written, but a count that stays the same is not.
        if (marks != shownMarks)
        {
            LogLine("Alarm marks " + std::to_string(marks));
            if (Ref<M::PlayerCharacter> hero = player->get_Character(); Exists(hero))
            {
                const PE::Vector3 from = hero->get_Position();
                const PE::Vector3 to = chest->get_Position();
                LogLine("Player from the chest " +
                        FloatText(PE::Vector2::New(from.x - to.x, from.z - to.z).get_magnitude()));
            }
        }
        shownMarks = marks;
        Ref<M::NpcCharacter> guard = watchman->GetComponent<M::NpcUnit>()->character;
        // An attitude of zero is not yet hostile. The flag keeps the line from repeating and stays
        // set even if the attitude recovers.
        if (!alarmed && guard->attitude < 0)
        {
            alarmed = true;
            LogLine("Watchman turned hostile");
        }
        // Tested after the attitude, so a battle that begins in the frame he turns is still
        // noticed in that same Update, with the two lines in order. A battle begun without his
        // turning hostile does not end the run.
        if (alarmed && manager->get_Mode() == 2 && !quitting)
        {
            quitting = true;
            LogLine("Battle begun by the watchman");
            PE::Application::Quit();
        }
        // This return stands last so that waiting between taps holds up none of the logging above.
        if (!Exists(player->get_Character()) || PE::Time::get_time() < waitUntil)
            return;
        // After the second tap step is 2 and neither branch matches, so no third tap follows.
        if (step == 0)
            TapChest("chest");
        else if (step == 1)
            TapChest("chest again");
    }

    int32_t frames;
    int32_t step;
    int32_t shownMarks;
    // In engine time; a starting value of zero leaves the first tap waiting for nothing but the
    // player's character.
    float waitUntil;
    bool alarmed;
    bool quitting;

    friend struct brenic::Describe<ZoneAlarmScript>;
};

PLIMO_DESCRIBE(ZoneAlarmScript, kMarrowtideTestsImage, "", "ZoneAlarmScript")
{
    d.Field("player", &ZoneAlarmScript::player, brenic::kFieldPublic)
        .Field("manager", &ZoneAlarmScript::manager, brenic::kFieldPublic)
        .Field("chest", &ZoneAlarmScript::chest, brenic::kFieldPublic)
        .Field("watchman", &ZoneAlarmScript::watchman, brenic::kFieldPublic)
        .Field("zone", &ZoneAlarmScript::zone, brenic::kFieldPublic)
        .Field("taps", &ZoneAlarmScript::taps, brenic::kFieldPublic)
        .Field("hudCamera", &ZoneAlarmScript::hudCamera, brenic::kFieldPublic)
        .Field("frames", &ZoneAlarmScript::frames)
        .Field("step", &ZoneAlarmScript::step)
        .Field("shownMarks", &ZoneAlarmScript::shownMarks)
        .Field("waitUntil", &ZoneAlarmScript::waitUntil)
        .Field("alarmed", &ZoneAlarmScript::alarmed)
        .Field("quitting", &ZoneAlarmScript::quitting);
    d.Method("OnChestOpened", &ZoneAlarmScript::OnChestOpened);
}
