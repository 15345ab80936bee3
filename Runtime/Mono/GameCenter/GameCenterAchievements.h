#pragma once

#include "Runtime/Mono/Scripting/ScriptingTypes.h"

// Achievements through the kit. The loaded achievements are cached by identifier (the cache exists
// from the first successful load, or the first progress report): progress is reported only when it
// is above what the cache holds.
void LoadGameCenterAchievements(ScriptingObjectPtr callback);
void ReportGameCenterAchievementProgress(const char* identifier, double progress, ScriptingObjectPtr callback);
void ResetGameCenterAchievements();
// The descriptions, each image filled as it arrives; the callback is queued after the last image.
void LoadGameCenterAchievementDescriptions(ScriptingObjectPtr callback);
// Whether the cache exists and how far it has the achievement (-1 when it has none).
bool HasGameCenterAchievementCache();
double CachedGameCenterAchievementProgress(const char* identifier);
// Drops the cache, as at start-up (for tests).
void ForgetGameCenterAchievementCache();
