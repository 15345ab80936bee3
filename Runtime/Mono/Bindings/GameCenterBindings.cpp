/*
 * Answers the managed game-centre calls by one of three routes. When the service has a kit player,
 * the call goes straight to the kit functions; when a player is signed in without one, the request
 * is written down as a line of text; with neither, a failure is queued if the request has an
 * answer to give. The kit is therefore tested first in each request, and the player second. A
 * leaderboard object keeps one native record that is either a kit leaderboard or a service load,
 * so its kind must be tested before it is used.
 */
#include "Runtime/Mono/Bindings/GameCenterBindings.h"

#include "Platform/Brenic/Handles.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Platform/GameCenter/GameCenterCallQueue.h"
#include "Platform/GameCenter/GameCenterService.h"
#include "Platform/GameCenter/GameKitClasses.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/GameCenter/GameCenterAchievements.h"
#include "Runtime/Mono/GameCenter/GameCenterAuthentication.h"
#include "Runtime/Mono/GameCenter/GameCenterDelivery.h"
#include "Runtime/Mono/GameCenter/GameCenterImages.h"
#include "Runtime/Mono/GameCenter/GameCenterLeaderboards.h"
#include "Runtime/Mono/GameCenter/GameCenterRequests.h"
#include "Runtime/Mono/GameCenter/GameCenterViews.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/ScriptingManager/ScriptingClassLookup.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

// PlimoEngine.SocialPlatforms.GameCenter.GameCenterPlatform and GcLeaderboard over the game-centre
// service. Every request needs a signed-in player: without one (always, where the platform has no game
// centre) it is answered with a failure through the queue, on the main thread at the next frames.
// With one, the service records the request and its kit answers.

namespace
{
// Turns the managed callback into a number that a recorded request or a queued call can carry
// until it is answered. Each request should hold its callback once, on the route it really takes;
// the kit functions get the object itself instead.
uint32_t HoldCallback(ScriptingObjectPtr callback)
{
    return HoldGameCenterCallback(callback);
}

// True for any signed-in player, with or without the kit, so code that must tell the two apart
// asks HasKit first.
bool HasPlayer()
{
    return GetGameCenterService().IsAuthenticated();
}

// The kit answers these requests itself.
bool HasKit()
{
    return GetGameCenterService().KitPlayer() != nullptr;
}
// With a player the request is recorded for the kit (true); without one the caller queues its failure.
bool RecordForPlayer(const core::string& description, ScriptingObjectPtr callback)
{
    // Returns before the callback is held, so on false the caller can hold it for the failure call
    // without holding it twice.
    if (!HasPlayer())
        return false;
    GetGameCenterService().Record(description.c_str(), HoldCallback(callback));
    return true;
}

// Builds the text of a recorded request: the operation, then a space and the detail if there is
// one. Describe("LoadScores", "top") gives "LoadScores top", while an empty detail gives
// "LoadScores" with no trailing space.
core::string Describe(const char* operation, const char* detail = "")
{
    core::string text(operation, kMemString);
    if (detail[0] != '\0')
    {
        text += " ";
        text += detail;
    }
    return text;
}

// Identifiers joined by commas, a null element as the empty text; "none" for no array.
core::string JoinIdentifiers(ScriptingArrayPtr identifiers)
{
    if (identifiers == nullptr)
        return core::string("none", kMemString);
    // Three elements "a", null and "b" give "a,,b". An array of length 0 gives the empty text,
    // which keeps it distinct from the "none" of a missing array.
    core::string joined(kMemString);
    const int32_t count = GetScriptingArrayLength(identifiers);
    for (int32_t i = 0; i < count; ++i)
    {
        if (i > 0)
            joined += ",";
        joined += ToUTF8(static_cast<ScriptingStringPtr>(ScriptingArrayGetObjectElement(identifiers, i)));
    }
    return joined;
}

// The cast is unchecked. The same slot can hold a kit leaderboard, so callers must first rule that
// out with AsGameCenterLeaderboard or clear the slot.
GameCenterLeaderboardLoad* LoadOf(ScriptingObjectPtr self)
{
    return static_cast<GameCenterLeaderboardLoad*>(Scripting::GetNativeRecord(self));
}
} // namespace

