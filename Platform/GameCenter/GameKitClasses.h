#pragma once

#include "Platform/GameKit/GameKit.h"

// The kit's classes, looked up by name after its framework loads. The load is tried once per process,
// on the first access; a class that was not found stays null for ever.
void LoadGameKit();
gamekit::LocalPlayerClass* GameKitLocalPlayerClass();
gamekit::PlayerClass* GameKitPlayerClass();
gamekit::ScoreClass* GameKitScoreClass();
gamekit::AchievementClass* GameKitAchievementClass();
gamekit::AchievementDescriptionClass* GameKitAchievementDescriptionClass();
gamekit::LeaderboardClass* GameKitLeaderboardClass();
gamekit::GameCenterViewControllerClass* GameKitGameCenterViewControllerClass();
// The local player, null without the kit.
gamekit::LocalPlayer* GameKitLocalPlayer();
