/*
 * Two atomics decide each lookup: InstallKit sets the kit and clears the loaded flag, LoadBundle
 * raises the flag for the right path, and only then does ClassFromString answer from the kit's
 * fields. The calls must come in that order.
 */
#include "Platform/GameKit/GameKit.h"

#include <cstring>

namespace gamekit
{
const char kFrameworkPath[] = "/System/Library/Frameworks/GameKit.framework";

namespace
{
std::atomic<const Kit*> s_Kit{nullptr};
std::atomic<bool> s_Loaded{false};
} // namespace

void Object::Release()
{
    // The result is the count before the drop, so 1 means no holder is left.
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void InstallKit(const Kit* kit)
{
    // A bundle loaded for the kit before does not stand for this one: it loads anew.
    s_Loaded.store(false, std::memory_order_release);
    s_Kit.store(kit, std::memory_order_release);
}

bool LoadBundle(const char* path)
{
    if (path == nullptr || std::strcmp(path, kFrameworkPath) != 0 ||
        s_Kit.load(std::memory_order_acquire) == nullptr)
        return false;
    s_Loaded.store(true, std::memory_order_release);
    return true;
}

// The caller must cast the result to the type of the matching Kit field: GKScore gives a
// ScoreClass.
void* ClassFromString(const char* name)
{
    const Kit* kit = s_Kit.load(std::memory_order_acquire);
    if (name == nullptr || kit == nullptr || !s_Loaded.load(std::memory_order_acquire))
        return nullptr;
    if (std::strcmp(name, "GKLocalPlayer") == 0)
        return kit->localPlayer;
    if (std::strcmp(name, "GKPlayer") == 0)
        return kit->player;
    if (std::strcmp(name, "GKScore") == 0)
        return kit->score;
    if (std::strcmp(name, "GKAchievement") == 0)
        return kit->achievement;
    if (std::strcmp(name, "GKAchievementDescription") == 0)
        return kit->achievementDescription;
    if (std::strcmp(name, "GKLeaderboard") == 0)
        return kit->leaderboard;
    if (std::strcmp(name, "GKGameCenterViewController") == 0)
        return kit->gameCenterViewController;
    return nullptr;
}
} // namespace gamekit
