/*
 * Turns the events of a walker and of a target into log lines, so that a run's output shows what
 * happened and in which order. Awake subscribes three handlers, and from then on each event writes
 * one line through LogLine. The handlers are found by name, so the strings in Awake, the method
 * names and the describe block have to agree.
 */
#include "Game/Characters/Character.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

#include <cstdio>
#include <string>

using brenic::Ref;
using Marrowtide::Combatant;

// Writes each point the walker reaches, with where it stands, and what the target's events carry.
class BattleLog : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(BattleLog, PlimoEngine::MonoBehaviour)
public:
    brenic::Ref<Marrowtide::NavMover> walker;
    brenic::Ref<Combatant> target;

    void OnPointReached(Ref<Marrowtide::NavMover> mover)
    {
        const PlimoEngine::Vector3 at = mover->get_Position();
        // For x 3 and z -1.5 the line is "PointReached 3.00 -1.50"; snprintf cuts a longer one to
        // 63 characters.
        char text[64];
        std::snprintf(text, sizeof text, "PointReached %.2f %.2f", at.x, at.z);
        LogLine(text);
    }
    void OnDamaged(Ref<Combatant>, Marrowtide::DamageRecord record)
    {
        LogLine("Damaged " + FloatText(record.amount) + " type " + std::to_string(record.attackType));
    }
    // The fraction comes with the event, but the points are read from the combatant while the
    // event is handled.
    void OnHealthChanged(Ref<Combatant> combatant, float fraction)
    {
        LogLine("HealthChanged " + FloatText(fraction) + " points " +
                std::to_string(combatant->GetHealthPoints()));
    }

private:
    // The lookup takes the name and the argument count, so a changed parameter list needs its
    // count changed in Awake too.
    template <typename D>
    Ref<D> Handler(const char* method, int32_t arguments)
    {
        return brenic::NewDelegate<D>(Ref<System::Object>(this),
                                      brenic::FindMethod(brenic::ClassOf<BattleLog>(), method, arguments));
    }
    // Before any script's Start, which may begin the turn.
    void Awake()
    {
        walker->add_PointReached(Handler<Marrowtide::NavMover::MoverHandler>("OnPointReached", 1));
        target->add_Damaged(Handler<Combatant::DamageHandler>("OnDamaged", 2));
        target->add_HealthChanged(Handler<Combatant::HealthHandler>("OnHealthChanged", 2));
    }
};

PLIMO_DESCRIBE(BattleLog, kMarrowtideTestsImage, "", "BattleLog")
{
    d.Field("walker", &BattleLog::walker, brenic::kFieldPublic)
        .Field("target", &BattleLog::target, brenic::kFieldPublic);
    d.Method("OnPointReached", &BattleLog::OnPointReached);
    d.Method("OnDamaged", &BattleLog::OnDamaged);
    d.Method("OnHealthChanged", &BattleLog::OnHealthChanged);
}
