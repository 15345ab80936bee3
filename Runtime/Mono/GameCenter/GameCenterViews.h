#pragma once

#include <cstdint>

// The kit's game centre view for achievements or leaderboards, presented from the root controller; the
// player loses focus while it is shown and regains it when the view reports that it finished.
void ShowGameCenterAchievementsView();
// Without an identifier the kit's own time scope stays.
void ShowGameCenterLeaderboardView();
void ShowGameCenterSpecificLeaderboardView(const char* identifier, int64_t timeScope);
