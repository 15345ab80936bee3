/*
 * Plays a battle through from setup to the removal of the first creature's body. Awake subscribes
 * the handlers, the first two Update calls set up the save, the leader and the units, and from
 * there the events lead: mode changes switch the units' states, and the leader's turns time the
 * two killing hits. The end of the battle stores its frame in felledAt, which hands control back
 * to Update for the wait by the body, the hero's move away and the quit.
 */
#include "Game/AI/StateUnit.h"
#include "Game/Characters/Creature.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/SaveData.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/World/EncounterManager.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cstdio>
#include <string>

using brenic::Ref;
using Marrowtide::EncounterManager;
using Marrowtide::Exists;
using Marrowtide::StateUnit;
namespace PE = PlimoEngine;

// Stands in for the scene's spawner, the mode hooks and the player's finishing blow: it binds the ranger
// to the saved progress, hands the creatures to their units roaming, puts them into their fighting state
// while a battle lasts and into their idle one after it, then fells the first creature and, once its
// body has lain a while, takes the ranger far off. It writes the encounter's events, each step and death,
// and quits when the body is gone.
class CreatureFightScript : public PE::MonoBehaviour
{
    PLIMO_CLASS(CreatureFightScript, PE::MonoBehaviour)
public:
    Ref<EncounterManager> manager;
    Ref<Marrowtide::Unit> leader;
    Ref<Marrowtide::SaveData> save;
    Ref<Marrowtide::PlayerCharacter> hero;
    Ref<StateUnit> first;
    Ref<StateUnit> second;
    PE::Vector3 farAway;

private:
    template <typename D>
    Ref<D> Handler(const char* method, int arguments)
    {
        return brenic::NewDelegate<D>(
            Ref<System::Object>(this),
            brenic::FindMethod(brenic::ClassOf<CreatureFightScript>(), method, arguments));
    }
    // Subscribing here comes before Update sets the leader, so the events that follow from that
    // are heard. Both units must already have a character with a mover, as neither is tested.
    void Awake()
    {
        manager->add_TurnStarted(Handler<EncounterManager::UnitHandler>("OnTurnStarted", 2));
        manager->add_ModeChanged(Handler<EncounterManager::ModeHandler>("OnModeChanged", 2));
        for (Ref<StateUnit> unit : {first, second})
        {
            unit->character->mover->add_PointReached(
                Handler<Marrowtide::NavMover::MoverHandler>("OnPointReached", 1));
            unit->character->add_Died(Handler<Marrowtide::Combatant::CombatantHandler>("OnDied", 1));
        }
        // Taken while the creature still exists, because the last log line needs the name once the
        // object is gone.
        body = first->character->get_gameObject();
        bodyName = first->get_name();
    }
    static std::string NameOf(Ref<PE::Object> object)
    {
        return brenic::Strings::ToUtf8(object->get_name()).c_str();
    }
    float HeroDistanceTo(PE::Vector3 point)
    {
        // Height is left out: a hero 3 away along x, 4 along z and 2 higher gives 5.00.
        const PE::Vector3 away = PE::Vector3::op_Subtraction(hero->get_Position(), point);
        return PE::Vector3{away.x, 0.0f, away.z}.get_magnitude();
    }
    void Update()
    {
        ++frames;
        if (frames == 1)
        {
            save->SetCharacter(hero);
            manager->SetLeader(leader);
        }
        else if (frames == 2)
        {
            for (Ref<StateUnit> unit : {first, second})
            {
                // The unit becomes the character's controller before it gets a state. State 1 is
                // the roaming one, 2 the fighting one and 0 the idle one.
                unit->character->SetController(unit);
                unit->SetStateByNumber(1);
            }
        }
        // Zero means there is no body to wait for, either because the battle hasn't ended or
        // because the removal has been reported.
        if (felledAt == 0)
            return;
        // The reference in body is never cleared, so it is Exists that tells whether the object is
        // still there. It is asked before the block below, which reads the body's transform.
        if (!Exists(body))
        {
            char line[96];
            std::snprintf(line, sizeof line, "Despawned %s with the leader %.2f away",
                          brenic::Strings::ToUtf8(bodyName).c_str(),
                          static_cast<double>(HeroDistanceTo(bodyAt)));
            LogLine(line);
            PE::Application::Quit();
            // Back to zero, so updates that still come before the program ends stop at the check
            // above and don't log again.
            felledAt = 0;
            return;
        }
        // The body's lifetime is half a second: it stays while the ranger stands by it.
        if (frames == felledAt + 60)
        {
            // A battle that ended at frame 300 gets here at 360. The position is stored because
            // the final distance is worked out when the transform is no longer there to ask.
            bodyAt = body->get_transform()->get_position();
            char line[96];
            std::snprintf(line, sizeof line, "Body stays with the leader %.2f away",
                          static_cast<double>(HeroDistanceTo(bodyAt)));
            LogLine(line);
            hero->set_Position(farAway);
        }
    }
    void OnTurnStarted(Ref<EncounterManager>, Ref<Marrowtide::Unit> unit)
    {
        LogLine("TurnStarted " + NameOf(unit));
        // The two in reach hold the battle into the next round: the boar is felled as it begins, and
        // the wolf, come up to the ranger, fights on until it is felled as the round after begins.
        if (!PE::Object::op_Equality(unit, leader))
            return;
        ++leaderTurns;
        if (leaderTurns == 2 || leaderTurns == 3)
        {
            Ref<Marrowtide::Creature> felled = (leaderTurns == 2 ? first : second)->character;
            // The amount is the creature's full health, so the hit is sized without asking how
            // much it has left.
            felled->TakeHit(Marrowtide::DamageRecord::New(felled->maxHealth, 1, hero->get_Position(), 0));
        }
    }
    void OnModeChanged(Ref<EncounterManager>, int32_t mode)
    {
        if (mode == 2)
        {
            LogLine("BattleStarted by " + NameOf(brenic::As<StateUnit>(manager->get_Initiator())));
            fought = true;
            first->SetStateByNumber(2);
            second->SetStateByNumber(2);
            return;
        }
        // Changes before the first battle are passed over, and so are those during the wait by the
        // body, which would otherwise move felledAt and start the wait again. Modes 1, 2, 1 give
        // nothing, the start and the end.
        if (!fought || felledAt != 0)
            return;
        LogLine("BattleEnded");
        first->SetStateByNumber(0);
        second->SetStateByNumber(0);
        // This is the frame the battle ended in, not the one in which a creature died.
        felledAt = frames;
    }
    void OnPointReached(Ref<Marrowtide::NavMover> mover)
    {
        const PE::Vector3 at = mover->get_Position();
        char line[96];
        // snprintf cuts the text to the buffer, so a very long name shortens the line instead of
        // running past the end.
        std::snprintf(line, sizeof line, "PointReached %s %.2f %.2f", NameOf(mover->get_gameObject()).c_str(),
                      static_cast<double>(at.x), static_cast<double>(at.z));
        LogLine(line);
    }
    void OnDied(Ref<Marrowtide::Combatant> combatant)
    {
        const PE::Vector3 at = combatant->get_Position();
        const PE::Vector3 from = hero->get_Position();
        char line[128];
        std::snprintf(line, sizeof line, "Died %s at %.2f %.2f %.2f, the leader at %.2f %.2f %.2f",
                      NameOf(combatant->get_gameObject()).c_str(), static_cast<double>(at.x),
                      static_cast<double>(at.y), static_cast<double>(at.z), static_cast<double>(from.x),
                      static_cast<double>(from.y), static_cast<double>(from.z));
        LogLine(line);
    }

