/*
 * Loads the kit's framework and keeps one pointer per class in a table that the accessors read.
 * Each accessor goes through Classes(), which runs the load first if need be. When the framework
 * does not load, the table stays all null and GameKitLocalPlayer gives null too.
 */
#include "Platform/GameCenter/GameKitClasses.h"

#include <mutex>

namespace
{
struct ClassTable
{
    gamekit::LocalPlayerClass* localPlayer = nullptr;
    gamekit::PlayerClass* player = nullptr;
    gamekit::ScoreClass* score = nullptr;
    gamekit::AchievementClass* achievement = nullptr;
    gamekit::AchievementDescriptionClass* achievementDescription = nullptr;
    gamekit::LeaderboardClass* leaderboard = nullptr;
    gamekit::GameCenterViewControllerClass* gameCenterViewController = nullptr;
};

ClassTable s_Classes;
std::once_flag s_Loaded;

const ClassTable& Classes()
{
    // Threads that arrive during the first load wait here until it has finished, so they read a
    // filled table without a lock of their own.
    std::call_once(s_Loaded, LoadGameKit);
    return s_Classes;
}
} // namespace

void LoadGameKit()
{
    // Covers direct calls, which s_Loaded knows nothing of: if one came first, call_once still
    // runs this function once more and it returns here.
    static bool attempted = false;
    if (attempted)
        return;
    // Set before the attempt, so that a failed load is not tried again.
    attempted = true;
    if (!gamekit::LoadBundle(gamekit::kFrameworkPath))
        return;
    // The casts are unchecked, so each name must match the type it is cast to.
    s_Classes.gameCenterViewController =
        static_cast<gamekit::GameCenterViewControllerClass*>(gamekit::ClassFromString("GKGameCenterViewController"));
    s_Classes.score = static_cast<gamekit::ScoreClass*>(gamekit::ClassFromString("GKScore"));
    s_Classes.achievementDescription =
        static_cast<gamekit::AchievementDescriptionClass*>(gamekit::ClassFromString("GKAchievementDescription"));
    s_Classes.achievement = static_cast<gamekit::AchievementClass*>(gamekit::ClassFromString("GKAchievement"));
    s_Classes.leaderboard = static_cast<gamekit::LeaderboardClass*>(gamekit::ClassFromString("GKLeaderboard"));
    s_Classes.player = static_cast<gamekit::PlayerClass*>(gamekit::ClassFromString("GKPlayer"));
    s_Classes.localPlayer = static_cast<gamekit::LocalPlayerClass*>(gamekit::ClassFromString("GKLocalPlayer"));
}

gamekit::LocalPlayerClass* GameKitLocalPlayerClass()
{
    return Classes().localPlayer;
}

gamekit::PlayerClass* GameKitPlayerClass()
{
    return Classes().player;
}

gamekit::ScoreClass* GameKitScoreClass()
{
    return Classes().score;
}

gamekit::AchievementClass* GameKitAchievementClass()
{
    return Classes().achievement;
}

gamekit::AchievementDescriptionClass* GameKitAchievementDescriptionClass()
{
    return Classes().achievementDescription;
}

gamekit::LeaderboardClass* GameKitLeaderboardClass()
{
    return Classes().leaderboard;
}

gamekit::GameCenterViewControllerClass* GameKitGameCenterViewControllerClass()
{
    return Classes().gameCenterViewController;
}

gamekit::LocalPlayer* GameKitLocalPlayer()
{
    gamekit::LocalPlayerClass* klass = GameKitLocalPlayerClass();
    return klass != nullptr ? klass->localPlayer() : nullptr;
}
