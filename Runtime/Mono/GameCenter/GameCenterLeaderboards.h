#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Mono/Scripting/ScriptingTypes.h"

#include <cstdint>

// Scores through the kit: the top score of a leaderboard, and the queries of a managed GcLeaderboard.
// A query's native record is shared by its object and its load, so that a second query of the object,
// or its disposal, lets go of the first one without freeing it under a load still in flight.
struct GcLeaderboardNative;

void LoadGameCenterTopScore(const char* leaderboardID, ScriptingObjectPtr callback);
// The new record is the object's (one reference, stored by the caller in the object).
GcLeaderboardNative* LoadGameCenterLeaderboard(ScriptingObjectPtr self, const char* leaderboardID, int32_t rangeStart,
                                               int32_t rangeLength, const core::string* userIDs, int32_t userCount,
                                               bool hasUserIDs, int32_t playerScope, int32_t timeScope,
                                               ScriptingObjectPtr callback);
bool IsGameCenterLeaderboardLoading(const GcLeaderboardNative* record);
void ReleaseGameCenterLeaderboard(GcLeaderboardNative* record);
// The record an object's native field holds, when it is one of these (null otherwise).
GcLeaderboardNative* AsGameCenterLeaderboard(void* nativeRecord);
// Records alive, for tests of their lifetime.
int32_t CountGameCenterLeaderboardRecords();