namespace PlimoBindings
{
void GameCenterPlatform_Internal_Authenticate()
{
    GameCenterService& service = GetGameCenterService();
    // An unsupported platform takes the same route as a present kit, and support is asked first,
    // so the kit player is looked up only where game centre is supported. A player already signed
    // in without the kit is reported at once with 1 and a null text. Only the remaining case
    // records a request, without a callback handle.
    if (!service.IsSupported() || HasKit())
        AuthenticateGameCenterPlayer();
    else if (service.IsAuthenticated())
        CallGameCenterPlatform(
            PendingGameCenterCall("AuthenticateCallbackWrapper").AddInt(1).AddText(nullptr));
    else
        // The kit shows its sign-in and answers when the player is done.
        service.Record("Authenticate", brenic::kNoHandle);
}
PLIMO_REGISTER_BINDING_IN2(SocialPlatforms, GameCenter, GameCenterPlatform, Internal_Authenticate,
                           GameCenterPlatform_Internal_Authenticate)

bool GameCenterPlatform_Internal_Authenticated()
{
    // Reports the present state only; it never starts a sign-in.
    return GetGameCenterService().IsAuthenticated();
}
PLIMO_REGISTER_BINDING_IN2(SocialPlatforms, GameCenter, GameCenterPlatform, Internal_Authenticated,
                           GameCenterPlatform_Internal_Authenticated)

ScriptingStringPtr GameCenterPlatform_Internal_UserName()
{
    const char* name = GetGameCenterService().GetUserName();
    // The length is measured here, so the service must return a terminated string and never null.
    return ScriptingStringNewWithLength(name, std::strlen(name));
}
PLIMO_REGISTER_BINDING_IN2(SocialPlatforms, GameCenter, GameCenterPlatform, Internal_UserName,
                           GameCenterPlatform_Internal_UserName)

ScriptingStringPtr GameCenterPlatform_Internal_UserID()
{
    const char* id = GetGameCenterService().GetUserID();
    // Same requirement as for the user name: a terminated, non-null string.
    return ScriptingStringNewWithLength(id, std::strlen(id));
}
PLIMO_REGISTER_BINDING_IN2(SocialPlatforms, GameCenter, GameCenterPlatform, Internal_UserID,
                           GameCenterPlatform_Internal_UserID)

bool GameCenterPlatform_Internal_Underage()
{
    return GetGameCenterService().IsUnderage();
}
PLIMO_REGISTER_BINDING_IN2(SocialPlatforms, GameCenter, GameCenterPlatform, Internal_Underage,
                           GameCenterPlatform_Internal_Underage)

ScriptingObjectPtr GameCenterPlatform_Internal_UserImage()
{
    ScriptingObjectPtr stored = GetLocalPlayerImage();
    // A stored picture counts only while a player is signed in. Without one it is passed over, and
    // the placeholder made below takes its place in the store, to be returned after a sign-in
    // until another picture is set.
    if (HasPlayer() && stored != nullptr)
        return stored;
    // A new stand-by picture each time, the latest kept.
    ScriptingObjectPtr placeholder = CreatePlaceholderUserImage();
    SetLocalPlayerImage(placeholder);
    return placeholder;
}
PLIMO_REGISTER_BINDING_IN2(SocialPlatforms, GameCenter, GameCenterPlatform, Internal_UserImage,
                           GameCenterPlatform_Internal_UserImage)

void GameCenterPlatform_Internal_LoadFriends(ScriptingObjectPtr callback)
{
    // The common shape of the requests below: the kit takes the callback object itself and nothing
    // else runs.
    if (HasKit())
        return LoadGameCenterFriends(callback);
    // The callback is held either inside RecordForPlayer or for the failure call, never in both,
    // because the second happens only when the first returned false.
    if (!RecordForPlayer(Describe("LoadFriends"), callback))
        QueueGameCenterCall(
            PendingGameCenterCall("TriggerFriendsCallbackWrapper", HoldCallback(callback)).AddInt(0));
}
PLIMO_REGISTER_BINDING_IN2(SocialPlatforms, GameCenter, GameCenterPlatform, Internal_LoadFriends,
                           GameCenterPlatform_Internal_LoadFriends)

void GameCenterPlatform_Internal_LoadAchievementDescriptions(ScriptingObjectPtr callback)
{
    if (HasKit())
        return LoadGameCenterAchievementDescriptions(callback);
    // Calls Record directly because the failure route below needs two queued calls, not one.
    if (HasPlayer())
        return GetGameCenterService().Record("LoadAchievementDescriptions", HoldCallback(callback));
    // Queued ahead of the trigger so that the descriptions of an earlier request are cleared
    // before the callback is told to look at them. Swapping the two would hand out the old ones.
    QueueGameCenterCall(PendingGameCenterCall("ClearAchievementDescriptions").AddInt(0));
    QueueGameCenterCall(
        PendingGameCenterCall("TriggerAchievementDescriptionCallback", HoldCallback(callback)));
}
PLIMO_REGISTER_BINDING_IN2(SocialPlatforms, GameCenter, GameCenterPlatform,
                           Internal_LoadAchievementDescriptions,
                           GameCenterPlatform_Internal_LoadAchievementDescriptions)

void GameCenterPlatform_Internal_LoadAchievements(ScriptingObjectPtr callback)
{
    if (HasKit())
        return LoadGameCenterAchievements(callback);
    // The failure here is an empty achievement list, not a 0 flag, because this wrapper takes the
    // achievements themselves.
    if (!RecordForPlayer(Describe("LoadAchievements"), callback))
        QueueGameCenterCall(PendingGameCenterCall("AchievementCallbackWrapper", HoldCallback(callback))
                                .AddEmpty(GameCenterArgument::kNoAchievements));
}
PLIMO_REGISTER_BINDING_IN2(SocialPlatforms, GameCenter, GameCenterPlatform, Internal_LoadAchievements,
                           GameCenterPlatform_Internal_LoadAchievements)

void GameCenterPlatform_Internal_ReportProgress(ScriptingStringPtr id, double progress,
                                                ScriptingObjectPtr callback)
{
    // The kit gets the identifier and the number as they are; the text form below serves only the
    // recorded route.
    if (HasKit())
        return ReportGameCenterAchievementProgress(ToUTF8(id).c_str(), progress, callback);
    // Seventeen significant digits are enough to get the same double back from the text. The
    // longest such number takes 24 characters, so the buffer also has room for the banner flag.
    char detail[64];
    std::snprintf(detail, sizeof detail, " %.17g banner=%d", progress,
                  GetGameCenterService().GetShowCompletionBanner() ? 1 : 0);
    // For id "first", progress 12.5 and the banner on, the recorded text is "ReportProgress first
    // 12.5 banner=1". The joined temporary lives until the whole condition has been evaluated, so
    // its characters are valid while Describe copies them.
    if (!RecordForPlayer(Describe("ReportProgress", (ToUTF8(id) + detail).c_str()), callback))
        QueueGameCenterCall(
            PendingGameCenterCall("ProgressCallbackWrapper", HoldCallback(callback)).AddInt(0));
}
PLIMO_REGISTER_BINDING_IN2(SocialPlatforms, GameCenter, GameCenterPlatform, Internal_ReportProgress,
                           GameCenterPlatform_Internal_ReportProgress)

void GameCenterPlatform_Internal_ReportScore(int64_t score, ScriptingStringPtr leaderboardID,
                                             ScriptingObjectPtr callback)
{
    if (HasKit())
        return ReportGameCenterScore(score, ToUTF8(leaderboardID).c_str(), callback);
    // The longest 64-bit value, -9223372036854775808, has 20 characters; with the space and the
    // terminator that makes 22, which fits.
    char value[24];
    std::snprintf(value, sizeof value, "%" PRId64 " ", score);
    // The score comes before the identifier, so 1500 on "weekly" is recorded as "ReportScore 1500
    // weekly".
    if (!RecordForPlayer(
            Describe("ReportScore", (core::string(value, kMemString) + ToUTF8(leaderboardID)).c_str()),
            callback))
        QueueGameCenterCall(PendingGameCenterCall("ScoreCallbackWrapper", HoldCallback(callback)).AddInt(0));
}
PLIMO_REGISTER_BINDING_IN2(SocialPlatforms, GameCenter, GameCenterPlatform, Internal_ReportScore,
                           GameCenterPlatform_Internal_ReportScore)

void GameCenterPlatform_Internal_LoadScores(ScriptingStringPtr leaderboardID, ScriptingObjectPtr callback)
{
    // Despite the general name, the kit route asks for the top score of the leaderboard.
    if (HasKit())
        return LoadGameCenterTopScore(ToUTF8(leaderboardID).c_str(), callback);
    // Without a player the loader's wrapper is called with an empty score list, so the callback is
    // still answered.
    if (!RecordForPlayer(Describe("LoadScores", ToUTF8(leaderboardID).c_str()), callback))
        QueueGameCenterCall(PendingGameCenterCall("ScoreLoaderCallbackWrapper", HoldCallback(callback))
                                .AddEmpty(GameCenterArgument::kNoScores));
}
PLIMO_REGISTER_BINDING_IN2(SocialPlatforms, GameCenter, GameCenterPlatform, Internal_LoadScores,
                           GameCenterPlatform_Internal_LoadScores)

void GameCenterPlatform_Internal_ShowAchievementsUI()
{
    // Showing a view has no callback, so without a player the call simply ends and nothing is
    // queued.
    if (HasKit())
        return ShowGameCenterAchievementsView();
    if (HasPlayer())
        GetGameCenterService().Record("ShowAchievementsUI", brenic::kNoHandle);
}
PLIMO_REGISTER_BINDING_IN2(SocialPlatforms, GameCenter, GameCenterPlatform, Internal_ShowAchievementsUI,
                           GameCenterPlatform_Internal_ShowAchievementsUI)

void GameCenterPlatform_Internal_ShowLeaderboardUI()
{
    // Same three cases as ShowAchievementsUI: the kit's view, a recorded request, or nothing.
    if (HasKit())
        return ShowGameCenterLeaderboardView();
    if (HasPlayer())
        GetGameCenterService().Record("ShowLeaderboardUI", brenic::kNoHandle);
}
PLIMO_REGISTER_BINDING_IN2(SocialPlatforms, GameCenter, GameCenterPlatform, Internal_ShowLeaderboardUI,
                           GameCenterPlatform_Internal_ShowLeaderboardUI)

void GameCenterPlatform_Internal_LoadUsers(ScriptingArrayPtr userIDs, ScriptingObjectPtr callback)
{
    if (HasKit())
    {
        // A null element is the empty identifier.
        const int32_t count = userIDs != nullptr ? GetScriptingArrayLength(userIDs) : 0;
        // The strings belong to this local array and are passed on by pointer and count, so they
        // last only for the duration of the call below. The array is reserved up front and does
        // not grow while it is filled. A null userIDs gives a count of 0.
        dynamic_array<core::string> identifiers(kMemString);
        identifiers.reserve(count);
        for (int32_t i = 0; i < count; ++i)
            identifiers.push_back(ToUTF8(static_cast<ScriptingStringPtr>(ScriptingArrayGetObjectElement(userIDs, i))));
        return LoadGameCenterUsers(identifiers.data(), count, callback);
    }
    // A null array is recorded as "LoadUsers none" and an empty one as plain "LoadUsers".
    if (HasPlayer())
        return GetGameCenterService().Record(
            Describe("LoadUsers", JoinIdentifiers(userIDs).c_str()).c_str(), HoldCallback(callback));
    // The answer is an empty list, not the players an earlier request left.
    QueueGameCenterCall(PendingGameCenterCall("ClearUsers").AddInt(0));
    // Must follow ClearUsers in the queue, since this is the call that carries the held callback
    // and answers with the current users.
    QueueGameCenterCall(PendingGameCenterCall("TriggerUsersCallbackWrapper", HoldCallback(callback)));
}
PLIMO_REGISTER_BINDING_IN2(SocialPlatforms, GameCenter, GameCenterPlatform, Internal_LoadUsers,
                           GameCenterPlatform_Internal_LoadUsers)

void GameCenterPlatform_Internal_ResetAllAchievements()
{
    // The request takes no callback object; without a player the failure goes to the platform's
    // own reset trigger, with 0 as its answer.
    if (HasKit())
        return ResetGameCenterAchievements();
    if (HasPlayer())
        GetGameCenterService().Record("ResetAllAchievements", brenic::kNoHandle);
    else
        QueueGameCenterCall(PendingGameCenterCall("TriggerResetAchievementCallback").AddInt(0));
}
PLIMO_REGISTER_BINDING_IN2(SocialPlatforms, GameCenter, GameCenterPlatform, Internal_ResetAllAchievements,
                           GameCenterPlatform_Internal_ResetAllAchievements)

void GameCenterPlatform_Internal_ShowDefaultAchievementBanner(bool value)
{
    // Only stores the setting. ReportProgress reads it when it writes a request down, so a change
    // affects later reports and not those already recorded.
    GetGameCenterService().SetShowCompletionBanner(value);
}
PLIMO_REGISTER_BINDING_IN2(SocialPlatforms, GameCenter, GameCenterPlatform,
                           Internal_ShowDefaultAchievementBanner,
                           GameCenterPlatform_Internal_ShowDefaultAchievementBanner)

void GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(ScriptingStringPtr leaderboardID,
                                                           int32_t timeScope)
{
    // The time scope is handed to the kit as the plain number managed code sent; it is not checked
    // here.
    if (HasKit())
        return ShowGameCenterSpecificLeaderboardView(ToUTF8(leaderboardID).c_str(), timeScope);
    // No callback waits for an answer, so the call ends without queueing a failure.
    if (!HasPlayer())
        return;
    // The longest 32-bit value needs 11 characters; with the leading space and the terminator that
    // is 13 of the 16.
    char scope[16];
    std::snprintf(scope, sizeof scope, " %d", timeScope);
    GetGameCenterService().Record(
        Describe("ShowSpecificLeaderboardUI", (ToUTF8(leaderboardID) + scope).c_str()).c_str(),
        brenic::kNoHandle);
}
PLIMO_REGISTER_BINDING_IN2(SocialPlatforms, GameCenter, GameCenterPlatform,
                           Internal_ShowSpecificLeaderboardUI,
                           GameCenterPlatform_Internal_ShowSpecificLeaderboardUI)

void GcLeaderboard_Internal_LoadScores(ScriptingObjectPtr self, ScriptingStringPtr leaderboardID,
                                       int32_t rangeStart, int32_t rangeLength, ScriptingArrayPtr userIDs,
                                       int32_t playerScope, int32_t timeScope, ScriptingObjectPtr callback)
{
    // Raised before the native record is read, so nothing has been released or queued at that
    // point.
    if (self == nullptr)
        Scripting::RaiseNullReferenceException("%s", "");
    // Null when the object holds no kit leaderboard. This test has to come before any use of
    // LoadOf, which would take whatever is in the slot for a load.
    GcLeaderboardNative* earlier = AsGameCenterLeaderboard(Scripting::GetNativeRecord(self));
    // Cleared before the release so the object never points to a record it has given up. It also
    // makes the later LoadOf(self) find null instead of reading a kit leaderboard as a load.
    if (earlier != nullptr)
        Scripting::SetNativeRecord(self, nullptr);
    // The earlier record goes once its own load, if any, has let go of it too.
    ReleaseGameCenterLeaderboard(earlier);
    if (HasKit())
    {
        // The count is 0 both for a null and for an empty array; the separate userIDs != nullptr
        // argument below lets the kit call tell the two apart.
        const int32_t count = userIDs != nullptr ? GetScriptingArrayLength(userIDs) : 0;
        dynamic_array<core::string> identifiers(kMemString);
        identifiers.reserve(count);
        for (int32_t i = 0; i < count; ++i)
            identifiers.push_back(ToUTF8(static_cast<ScriptingStringPtr>(ScriptingArrayGetObjectElement(userIDs, i))));
        // The returned record goes into the object's slot, where Loading and Dispose recognise it
        // through AsGameCenterLeaderboard.
        Scripting::SetNativeRecord(
            self, LoadGameCenterLeaderboard(self, ToUTF8(leaderboardID).c_str(), rangeStart, rangeLength, identifiers.data(),
                                            count, userIDs != nullptr, playerScope, timeScope, callback));
        return;
    }
    GameCenterService& service = GetGameCenterService();
    // An earlier load of the same object goes once it has finished.
    GameCenterService::ReleaseLeaderboardLoad(LoadOf(self));
    // A load is created and stored even without a player, so that Loading has something to ask and
    // Dispose something to release. The player's presence is passed in as its starting state.
    GameCenterLeaderboardLoad* load = service.StartLeaderboardLoad(HasPlayer());
    Scripting::SetNativeRecord(self, load);
    if (!HasPlayer())
    {
        // The failure is queued with 0 and the function ends here, so nothing is recorded for this
        // load.
        QueueGameCenterCall(
            PendingGameCenterCall("LeaderboardCallbackWrapper", HoldCallback(callback)).AddInt(0));
        return;
    }
    char detail[96];
    std::snprintf(detail, sizeof detail, " %d %d %s %d %d", rangeStart, rangeLength,
                  JoinIdentifiers(userIDs).c_str(), playerScope, timeScope);
    service.Record(Describe("LoadLeaderboard", (ToUTF8(leaderboardID) + detail).c_str()).c_str(),
                   HoldCallback(callback), load);
}
PLIMO_REGISTER_BINDING_IN2(SocialPlatforms, GameCenter, GcLeaderboard, Internal_LoadScores,
                           GcLeaderboard_Internal_LoadScores)

bool GcLeaderboard_Loading(ScriptingObjectPtr self)
{
    // The kit kind is tested first because both kinds share the slot; only when this gives null
    // may the pointer be read as a service load.
    if (GcLeaderboardNative* record = AsGameCenterLeaderboard(Scripting::GetNativeRecord(self)))
        return IsGameCenterLeaderboardLoading(record);
    const GameCenterLeaderboardLoad* load = LoadOf(self);
    // An object that has not loaded yet, or has been disposed, has no record and is reported as
    // not loading.
    return load != nullptr && load->loading;
}
PLIMO_REGISTER_BINDING_IN2(SocialPlatforms, GameCenter, GcLeaderboard, Loading, GcLeaderboard_Loading)

void GcLeaderboard_Dispose(ScriptingObjectPtr self)
{
    // Each kind of record has its own release function, so the kind is settled before anything is
    // let go.
    if (GcLeaderboardNative* record = AsGameCenterLeaderboard(Scripting::GetNativeRecord(self)))
    {
        ReleaseGameCenterLeaderboard(record);
        // With the slot empty, a second Dispose finds neither kind and does nothing.
        Scripting::SetNativeRecord(self, nullptr);
        return;
    }
    // Reached only when the slot holds no kit leaderboard, which is what makes the cast in LoadOf
    // valid here.
    if (GameCenterLeaderboardLoad* load = LoadOf(self))
    {
        GameCenterService::ReleaseLeaderboardLoad(load);
        // Cleared right after the release, so Loading answers false from now on and a later load
        // starts from an empty slot.
        Scripting::SetNativeRecord(self, nullptr);
    }
}
PLIMO_REGISTER_BINDING_IN2(SocialPlatforms, GameCenter, GcLeaderboard, Dispose, GcLeaderboard_Dispose)
} // namespace PlimoBindings
