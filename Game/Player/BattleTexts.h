/*
 * Wording kept as inline constants, so the sources that include it share one definition of each
 * text.
 */
#pragma once

// The texts the battle turn shows the player.

namespace Marrowtide::BattleTexts
{
inline constexpr const char* kBattleStart = "Battle!";
inline constexpr const char* kBattleEnd = "The battle is over";
inline constexpr const char* kMiss = "Miss";
// A pattern, not finished text: with 25 put in for {0} it reads "+25 XP".
inline constexpr const char* kExperience = "+{0} XP";
inline constexpr const char* kNoPoints = "Not enough action points";
inline constexpr const char* kNoAmmunition = "No ammunition";
inline constexpr const char* kOverload = "I am carrying too much";
inline constexpr const char* kCannotAct = "I cannot do that";
inline constexpr const char* kMarker = "{0}";
} // namespace Marrowtide::BattleTexts
