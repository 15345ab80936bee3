/*
 * Asks the kit for friends, users and score reports, and passes the answers to GameCenterPlatform.
 * User data goes over at once through CallPlatform: first the list is cleared, then each player is
 * set with a placeholder picture, and photos follow as they load. The final callback is queued
 * instead, and for a list with players it goes out only after the last photo. Where the kit has
 * two ways to ask, RespondsTo picks the newer one if present.
 */
#include "Runtime/Mono/GameCenter/GameCenterRequests.h"

#include "Platform/GameCenter/GameKitClasses.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Mono/GameCenter/GameCenterDelivery.h"
#include "Runtime/Mono/GameCenter/GameCenterImages.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/ScriptingManager/ScriptingClassLookup.h"

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// The managed layout of GcUserProfileData.
typedef std::vector<gamekit::Strong<gamekit::Player>, stl_allocator<gamekit::Strong<gamekit::Player>, kMemDefault>>
    PlayerList;

// Passed by address to SetFriends and SetUser as a struct argument, so the order and size of its
// fields must match the managed side.
struct UserProfileRecord
{
    ScriptingStringPtr userName;
    ScriptingStringPtr userID;
    int32_t isFriend;
    ScriptingObjectPtr image;
};

ScriptingStringPtr TextOrNull(const char* text)
{
    // Unlike empty text, a missing alias or player ID stays null on the managed side.
    return text != nullptr ? ScriptingStringNew(text) : nullptr;
}

// A synchronous call of GameCenterPlatform with the arguments its filler adds.
template <class Fill>
void CallPlatform(const char* method, const Fill& fill)
{
    // Does nothing when the caller has a scope of its own, as callers that make managed objects
    // for the arguments must.
    GameCenterThreadScope attached;
    ManagedCall call(Scripting::kEngineAssemblyName, kGameCenterNamespace, "GameCenterPlatform", method);
    if (call.GetMethod() == nullptr)
        return;
    fill(call);
    ScriptingObjectPtr exception = nullptr;
    call.Invoke(&exception);
}

// Each request counts its own photos, so two requests in flight each finish at their own last one.
struct PhotoCount
{
    // Set before the first photo is asked for, since a completion compares its count with it.
    int32_t total;
    std::atomic<int32_t> done{0};
    gamekit::Block<void()> finished;
};

// Each completion shares ownership of the count, which therefore lives until the last photo is in,
// long after ProcessUsers may have returned.
void LoadPhoto(gamekit::Player& player, bool isFriends, int32_t index, const std::shared_ptr<PhotoCount>& count)
{
    player.loadPhotoForSize(0, [isFriends, index, count](const gamekit::Image* photo, const gamekit::Error* error) {
        // Kept for the whole completion, because the texture is made before CallPlatform opens its
        // own scope and must stay usable until the call is over.
        GameCenterThreadScope attached;
        ScriptingObjectPtr texture = TextureFromPhotoResult(photo, error);
        CallPlatform(isFriends ? "SetFriendImage" : "SetUserImage", [&](ManagedCall& call) {
            call.AddObject(texture);
            call.AddInt(index);
        });
        // fetch_add returns the old value, so of 3 photos the one that reads 2 is the last and
        // finishes the request. A photo that failed counts too, having been given the placeholder.
        if (count->done.fetch_add(1) + 1 == count->total)
            count->finished();
    });
}

// Delivers one list of players, as friends or as users. The isFriend function is called only
// inside the loop, before this returns, so it may refer to the caller's locals; done is copied,
// because photos can finish later.
template <class IsFriend>
void ProcessUsers(const gamekit::Strong<gamekit::Player>* players, int32_t count, bool isFriends,
                  const gamekit::Block<void()>& done, const IsFriend& isFriend)
{
    GameCenterThreadScope attached;
    const int32_t n = players != nullptr ? count : 0;
    // Sent even for an empty or null list, with 0, and ahead of the calls that use the indexes 0
    // to n - 1.
    CallPlatform(isFriends ? "ClearFriends" : "ClearUsers", [n](ManagedCall& call) { call.AddInt(n); });
    std::shared_ptr<PhotoCount> photos = std::allocate_shared<PhotoCount>(stl_allocator<PhotoCount, kMemDefault>());
    photos->total = n;
    photos->finished = done;
    for (int32_t i = 0; i < n; ++i)
    {
        gamekit::Player& player = *players[i].get();
        UserProfileRecord record{TextOrNull(player.alias()), TextOrNull(player.playerID()), isFriend(player),
                                 CreatePlaceholderUserImage()};
        CallPlatform(isFriends ? "SetFriends" : "SetUser", [&](ManagedCall& call) {
            call.AddStruct(&record);
            call.AddInt(i);
        });
        // Asked for after the player has been set, so that a photo which comes back at once finds
        // its entry in place.
        LoadPhoto(player, isFriends, i, photos);
    }
    // With no players no photo completion will ever run, so the request has to be finished here.
    if (n == 0)
        done();
}

int32_t AlwaysFriend(gamekit::Player&)
{
    return 1;
}

