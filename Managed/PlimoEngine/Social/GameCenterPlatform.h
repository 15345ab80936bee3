/*
 * Declares a service whose data is held in statics, so its instances share one local user, one
 * friend list, one user list and one list of leaderboard requests. Answers made of profiles or
 * achievement descriptions arrive over several calls: a clearing call gives the size, further
 * calls bring single records and images by index, and a trigger call hands over the callback.
 * Achievements and scores arrive in a single call, as a whole array together with the callback.
 * Sign-in and reset answers bring no callback argument, which is why those two callbacks have
 * static fields here.
 */
#pragma once

#include "Managed/PlimoEngine/Social/GcLeaderboard.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

// The social service over the game centre. Requests go to the native side through internal calls; it
// answers later, on the main thread, through the static methods below, which it calls by name.

namespace PlimoEngine::SocialPlatforms::GameCenter
{
// The target of the (bool, string) sign-in callback that carries a (bool) one: passes the flag only.
class SignInForward : public System::Object
{
    PLIMO_CLASS(SignInForward, System::Object)
public:
    void Forward(bool success, brenic::Ref<System::String> error);

    // The one-flag callback behind the forwarder. It lives in an object because the (bool, string)
    // callback needs a target that remembers it between the request and the answer.
    brenic::Ref<BoolCallback> callback;
};

class GameCenterPlatform : public System::Object, public ISocialService
{
    PLIMO_CLASS(GameCenterPlatform, System::Object)
public:
    // Holds the wrappers, not the social leaderboards themselves. A wrapper in this list stays
    // reachable, so its finaliser, which disposes the native request, does not run while it is
    // listed.
    typedef System::Collections::Generic::List<brenic::Ref<GcLeaderboard>> Leaderboards;

    static void Cctor();

    // The service operations.
    void Authenticate(brenic::Ref<SocialLocalUser> user, brenic::Ref<SignInCallback> callback) override;
    void Authenticate(brenic::Ref<SocialLocalUser> user, brenic::Ref<BoolCallback> callback) override;
    brenic::Ref<SocialLocalUser> GetLocalUser() override;
    void LoadFriends(brenic::Ref<SocialLocalUser> user, brenic::Ref<BoolCallback> callback) override;
    void LoadAchievementDescriptions(brenic::Ref<DescriptionsCallback> callback) override;
    void LoadAchievements(brenic::Ref<AchievementsCallback> callback) override;
    void ReportProgress(brenic::Ref<System::String> id, double progress,
                        brenic::Ref<BoolCallback> callback) override;
    void ReportScore(int64_t score, brenic::Ref<System::String> board,
                     brenic::Ref<BoolCallback> callback) override;
    void LoadScores(brenic::Ref<System::String> leaderboardID, brenic::Ref<ScoresCallback> callback) override;
    void LoadScores(brenic::Ref<ILeaderboard> board, brenic::Ref<BoolCallback> callback) override;
    bool IsLeaderboardLoading(brenic::Ref<ILeaderboard> board) override;
    void LoadUsers(brenic::Ref<Identifiers> userIDs, brenic::Ref<ProfilesCallback> callback) override;
    void ShowAchievementsUI() override;
    void ShowLeaderboardUI() override;
    brenic::Ref<SocialLeaderboard> NewLeaderboard() override;
    brenic::Ref<SocialAchievement> NewAchievement() override;
    static void ShowDefaultAchievementBanner(bool value);
    static void ResetAllAchievements(brenic::Ref<BoolCallback> callback);
    static void ShowSpecificLeaderboardUI(brenic::Ref<System::String> leaderboardID, int32_t timeScope);

    // Called by the native side by name.
    static void AuthenticateCallbackWrapper(int32_t result, brenic::Ref<System::String> error);
    static void PopulateLocalUser();
    // The size has to arrive before the records do: StoreInArray in GcUserProfileData drops a
    // record when the array is null or too short for its index.
    static void ClearFriends(int32_t size);
    static void ClearUsers(int32_t size);
    static void SetFriends(GcUserProfileData data, int32_t number);
    static void SetUser(GcUserProfileData data, int32_t number);
    static void SetFriendImage(brenic::Ref<Texture2D> texture, int32_t number);
    static void SetUserImage(brenic::Ref<Texture2D> texture, int32_t number);
    static void TriggerFriendsCallbackWrapper(brenic::Ref<BoolCallback> callback, int32_t result);
    static void TriggerUsersCallbackWrapper(brenic::Ref<ProfilesCallback> callback);
    static void ClearAchievementDescriptions(int32_t size);
    // Comes one record at a time with an index, like the profiles, since this record also holds a
    // texture; the texture-free records below come as arrays.
    static void SetAchievementDescription(GcAchievementDescriptionData data, int32_t number);
    static void SetAchievementDescriptionImage(brenic::Ref<Texture2D> texture, int32_t number);
    static void TriggerAchievementDescriptionCallback(brenic::Ref<DescriptionsCallback> callback);
    static void AchievementCallbackWrapper(brenic::Ref<AchievementsCallback> callback,
                                           brenic::Ref<brenic::Array<GcAchievementData>> result);
    static void ScoreLoaderCallbackWrapper(brenic::Ref<ScoresCallback> callback,
                                           brenic::Ref<brenic::Array<GcScoreData>> result);
    static void ProgressCallbackWrapper(brenic::Ref<BoolCallback> callback, bool success);
    static void ScoreCallbackWrapper(brenic::Ref<BoolCallback> callback, bool success);
    static void LeaderboardCallbackWrapper(brenic::Ref<BoolCallback> callback, bool success);
    static void TriggerResetAchievementCallback(bool result);

    // Internal.
    static void ClearUserArray(brenic::Ref<Profiles>& array, int32_t size);
    static void SafeSetUserImage(brenic::Ref<Profiles>& array, brenic::Ref<Texture2D> texture,
                                 int32_t number);
    static bool RequireAuthenticated();

    // A single slot, so it can refer to one sign-in callback at a time; the native answer carries
    // just a result and an error text.
    static brenic::Ref<SignInCallback> s_AuthenticateCallback;
    static brenic::Ref<Descriptions> s_AchievementDescriptions;
    static brenic::Ref<Profiles> s_Friends;
    static brenic::Ref<Profiles> s_Users;
    // Also a single slot, for the reset request, whose answer is a lone flag.
    static brenic::Ref<BoolCallback> s_ResetCallback;
    static brenic::Ref<SocialLocalUser> s_LocalUser;
    static brenic::Ref<Leaderboards> s_Leaderboards;
};
} // namespace PlimoEngine::SocialPlatforms::GameCenter
