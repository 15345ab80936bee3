#pragma once

#include "Game/Core/FloatRange.h"
#include "Managed/PlimoEngine/Math/Vectors.h"

#include <cstdint>

// What the people's standing behaviours share: their state changes with a remembered state to return
// to, glancing around, the indicator, the sound cues and the start of a fight with the player.

namespace Marrowtide
{
class Character;
class NpcCharacter;
class NpcUnit;
class PlayerUnit;

namespace BehaviourSteps
{
constexpr int32_t kNoticedCue = 1;
constexpr int32_t kAlarmCue = 5;
// Plain points count as reached within this distance; spots use their own radius.
constexpr float kPointArrival = 0.2f;
// The player has walked away from a watching character once this far from where they stood.
constexpr float kWatchRelease = 1.0f;

// An equal state changes nothing, not even the remembered one.
inline void SetState(int32_t& state, int32_t& previousState, int32_t next, bool remember)
{
    if (next == state)
        return;
    if (remember)
        previousState = state;
    state = next;
}
// Back to the remembered state; when that is the current one, to the start.
inline void RestoreState(int32_t& state, int32_t previousState)
{
    if (state != previousState)
        state = previousState;
    else if (state != 0)
        state = 0;
}

// Turns slowly to a point a drawn angle to either side of the way the character faces.
void GlanceAside(brenic::Ref<Character> self, brenic::Ref<FloatRange> lookAngle);
// Counts the look timer down; once it ran out it is drawn again and the character glances.
void LookAround(brenic::Ref<Character> self, float& lookTimer, brenic::Ref<FloatRange> lookInterval, brenic::Ref<FloatRange> lookAngle,
                float elapsed);
void ShowIndicator(brenic::Ref<Character> self, bool alert);
void PlayCue(brenic::Ref<Character> self, int32_t cue);
// Whether the unit sees the player's aim point; false without a player.
bool SeesPlayer(brenic::Ref<NpcUnit> unit, brenic::Ref<Character> player);
// The player's unit turns the character hostile and starts the battle.
// The player's unit: the player character's controller, else the encounter's leader; null without either.
brenic::Ref<PlayerUnit> PlayerLeader(brenic::Ref<Character> player);
void StartFight(brenic::Ref<Character> player, brenic::Ref<NpcCharacter> self);
// The player's unit opens a conversation with the character, which offers its dialogue.
void StartConversation(brenic::Ref<Character> player, brenic::Ref<NpcCharacter> self);
// The player within the character's reach (horizontal).
bool WithinReach(brenic::Ref<Character> self, brenic::Ref<Character> player);
// A draw of the range, 0 while the scene left it out.
float Draw(brenic::Ref<FloatRange> range);
} // namespace BehaviourSteps
} // namespace Marrowtide
