/*
 * Writes a combat behaviour's attack results to the test log and ends the run. When an attack
 * resolves, the outcome, damage amount and remaining action points go out first, then the clip on
 * the striking weapon's audio source. The finish handler logs once more and quits. Neither
 * override calls its base version, so the base handling of both events does not run here.
 */
#include "Game/Tests/Scripts/LoggedCombatBehaviour.h"

#include "Game/AI/NpcUnit.h"
#include "Game/Characters/Character.h"
#include "Game/Combat/StrikeWeapon.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;

void LoggedCombatBehaviour::OnAttackResolved(int32_t outcome, Ref<Marrowtide::Combatant>,
                                             const Marrowtide::DamageRecord& record)
{
    LogLine("OnAttackResolved " + std::to_string(outcome) + " amount " + FloatText(record.amount) +
            " action points " + std::to_string(actionPoints));
    Ref<Marrowtide::StrikeWeapon> weapon = brenic::As<Marrowtide::StrikeWeapon>(Self()->GetCurrentWeapon());
    if (weapon)
    {
        // A source without a clip still gives a line, "Played nothing of 0 s".
        Ref<PlimoEngine::AudioClip> clip = weapon->audioSource->get_clip();
        LogLine(std::string("Played ") +
                (clip ? brenic::Strings::ToUtf8(clip->get_name()).c_str() : "nothing") + " of " +
                (clip ? FloatText(clip->get_length()) : "0") + " s");
    }
}

void LoggedCombatBehaviour::OnAttackFinished(Ref<Marrowtide::Combatant>)
{
    LogLine("OnAttackFinished");
    PlimoEngine::Application::Quit();
}

PLIMO_DESCRIBE(LoggedCombatBehaviour, kMarrowtideTestsImage, "", "LoggedCombatBehaviour")
{
}