    Ref<PE::GameObject> body;
    Ref<System::String> bodyName;
    PE::Vector3 bodyAt;
    int32_t frames;
    int32_t felledAt;
    int32_t leaderTurns;
    bool fought;

    friend struct brenic::Describe<CreatureFightScript>;
};

PLIMO_DESCRIBE(CreatureFightScript, kMarrowtideTestsImage, "", "CreatureFightScript")
{
    d.Field("manager", &CreatureFightScript::manager, brenic::kFieldPublic)
        .Field("leader", &CreatureFightScript::leader, brenic::kFieldPublic)
        .Field("save", &CreatureFightScript::save, brenic::kFieldPublic)
        .Field("hero", &CreatureFightScript::hero, brenic::kFieldPublic)
        .Field("first", &CreatureFightScript::first, brenic::kFieldPublic)
        .Field("second", &CreatureFightScript::second, brenic::kFieldPublic)
        .Field("farAway", &CreatureFightScript::farAway, brenic::kFieldPublic)
        .Field("body", &CreatureFightScript::body)
        .Field("bodyName", &CreatureFightScript::bodyName)
        .Field("bodyAt", &CreatureFightScript::bodyAt)
        .Field("frames", &CreatureFightScript::frames)
        .Field("felledAt", &CreatureFightScript::felledAt)
        .Field("leaderTurns", &CreatureFightScript::leaderTurns)
        .Field("fought", &CreatureFightScript::fought);
    // The names and parameter counts must agree with those Awake gives to Handler, which finds its
    // methods through them.
    d.Method("OnTurnStarted", &CreatureFightScript::OnTurnStarted);
    d.Method("OnModeChanged", &CreatureFightScript::OnModeChanged);
    d.Method("OnPointReached", &CreatureFightScript::OnPointReached);
    d.Method("OnDied", &CreatureFightScript::OnDied);
}
