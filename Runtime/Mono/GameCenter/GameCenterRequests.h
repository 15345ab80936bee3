#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Mono/Scripting/ScriptingTypes.h"

#include <cstdint>

// The requests scripts make of a supported game centre through the kit. Each holds its callback until
// its last delivery; fills of the managed lists are made at once on the kit's thread, completions are
// queued for the player loop.
void LoadGameCenterFriends(ScriptingObjectPtr callback);
// Players by identifier; an empty list completes without asking the kit.
void LoadGameCenterUsers(const core::string* identifiers, int32_t count, ScriptingObjectPtr callback);
void ReportGameCenterScore(int64_t score, const char* leaderboardID, ScriptingObjectPtr callback);
