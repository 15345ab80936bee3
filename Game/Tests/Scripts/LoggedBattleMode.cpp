/*
 * Logs each attack callback and then passes it on unchanged to the base class, so the battle runs
 * on as it would without the log.
 */
#include "Game/Player/BattleMode.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;

// The player's battle mode writing how its attacks went, before it handles them as the game does.
class LoggedBattleMode : public Marrowtide::BattleMode
{
    PLIMO_CLASS(LoggedBattleMode, Marrowtide::BattleMode)
public:
    void OnAttackResolved(int32_t outcome, Ref<Marrowtide::Combatant> hit,
                          const Marrowtide::DamageRecord& record) override
    {
        // Written before the base call, so the action points are those held before the base class
        // handles the outcome.
        LogLine("OnAttackResolved " + std::to_string(outcome) + " amount " + FloatText(record.amount) +
                " action points " + std::to_string(actionPoints));
        BattleMode::OnAttackResolved(outcome, hit, record);
    }
    void OnAttackFinished(Ref<Marrowtide::Combatant> hit) override
    {
        LogLine("OnAttackFinished");
        BattleMode::OnAttackFinished(hit);
    }
};

// Empty because the class adds no fields, and its two methods are reached as virtual overrides.
PLIMO_DESCRIBE(LoggedBattleMode, kMarrowtideTestsImage, "", "LoggedBattleMode")
{
}
