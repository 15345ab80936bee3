/*
 * Wraps a creature's combat handlers with log lines while leaving the fighting itself to the base
 * class. The turn is logged after the base call, because the line reports what that call decided.
 * Strikes and attack ends are logged before it, so their lines show the state in which the event
 * arrived.
 */
#include "Game/AI/CreatureCombatBehaviour.h"
#include "Game/AI/StateUnit.h"
#include "Game/Characters/Creature.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cstdio>
#include <string>

using brenic::Ref;

// A creature's fighting state that writes whether its turn was taken, each strike's outcome with the
// attack state's normalized time when it landed, and the end of each attack.
class LoggedCreatureCombatBehaviour : public Marrowtide::CreatureCombatBehaviour
{
    PLIMO_CLASS(LoggedCreatureCombatBehaviour, Marrowtide::CreatureCombatBehaviour)
public:
    void OnTurn(Ref<Marrowtide::StateUnit> unit_) override
    {
        const std::string name = Name();
        Marrowtide::CreatureCombatBehaviour::OnTurn(unit_);
        // A pending "Act" call after the base turn is taken as the sign that the creature engaged;
        // testing before that call would miss one scheduled by it.
        if (IsInvoking(brenic::Strings::FromUtf8("Act")))
            LogLine("Engaged " + name + " with " + std::to_string(actionPoints) + " points");
        else
            LogLine("Not engaged " + name);
    }
    void OnAttackResolved(int32_t outcome, Ref<Marrowtide::Combatant> attacked,
                          const Marrowtide::DamageRecord& record) override
    {
        Ref<Marrowtide::CharacterBody> body = get_Character()->driver;
        // Read ahead of the base handler, which could otherwise change the animator first. Layer 0
        // is the one asked.
        const float time = body->animator->GetCurrentAnimatorStateInfo(0).get_normalizedTime();
        char line[160];
        // The size limit cuts an overlong line at 159 characters instead of overrunning the
        // buffer.
        std::snprintf(line, sizeof line, "OnAttackResolved %s outcome %d amount %s at %.2f points %d",
                      Name().c_str(), outcome, FloatText(record.amount).c_str(), static_cast<double>(time),
                      actionPoints);
        LogLine(line);
        Marrowtide::CreatureCombatBehaviour::OnAttackResolved(outcome, attacked, record);
    }
    void OnAttackFinished(Ref<Marrowtide::Combatant> attacked) override
    {
        LogLine("OnAttackFinished " + Name());
        Marrowtide::CreatureCombatBehaviour::OnAttackFinished(attacked);
    }

private:
    std::string Name() { return brenic::Strings::ToUtf8(get_gameObject()->get_name()).c_str(); }
};

PLIMO_DESCRIBE(LoggedCreatureCombatBehaviour, kMarrowtideTestsImage, "", "LoggedCreatureCombatBehaviour")
{
}
