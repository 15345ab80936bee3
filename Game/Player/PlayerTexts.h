#pragma once

#include <cstdint>

// The player unit's own texts and names: message and line formats and the two delayed methods the HUD's
// delayed buttons name. The menu scene's name is the game settings' one.

namespace Marrowtide::PlayerTexts
{
inline constexpr const char* kSeparator = ", {0}";
inline constexpr const char* kMessage = "{0}";
inline constexpr const char* kPlus = "+{0}";
// The methods the two delayed buttons invoke: leaving for the menu, and the scene again.
inline constexpr const char* kFirstDelayedMethod = "LeaveScene";
inline constexpr const char* kSecondDelayedMethod = "Defeat";
inline constexpr float kDelayedButtonSeconds = 2.0f;
inline constexpr float kLeaveFadeSeconds = 5.0f;
inline constexpr int32_t kReputationStyle = 3;
// Over the fallen warden until the scene brings him back at the respawn point.
inline constexpr const char* kDefeatLine = "Defeated";
} // namespace Marrowtide::PlayerTexts