// Players that are not loaded as friends: the friend list of newer systems says which are.
void ProcessNonFriendUsers(const PlayerList& players,
                           const gamekit::Strong<gamekit::Player>* friends, int32_t friendCount,
                           const gamekit::Block<void()>& done)
{
    // Holds copies of the IDs so that they are compared by text and not by pointer. A null friend
    // list leaves it empty, and every player then counts as not a friend.
    std::set<core::string, std::less<core::string>, stl_allocator<core::string, kMemDefault>> friendIDs;
    for (int32_t i = 0; friends != nullptr && i < friendCount; ++i)
        if (const char* id = friends[i]->playerID())
            friendIDs.insert(core::string(id, kMemString));
    ProcessUsers(players.data(), static_cast<int32_t>(players.size()), false, done,
                 [&friendIDs](gamekit::Player& player) {
                     const char* id = player.playerID();
                     return id != nullptr && friendIDs.count(core::string(id, kMemString)) != 0 ? 1 : 0;
                 });
}

void LoadUserIdentifiers(const core::string* identifiers, int32_t count, bool isFriends,
                         const gamekit::Block<void()>& done)
{
    if (identifiers == nullptr || count == 0)
    {
        // Finishes without clearing or setting anything on the managed side.
        done();
        return;
    }
    gamekit::PlayerClass* players = GameKitPlayerClass();
    if (players == nullptr)
        return;
    players->loadPlayersForIdentifiers(
        identifiers, count,
        [done, isFriends](const gamekit::Strong<gamekit::Player>* loaded, int32_t loadedCount,
                          const gamekit::Error* error) {
            // An error drops the players that came with it; the request still finishes, so its
            // callback is delivered.
            if (loaded == nullptr || error != nullptr)
            {
                done();
                return;
            }
            if (isFriends)
                return ProcessUsers(loaded, loadedCount, true, done, &AlwaysFriend);
            gamekit::LocalPlayer* local = GameKitLocalPlayer();
            if (local != nullptr && local->RespondsTo("loadFriendPlayersWithCompletionHandler:"))
            {
                // Copies the strong references, because the friend list arrives in a later
                // completion that must still have these players.
                PlayerList kept(loaded, loaded + loadedCount);
                local->loadFriendPlayersWithCompletionHandler(
                    [kept, done](const gamekit::Strong<gamekit::Player>* friends, int32_t friendCount,
                                 const gamekit::Error*) { ProcessNonFriendUsers(kept, friends, friendCount, done); });
                return;
            }
            // Where the friend list cannot be loaded as players, each player is asked directly.
            ProcessUsers(loaded, loadedCount, false, done,
                         [](gamekit::Player& player) { return player.isFriend() ? 1 : 0; });
        });
}
} // namespace

void LoadGameCenterFriends(ScriptingObjectPtr callback)
{
    gamekit::LocalPlayer* local = GameKitLocalPlayer();
    if (local == nullptr)
        return; // nothing to ask: the request delivers nothing, as the kit's calls would go nowhere
    const uint32_t handle = HoldGameCenterCallback(callback);
    gamekit::Block<void()> done = [handle] {
        // Reports 1 whatever happened to the friend list. The queued call takes over the handle,
        // which is freed after delivery.
        QueueGameCenterCall(PendingGameCenterCall("TriggerFriendsCallbackWrapper", handle).AddInt(1));
    };
    if (local->RespondsTo("loadFriendPlayersWithCompletionHandler:"))
        local->loadFriendPlayersWithCompletionHandler(
            [done](const gamekit::Strong<gamekit::Player>* friends, int32_t count, const gamekit::Error*) {
                ProcessUsers(friends, count, true, done, &AlwaysFriend);
            });
    else
        local->loadFriendsWithCompletionHandler(
            [done](const core::string* identifiers, int32_t count, const gamekit::Error*) {
                LoadUserIdentifiers(identifiers, count, true, done);
            });
}

void ReportGameCenterScore(int64_t score, const char* leaderboardID, ScriptingObjectPtr callback)
{
    gamekit::ScoreClass* scores = GameKitScoreClass();
    if (scores == nullptr)
        return;
    gamekit::Strong<gamekit::Score> reported = gamekit::Strong<gamekit::Score>::Adopt(
        scores->RespondsTo("initWithLeaderboardIdentifier:") ? scores->initWithLeaderboardIdentifier(leaderboardID)
                                                             : scores->initWithCategory(leaderboardID));
    // Checked before the callback is held, so a score that could not be made leaves no handle
    // behind.
    if (!reported)
        return;
    reported->value = score;
    const uint32_t handle = HoldGameCenterCallback(callback);
    gamekit::ErrorCompletion completion = [handle](const gamekit::Error* error) {
        // Success means that the kit gave no error: null becomes 1, anything else 0.
        QueueGameCenterCall(PendingGameCenterCall("ScoreCallbackWrapper", handle).AddInt(error == nullptr ? 1 : 0));
    };
    if (scores->RespondsTo("reportScores:withCompletionHandler:"))
        scores->reportScores(&reported, 1, std::move(completion));
    else
        reported->reportScoreWithCompletionHandler(std::move(completion));
}

void LoadGameCenterUsers(const core::string* identifiers, int32_t count, ScriptingObjectPtr callback)
{
    // Must be held first, because an empty list runs the completion below before
    // LoadUserIdentifiers returns.
    const uint32_t handle = HoldGameCenterCallback(callback);
    LoadUserIdentifiers(identifiers, count, false, [handle] {
        // Carries no result value, unlike the friends callback: managed code receives only the
        // callback object.
        QueueGameCenterCall(PendingGameCenterCall("TriggerUsersCallbackWrapper", handle));
    });
}
