/*
 * Drives the effects scene by events. Awake subscribes four handlers, Start sets the mode and
 * applies the effects, and from then on the script acts only when the manager or one of the
 * characters raises an event. Turn events tick the rooted character's effects, whose release comes
 * back through OnConditionBChanged, while the victim's end arrives through OnDied. Both paths meet
 * in FinishWhenDone, which schedules the exit.
 */
#include "Game/Characters/NpcCharacter.h"
#include "Game/Effects/DamageOverTimeEffect.h"
#include "Game/Effects/RootEffect.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/World/EncounterManager.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cstdio>
#include <string>

using brenic::Ref;
using Marrowtide::Character;
using Marrowtide::Combatant;
using Marrowtide::EncounterManager;

// Puts the scene in exploration, bleeds one character and roots another with the scene's effect prefabs,
// and stands in for the battle turns that tick a character's effects: each exploration turn ticks the
// rooted one's. It writes the two characters' events and quits once the bleeding one died and the other
// walks free again.
class EffectScript : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(EffectScript, PlimoEngine::MonoBehaviour)
public:
    Ref<EncounterManager> manager;
    Ref<Marrowtide::DamageOverTimeEffect> bleeding;
    Ref<Marrowtide::RootEffect> snare;
    Ref<Marrowtide::NpcCharacter> victim;
    Ref<Marrowtide::NpcCharacter> rooted;
    Ref<Marrowtide::GameBehaviour> crate;

private:
    // Builds a delegate of type D bound to this object by looking the method up by name and
    // argument count. Both must agree with a method described at the end of the file and with the
    // delegate's own signature: "OnDied" goes with 1, "OnHealthChanged" with 2.
    template <typename D>
    Ref<D> Handler(const char* method, int32_t arguments)
    {
        return brenic::NewDelegate<D>(Ref<System::Object>(this),
                                      brenic::FindMethod(brenic::ClassOf<EffectScript>(), method, arguments));
    }
    // Subscribing here, ahead of Start, means that events raised while the effects are being
    // applied are logged too.
    void Awake()
    {
        manager->add_TurnCountAdvanced(Handler<EncounterManager::ModeHandler>("OnTurnCountAdvanced", 2));
        victim->add_HealthChanged(Handler<Combatant::HealthHandler>("OnHealthChanged", 2));
        victim->add_Died(Handler<Combatant::CombatantHandler>("OnDied", 1));
        rooted->add_ConditionBChanged(Handler<Character::FlagHandler>("OnConditionBChanged", 2));
    }
    void Start()
    {
        manager->SetMode(1);
        Marrowtide::DamageOverTimeEffect::Apply(bleeding, victim);
        LogLine(std::string("Rooted ") + (Marrowtide::RootEffect::Apply(snare, rooted) ? "true" : "false"));
        // A second snare in the same turn starts the count again instead of stacking.
        Marrowtide::RootEffect::Apply(snare, rooted);
        // Read after both applications: with no other effect on the character, a stacked snare
        // would show as 2 instead of 1.
        LogLine("Effects on the rooted " + std::to_string(rooted->get_Effects()->get_Count()));
        // A crate is no character: nothing is put on it.
        LogLine(std::string("Crate rooted ") +
                (Marrowtide::RootEffect::Apply(snare, crate) ? "true" : "false"));
    }
    void OnTurnCountAdvanced(Ref<EncounterManager>, int32_t count)
    {
        // Logged before the tick, so that a ConditionBChanged line raised by the tick follows the
        // turn it belongs to.
        LogLine("TurnCountAdvanced " + std::to_string(count));
        rooted->TickEffects();
    }
    void OnHealthChanged(Ref<Combatant>, float fraction)
    {
        char line[64];
        std::snprintf(line, sizeof line, "HealthChanged %.3f", static_cast<double>(fraction));
        LogLine(line);
    }
    void OnDied(Ref<Combatant> combatant)
    {
        LogLine(std::string("Died ") + brenic::Strings::ToUtf8(combatant->get_name()).c_str());
        died = true;
        FinishWhenDone();
    }
    void OnConditionBChanged(Ref<Character> character, bool value)
    {
        LogLine(std::string("ConditionBChanged ") + brenic::Strings::ToUtf8(character->get_name()).c_str() +
                (value ? " true" : " false"));
        // Follows the latest value instead of latching: being rooted (true) gives freed = false,
        // and the release (false) gives freed = true.
        freed = !value;
        FinishWhenDone();
    }
    // Called from both handlers because either event may come last; the earlier one finds the
    // other flag still unset and does nothing. Invoke finds Finish by its name, and the half
    // second leaves room for events that are still to be logged.
    void FinishWhenDone()
    {
        if (died && freed)
            Invoke(brenic::Strings::FromUtf8("Finish"), 0.5f);
    }
    void Finish() { PlimoEngine::Application::Quit(); }

    bool died;
    bool freed;

    friend struct brenic::Describe<EffectScript>;
};

PLIMO_DESCRIBE(EffectScript, kMarrowtideTestsImage, "", "EffectScript")
{
    d.Field("manager", &EffectScript::manager, brenic::kFieldPublic)
        .Field("bleeding", &EffectScript::bleeding, brenic::kFieldPublic)
        .Field("snare", &EffectScript::snare, brenic::kFieldPublic)
        .Field("victim", &EffectScript::victim, brenic::kFieldPublic)
        .Field("rooted", &EffectScript::rooted, brenic::kFieldPublic)
        .Field("crate", &EffectScript::crate, brenic::kFieldPublic)
        .Field("died", &EffectScript::died)
        .Field("freed", &EffectScript::freed);
    // Handler and Invoke find methods by these strings, so renaming a method means changing its
    // entry here and the name passed at the call.
    d.Method("OnTurnCountAdvanced", &EffectScript::OnTurnCountAdvanced);
    d.Method("OnHealthChanged", &EffectScript::OnHealthChanged);
    d.Method("OnDied", &EffectScript::OnDied);
    d.Method("OnConditionBChanged", &EffectScript::OnConditionBChanged);
    d.Method("Finish", &EffectScript::Finish);
}
