#include "Runtime/Mono/GameCenter/GameCenterRequests.h"

#include "Platform/GameCenter/GameKitClasses.h"
#include "Runtime/Mono/GameCenter/GameCenterDelivery.h"
#include "Runtime/Mono/GameCenter/GameCenterImages.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/ScriptingManager/ScriptingClassLookup.h"

#include <atomic>
#include <functional>
#include <memory>

namespace
{
// The managed layout of GcUserProfileData.
struct UserProfileRecord
{
    ScriptingStringPtr userName;
    ScriptingStringPtr userID;
    int32_t isFriend;
    ScriptingObjectPtr image;
};

ScriptingStringPtr TextOrNull(const char* text)
{
    return text != nullptr ? ScriptingStringNew(text) : nullptr;
}

// A synchronous call of GameCenterPlatform with the arguments its filler adds.
void CallPlatform(const char* method, const std::function<void(ManagedCall&)>& fill)
{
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
    int32_t total;
    std::atomic<int32_t> done{0};
    std::function<void()> finished;
};

void LoadPhoto(gamekit::Player& player, bool isFriends, int32_t index, const std::shared_ptr<PhotoCount>& count)
{
    player.loadPhotoForSize(0, [isFriends, index, count](const gamekit::Image* photo, const gamekit::Error* error) {
        GameCenterThreadScope attached;
        ScriptingObjectPtr texture = TextureFromPhotoResult(photo, error);
        CallPlatform(isFriends ? "SetFriendImage" : "SetUserImage", [&](ManagedCall& call) {
            call.AddObject(texture);
            call.AddInt(index);
        });
        if (count->done.fetch_add(1) + 1 == count->total)
            count->finished();
    });
}

void ProcessUsers(const gamekit::Strong<gamekit::Player>* players, int32_t count, bool isFriends,
                  const std::function<void()>& done, const std::function<int32_t(gamekit::Player&)>& isFriend)
{
    GameCenterThreadScope attached;
    const int32_t n = players != nullptr ? count : 0;
    CallPlatform(isFriends ? "ClearFriends" : "ClearUsers", [n](ManagedCall& call) { call.AddInt(n); });
    std::shared_ptr<PhotoCount> photos = std::make_shared<PhotoCount>();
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
        LoadPhoto(player, isFriends, i, photos);
    }
    if (n == 0)
        done();
}

void LoadUserIdentifiers(const core::string* identifiers, int32_t count, const std::function<void()>& done)
{
    gamekit::PlayerClass* players = GameKitPlayerClass();
    if (identifiers == nullptr || count == 0 || players == nullptr)
    {
        if (identifiers == nullptr || count == 0)
            done();
        return;
    }
    players->loadPlayersForIdentifiers(
        identifiers, count,
        [done](const gamekit::Strong<gamekit::Player>* loaded, int32_t loadedCount, const gamekit::Error* error) {
            if (loaded == nullptr || error != nullptr)
            {
                done();
                return;
            }
            ProcessUsers(loaded, loadedCount, true, done, [](gamekit::Player&) { return 1; });
        });
}
} // namespace

void LoadGameCenterFriends(ScriptingObjectPtr callback)
{
    gamekit::LocalPlayer* local = GameKitLocalPlayer();
    if (local == nullptr)
        return; // nothing to ask: the request delivers nothing, as the kit's calls would go nowhere
    const uint32_t handle = HoldGameCenterCallback(callback);
    std::function<void()> done = [handle] {
        QueueGameCenterCall(PendingGameCenterCall("TriggerFriendsCallbackWrapper", handle).AddInt(1));
    };
    if (local->RespondsTo("loadFriendPlayersWithCompletionHandler:"))
        local->loadFriendPlayersWithCompletionHandler(
            [done](const gamekit::Strong<gamekit::Player>* friends, int32_t count, const gamekit::Error*) {
                ProcessUsers(friends, count, true, done, [](gamekit::Player&) { return 1; });
            });
    else
        local->loadFriendsWithCompletionHandler(
            [done](const core::string* identifiers, int32_t count, const gamekit::Error*) {
                LoadUserIdentifiers(identifiers, count, done);
            });
}

void ReportGameCenterScore(int64_t score, const char* leaderboardID, ScriptingObjectPtr callback)
{
    gamekit::ScoreClass* scores = GameKitScoreClass();
    if (scores == nullptr)
        return;
    gamekit::Strong<gamekit::Score> reported =
        gamekit::Strong<gamekit::Score>::Adopt(scores->initWithLeaderboardIdentifier(leaderboardID));
    if (!reported)
        return;
    reported->value = score;
    const uint32_t handle = HoldGameCenterCallback(callback);
    scores->reportScores(&reported, 1, [handle](const gamekit::Error* error) {
        QueueGameCenterCall(PendingGameCenterCall("ScoreCallbackWrapper", handle).AddInt(error == nullptr ? 1 : 0));
    });
}
