/*
 * Connects the social service interface to the native game centre. Most requests first pass
 * RequireAuthenticated; when the player isn't signed in, the callback is answered at once with
 * false or an empty array, and the native side isn't called. Otherwise the callback object goes to
 * the native side and comes back as an argument of a wrapper method, which converts the data and
 * invokes it. Sign-in and reset instead keep their callback in a static until the result arrives.
 * Friends, users and achievement descriptions are gathered in static arrays: a Clear method sizes
 * the array, Set methods fill it by index, and a Trigger method hands it over.
 */
#include "Managed/PlimoEngine/Social/GameCenterPlatform.h"

#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"

using brenic::Ref;
using brenic::Strings;
typedef Ref<System::String> Text;

namespace PlimoEngine::SocialPlatforms::GameCenter
{
Ref<SignInCallback> GameCenterPlatform::s_AuthenticateCallback;
Ref<Descriptions> GameCenterPlatform::s_AchievementDescriptions;
Ref<Profiles> GameCenterPlatform::s_Friends;
Ref<Profiles> GameCenterPlatform::s_Users;
Ref<BoolCallback> GameCenterPlatform::s_ResetCallback;
Ref<SocialLocalUser> GameCenterPlatform::s_LocalUser;
Ref<GameCenterPlatform::Leaderboards> GameCenterPlatform::s_Leaderboards;

namespace
{
const char kMustSignIn[] = "Sign in to the game centre first.";
const char kNoDescriptions[] = "The game centre returned no achievement descriptions.";
const char kNoAchievements[] = "The game centre returned no achievements.";
const char kDescriptionImageOutside[] =
    "An achievement description image came with an index outside the descriptions; it is left out.";
const char kUserImageOutside[] = "A player image came with an index outside the player list.";
const char kUserImageLeftOut[] = "The player image is left out.";

// Joins two string literals at compile time, so Name has to be a literal. "Internal_UserName()"
// becomes "PlimoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserName()".
#define GAME_CENTER_CALL(Name) "PlimoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" Name

// Runs the class initialiser if it hasn't run yet. It has to come before the first use of a
// static: Cctor creates the arrays and the leaderboard list, and it sets the callbacks to null, so
// running it later would wipe a callback already stored.
void Statics()
{
    brenic::EnsureClassInitialized(brenic::ClassOf<GameCenterPlatform>());
}

void Log(const char* message)
{
    Debug::Log(Strings::FromUtf8(message));
}

bool Internal_Authenticated()
{
    return PLIMO_ICALL(GAME_CENTER_CALL("Internal_Authenticated()"), bool (*)())();
}

// Callback (x): called with x when given; the native side is not involved.
template <typename Callback, typename Value>
void AnswerAtOnce(Ref<Callback> callback, Value value)
{
    // The callback runs before the requesting method returns, so a caller has to be ready for its
    // answer inside its own call.
    if (callback)
        callback->Invoke(value);
}

// Answers with an array of length 0 and not with null, so a callback can read the length without a
// null test. Element can't be deduced from the arguments and is named by the caller.
template <typename Element, typename Callback>
void AnswerEmpty(Ref<Callback> callback)
{
    if (callback)
        callback->Invoke(brenic::NewArrayOf<Ref<Element>>(0));
}

// Declared ahead because the methods below use it; the definition follows them.
Ref<SocialLocalUser> LocalUser();
} // namespace

// Adapts a callback that takes only a success flag to the sign-in callback, which also takes an
// error text. The text is dropped.
void SignInForward::Forward(bool success, Text)
{
    if (callback)
        callback->Invoke(success);
}

// Gives the statics their starting state. The arrays start empty and not null, so a Trigger method
// that runs before any data arrives has an array to pass on. The local user stays null and is
// created on first use.
void GameCenterPlatform::Cctor()
{
    s_AuthenticateCallback = nullptr;
    s_AchievementDescriptions = brenic::NewArrayOf<Ref<SocialAchievementDescription>>(0);
    s_Friends = brenic::NewArrayOf<Ref<SocialUserProfile>>(0);
    s_Users = brenic::NewArrayOf<Ref<SocialUserProfile>>(0);
    s_ResetCallback = nullptr;
    s_LocalUser = nullptr;
    s_Leaderboards = brenic::New<Leaderboards>();
}

void GameCenterPlatform::Authenticate(Ref<SocialLocalUser>, Ref<SignInCallback> callback)
{
    Statics();
    // The native call takes no callback, so this static is the only way back to it and is set
    // before the call. It holds a single callback: a second sign-in replaces the one still
    // waiting. The user argument is not used.
    s_AuthenticateCallback = callback;
    PLIMO_ICALL(GAME_CENTER_CALL("Internal_Authenticate()"), void (*)())();
}

// Wraps the callback in a SignInForward and signs in through the other overload, so both kinds of
// callback share one path. A null callback still signs in; Forward then does nothing.
void GameCenterPlatform::Authenticate(Ref<SocialLocalUser> user, Ref<BoolCallback> callback)
{
    Ref<SignInForward> forward = brenic::New<SignInForward>();
    forward->callback = callback;
    // The method is found by name and argument count. "Forward" and 2 have to match the
    // description of SignInForward below and the two parameters of Forward, or the lookup no
    // longer finds it.
    Ref<SignInCallback> wrapped = brenic::NewDelegate<SignInCallback>(
        forward, brenic::FindMethod(brenic::ClassOf<SignInForward>(), "Forward", 2));
    Ref<ISocialService>(Ref<GameCenterPlatform>(this))->Authenticate(user, wrapped);
}

Ref<SocialLocalUser> GameCenterPlatform::GetLocalUser()
{
    return LocalUser();
}

void GameCenterPlatform::LoadFriends(Ref<SocialLocalUser>, Ref<BoolCallback> callback)
{
    if (!RequireAuthenticated())
        return AnswerAtOnce(callback, false);
    // The callback travels as a plain object and returns in TriggerFriendsCallbackWrapper, so
    // requests that overlap keep their own callbacks, even though the friends themselves share one
    // array.
    PLIMO_ICALL(GAME_CENTER_CALL("Internal_LoadFriends(System.Object)"), void (*)(System::Object*))
    (callback.GetObject());
}

void GameCenterPlatform::LoadAchievementDescriptions(Ref<DescriptionsCallback> callback)
{
    if (!RequireAuthenticated())
        return AnswerEmpty<SocialAchievementDescription>(callback);
    PLIMO_ICALL(GAME_CENTER_CALL("Internal_LoadAchievementDescriptions(System.Object)"),
                void (*)(System::Object*))
    (callback.GetObject());
}

void GameCenterPlatform::LoadAchievements(Ref<AchievementsCallback> callback)
{
    if (!RequireAuthenticated())
        return AnswerEmpty<SocialAchievement>(callback);
    PLIMO_ICALL(GAME_CENTER_CALL("Internal_LoadAchievements(System.Object)"), void (*)(System::Object*))
    (callback.GetObject());
}

void GameCenterPlatform::ReportProgress(Text id, double progress, Ref<BoolCallback> callback)
{
    if (!RequireAuthenticated())
        return AnswerAtOnce(callback, false);
    PLIMO_ICALL(GAME_CENTER_CALL("Internal_ReportProgress(System.String,System.Double,System.Object)"),
                void (*)(System::String*, double, System::Object*))
    (id.Get(), progress, callback.GetObject());
}

void GameCenterPlatform::ReportScore(int64_t score, Text board, Ref<BoolCallback> callback)
{
    if (!RequireAuthenticated())
        return AnswerAtOnce(callback, false);
    PLIMO_ICALL(GAME_CENTER_CALL("Internal_ReportScore(System.Int64,System.String,System.Object)"),
                void (*)(int64_t, System::String*, System::Object*))
    (score, board.Get(), callback.GetObject());
}

void GameCenterPlatform::LoadScores(Text leaderboardID, Ref<ScoresCallback> callback)
{
    if (!RequireAuthenticated())
        return AnswerEmpty<SocialScore>(callback);
    PLIMO_ICALL(GAME_CENTER_CALL("Internal_LoadScores(System.String,System.Object)"),
                void (*)(System::String*, System::Object*))
    (leaderboardID.Get(), callback.GetObject());
}

// Loads scores into a leaderboard object, so the callback reports only success or failure. Each
// load gets its own GcLeaderboard, which is kept in s_Leaderboards for IsLeaderboardLoading to
// find. The sign-in test also initialises the statics, which makes the list ready for use below.
void GameCenterPlatform::LoadScores(Ref<ILeaderboard> board, Ref<BoolCallback> callback)
{
    if (!RequireAuthenticated())
        return AnswerAtOnce(callback, false);
    Ref<SocialLeaderboard> generic =
        brenic::CastClass<SocialLeaderboard>(Ref<System::Object>::FromObject(board.GetObject()));
    // Requests of this leaderboard that have finished are dropped, so that the list does not grow with
    // every load and the newest request is the one that answers IsLeaderboardLoading.
    for (int32_t i = s_Leaderboards->get_Count() - 1; i >= 0; --i)
    {
        Ref<GcLeaderboard> earlier = s_Leaderboards->get_Item(i);
        if (earlier->Wraps(generic) && !earlier->Loading())
        {
            // Walking from the end keeps the indices valid after a removal. With three entries,
            // removing index 1 moves the old entry 2 down to 1, which was already looked at, and
            // the walk goes on at 0. An entry that is still loading is kept.
            s_Leaderboards->RemoveAt(i);
            earlier->Dispose();
        }
    }
    Ref<GcLeaderboard> wrapper = GcLeaderboard::New(generic);
    // Added before the load starts, and at the end of the list, where the backward search of
    // IsLeaderboardLoading meets it first.
    s_Leaderboards->Add(wrapper);
    Ref<Identifiers> filter = generic ? generic->GetUserFilter() : nullptr;
    // An empty filter is passed on as null, so the native side sees a single form of "no filter".
    if (brenic::LengthOf(filter.GetObject()) == 0)
        filter = nullptr;
    const SocialRange range = board->get_range();
    wrapper->Internal_LoadScores(board->get_id(), range.m_From, range.m_Count, filter, board->get_userScope(),
                                 board->get_timeScope(), callback);
}

// Answers false when the player isn't signed in, and also for a leaderboard that was never loaded
// through LoadScores, since no wrapper in the list matches it.
bool GameCenterPlatform::IsLeaderboardLoading(Ref<ILeaderboard> board)
{
    if (!RequireAuthenticated())
        return false;
    // The newest request of a leaderboard answers.
    for (int32_t i = s_Leaderboards->get_Count() - 1; i >= 0; --i)
    {
        Ref<GcLeaderboard> wrapper = s_Leaderboards->get_Item(i);
        // The search stops at the first match from the end. If one board has an older request at
        // index 0 and a newer one at index 2, the one at index 2 answers, whatever the state of
        // the older.
        if (wrapper->Wraps(
                brenic::CastClass<SocialLeaderboard>(Ref<System::Object>::FromObject(board.GetObject()))))
            return wrapper->Loading();
    }
    return false;
}

void GameCenterPlatform::LoadUsers(Ref<Identifiers> userIDs, Ref<ProfilesCallback> callback)
{
    if (!RequireAuthenticated())
        return AnswerEmpty<SocialUserProfile>(callback);
    // The function takes the base array type; the element type appears only in the signature
    // string, as System.String[].
    PLIMO_ICALL(GAME_CENTER_CALL("Internal_LoadUsers(System.String[],System.Object)"),
                void (*)(System::Array*, System::Object*))
    (static_cast<System::Array*>(userIDs.GetObject()), callback.GetObject());
}

void GameCenterPlatform::ShowAchievementsUI()
{
    if (RequireAuthenticated())
        PLIMO_ICALL(GAME_CENTER_CALL("Internal_ShowAchievementsUI()"), void (*)())();
}

void GameCenterPlatform::ShowLeaderboardUI()
{
    if (RequireAuthenticated())
        PLIMO_ICALL(GAME_CENTER_CALL("Internal_ShowLeaderboardUI()"), void (*)())();
}

Ref<SocialLeaderboard> GameCenterPlatform::NewLeaderboard()
{
    return SocialLeaderboard::New();
}

// The constructor is a separate step after the allocation and has to run before the achievement is
// handed out.
Ref<SocialAchievement> GameCenterPlatform::NewAchievement()
{
    Ref<SocialAchievement> achievement = brenic::New<SocialAchievement>();
    achievement->Ctor();
    return achievement;
}

void GameCenterPlatform::ShowDefaultAchievementBanner(bool value)
{
    PLIMO_ICALL(GAME_CENTER_CALL("Internal_ShowDefaultAchievementBanner(System.Boolean)"), void (*)(bool))
    (value);
}

// The native call takes no callback, so it waits in a static for TriggerResetAchievementCallback.
// It is stored first, so that it is in place whenever the answer comes. There is no sign-in test
// here.
void GameCenterPlatform::ResetAllAchievements(Ref<BoolCallback> callback)
{
    Statics();
    s_ResetCallback = callback;
    PLIMO_ICALL(GAME_CENTER_CALL("Internal_ResetAllAchievements()"), void (*)())();
}

// Passes both arguments straight on, without the sign-in test that ShowLeaderboardUI makes.
void GameCenterPlatform::ShowSpecificLeaderboardUI(Text leaderboardID, int32_t timeScope)
{
    PLIMO_ICALL(GAME_CENTER_CALL("Internal_ShowSpecificLeaderboardUI(System.String,System.Int32)"),
                void (*)(System::String*, int32_t))
    (leaderboardID.Get(), timeScope);
}

// Receives the result of a sign-in. The local user is refreshed before the callback runs, so a
// callback that reads the user sees the new name, id and state. Only result 1 counts as success: 0
// or 2 gives false, and the error text is passed on in either case.
void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result, Text error)
{
    Statics();
    PopulateLocalUser();
    // Taken before the call, so that a callback is called once even when it raises.
    Ref<SignInCallback> callback = s_AuthenticateCallback;
    s_AuthenticateCallback = nullptr;
    if (callback)
        callback->Invoke(result == 1, error);
}

// Copies the native side's view of the player into the one shared SocialLocalUser. The object is
// updated in place, so references handed out earlier see the new values too.
void GameCenterPlatform::PopulateLocalUser()
{
    Statics();
    // The local user itself, without GetLocalUser's own populate step, which would come back here.
    if (!s_LocalUser)
        s_LocalUser = SocialLocalUser::New();
    Ref<SocialLocalUser> user = s_LocalUser;
    // The signed-in state is asked of the native side and not taken from the sign-in result, so
    // this method can also be called from LocalUser, where there is no result.
    user->SetAuthenticated(Internal_Authenticated());
    user->SetUserName(
        Text::FromObject(PLIMO_ICALL(GAME_CENTER_CALL("Internal_UserName()"), System::String * (*)())()));
    // Once this differs from the default id, LocalUser stops repeating the refresh on each call.
    user->SetUserID(
        Text::FromObject(PLIMO_ICALL(GAME_CENTER_CALL("Internal_UserID()"), System::String * (*)())()));
    user->SetUnderage(PLIMO_ICALL(GAME_CENTER_CALL("Internal_Underage()"), bool (*)())());
    user->SetImage(Ref<Texture2D>::FromObject(
        PLIMO_ICALL(GAME_CENTER_CALL("Internal_UserImage()"), System::Object * (*)())()));
}

// Sizes the friends array ahead of SetFriends and SetFriendImage, which address it by index.
void GameCenterPlatform::ClearFriends(int32_t size)
{
    Statics();
    ClearUserArray(s_Friends, size);
}

void GameCenterPlatform::ClearUsers(int32_t size)
{
    Statics();
    ClearUserArray(s_Users, size);
}

// Stores one profile, not the whole list: number is its index in the friends array, so a list of
// friends takes one call for each.
void GameCenterPlatform::SetFriends(GcUserProfileData data, int32_t number)
{
    Statics();
    data.StoreInArray(s_Friends, number);
}

void GameCenterPlatform::SetUser(GcUserProfileData data, int32_t number)
{
    Statics();
    data.StoreInArray(s_Users, number);
}

// Sets the image on a profile that is already in the array, so SetFriends has to have stored that
// index first.
void GameCenterPlatform::SetFriendImage(Ref<Texture2D> texture, int32_t number)
{
    Statics();
    SafeSetUserImage(s_Friends, texture, number);
}

void GameCenterPlatform::SetUserImage(Ref<Texture2D> texture, int32_t number)
{
    Statics();
    SafeSetUserImage(s_Users, texture, number);
}

// Gives the friends to the local user before the callback runs, so the callback can read them
// there; it receives only the success flag. As with sign-in, only result 1 means success.
void GameCenterPlatform::TriggerFriendsCallbackWrapper(Ref<BoolCallback> callback, int32_t result)
{
    Statics();
    if (s_Friends)
    {
        LocalUser()->SetFriends(s_Friends);
    }
    if (callback)
        callback->Invoke(result == 1);
}

void GameCenterPlatform::TriggerUsersCallbackWrapper(Ref<ProfilesCallback> callback)
{
    Statics();
    // The callback gets the shared array itself, not a copy. Later calls of SetUser and
    // SetUserImage write to the same array until ClearUsers puts a new one in its place.
    if (callback)
        callback->Invoke(s_Users);
}

// Makes a new array only when there is none or the size differs. With 5 descriptions held, a size
// of 5 keeps the array and its entries, to be overwritten by index, while a size of 8 gives a new
// array of 8.
void GameCenterPlatform::ClearAchievementDescriptions(int32_t size)
{
    Statics();
    if (!s_AchievementDescriptions || s_AchievementDescriptions->GetLength() != size)
        s_AchievementDescriptions = brenic::NewArrayOf<Ref<SocialAchievementDescription>>(size);
}

void GameCenterPlatform::SetAchievementDescription(GcAchievementDescriptionData data, int32_t number)
{
    Statics();
    // The array's own bounds check raises IndexOutOfRangeException.
    (*s_AchievementDescriptions)[number] = data.ToAchievementDescription();
}

// Unlike SetAchievementDescription, an index outside the array is logged and not raised, so a
// stray image doesn't stop the rest. With 3 descriptions, 0 to 2 are accepted, and -1 or 3 is
// logged.
void GameCenterPlatform::SetAchievementDescriptionImage(Ref<Texture2D> texture, int32_t number)
{
    Statics();
    if (s_AchievementDescriptions && number >= 0 && number < s_AchievementDescriptions->GetLength())
        (*s_AchievementDescriptions)[number]->SetImage(texture);
    else
        Log(kDescriptionImageOutside);
}

void GameCenterPlatform::TriggerAchievementDescriptionCallback(Ref<DescriptionsCallback> callback)
{
    Statics();
    if (!callback || !s_AchievementDescriptions)
        return;
    // An empty result is logged but still delivered, so the caller gets its answer either way.
    if (s_AchievementDescriptions->GetLength() == 0)
        Log(kNoDescriptions);
    callback->Invoke(s_AchievementDescriptions);
}

// Converts the native records into achievement objects, one for each and in the same order.
// Without a callback nothing is converted or logged. An empty result is logged, and the callback
// then gets an array of length 0.
void GameCenterPlatform::AchievementCallbackWrapper(Ref<AchievementsCallback> callback,
                                                    Ref<brenic::Array<GcAchievementData>> result)
{
    if (!callback)
        return;
    const int32_t count = result->GetLength();
    if (count == 0)
        Log(kNoAchievements);
    Ref<Achievements> achievements = brenic::NewArrayOf<Ref<SocialAchievement>>(count);
    for (int32_t i = 0; i < count; ++i)
        (*achievements)[i] = (*result)[i].ToAchievement();
    callback->Invoke(achievements);
}

// Works like AchievementCallbackWrapper, but an empty result isn't logged: a leaderboard without
// scores is passed on as an empty array.
void GameCenterPlatform::ScoreLoaderCallbackWrapper(Ref<ScoresCallback> callback,
                                                    Ref<brenic::Array<GcScoreData>> result)
{
    if (!callback)
        return;
    const int32_t count = result->GetLength();
    Ref<Scores> scores = brenic::NewArrayOf<Ref<SocialScore>>(count);
    for (int32_t i = 0; i < count; ++i)
        (*scores)[i] = (*result)[i].ToScore();
    callback->Invoke(scores);
}

// The way back for ReportProgress. The native side hands over the callback it was given, so no
// static is involved and a null callback is skipped.
void GameCenterPlatform::ProgressCallbackWrapper(Ref<BoolCallback> callback, bool success)
{
    AnswerAtOnce(callback, success);
}

void GameCenterPlatform::ScoreCallbackWrapper(Ref<BoolCallback> callback, bool success)
{
    AnswerAtOnce(callback, success);
}

// Reports the end of a leaderboard load to the callback given to LoadScores; the scores aren't
// among the arguments.
void GameCenterPlatform::LeaderboardCallbackWrapper(Ref<BoolCallback> callback, bool success)
{
    AnswerAtOnce(callback, success);
}

void GameCenterPlatform::TriggerResetAchievementCallback(bool result)
{
    Statics();
    AnswerAtOnce(s_ResetCallback, result);
}

// Takes the static by reference, so a new array replaces the one in s_Friends or s_Users itself.
// An array that already has the right length is kept together with its profiles.
void GameCenterPlatform::ClearUserArray(Ref<Profiles>& array, int32_t size)
{
    if (!array || array->GetLength() != size)
        array = brenic::NewArrayOf<Ref<SocialUserProfile>>(size);
}

void GameCenterPlatform::SafeSetUserImage(Ref<Profiles>& array, Ref<Texture2D> texture, int32_t number)
{
    // The null test comes first because the length is read from the array. The upper bound is
    // exclusive: with 4 players, index 3 is the last one accepted.
    if (array && number >= 0 && number < array->GetLength())
    {
        (*array)[number]->SetImage(texture);
        return;
    }
    Log(kUserImageOutside);
    Log(kUserImageLeftOut);
}

// The gate in front of most requests. It has a side effect: through LocalUser it initialises the
// statics, creates the local user if needed and may refresh it. On failure it only logs and
// returns false; answering the callback is left to the caller.
bool GameCenterPlatform::RequireAuthenticated()
{
    if (LocalUser()->get_authenticated())
        return true;
    Log(kMustSignIn);
    return false;
}

namespace
{
Ref<SocialLocalUser> LocalUser()
{
    Statics();
    // A reference to the static, so a user created here is stored and shared by later calls.
    Ref<SocialLocalUser>& user = GameCenterPlatform::s_LocalUser;
    if (!user)
        user = SocialLocalUser::New();
    // Refreshes only when the native side reports a sign-in while the user still has the default
    // id, that is, when the player's data hasn't been copied yet. This covers a player who is
    // signed in before AuthenticateCallbackWrapper has run, and spares later calls the native
    // queries. PopulateLocalUser uses the static directly, so the two don't call each other
    // endlessly.
    if (Internal_Authenticated() && Strings::Equals(user->m_Id, Strings::FromUtf8(kDefaultUserID)))
        GameCenterPlatform::PopulateLocalUser();
    return user;
}
} // namespace
} // namespace PlimoEngine::SocialPlatforms::GameCenter

using PlimoEngine::SocialPlatforms::BoolCallback;
using PlimoEngine::SocialPlatforms::DescriptionsCallback;
using PlimoEngine::SocialPlatforms::Identifiers;
using PlimoEngine::SocialPlatforms::ILeaderboard;
using PlimoEngine::SocialPlatforms::ISocialService;
using PlimoEngine::SocialPlatforms::SignInCallback;
using PlimoEngine::SocialPlatforms::SocialLocalUser;
using PlimoEngine::SocialPlatforms::GameCenter::GameCenterPlatform;
using PlimoEngine::SocialPlatforms::GameCenter::SignInForward;

// Authenticate and LoadScores each appear twice under one name and differ only in their
// parameters, so each cast has to spell out the exact signature to select its overload.
PLIMO_DESCRIBE_INTERFACE(ISocialService, kPlimoEngineImage, "PlimoEngine.SocialPlatforms", "ISocialService")
{
    d.Method("Authenticate", static_cast<void (ISocialService::*)(Ref<SocialLocalUser>, Ref<SignInCallback>)>(
                                 &ISocialService::Authenticate));
    d.Method("Authenticate", static_cast<void (ISocialService::*)(Ref<SocialLocalUser>, Ref<BoolCallback>)>(
                                 &ISocialService::Authenticate));
    d.Method("GetLocalUser", &ISocialService::GetLocalUser);
    d.Method("LoadFriends", &ISocialService::LoadFriends);
    d.Method("LoadAchievementDescriptions", &ISocialService::LoadAchievementDescriptions);
    d.Method("LoadAchievements", &ISocialService::LoadAchievements);
    d.Method("ReportProgress", &ISocialService::ReportProgress);
    d.Method("ReportScore", &ISocialService::ReportScore);
    d.Method("LoadScores",
             static_cast<void (ISocialService::*)(Text, Ref<PlimoEngine::SocialPlatforms::ScoresCallback>)>(
                 &ISocialService::LoadScores));
    d.Method("LoadScores", static_cast<void (ISocialService::*)(Ref<ILeaderboard>, Ref<BoolCallback>)>(
                               &ISocialService::LoadScores));
    d.Method("IsLeaderboardLoading", &ISocialService::IsLeaderboardLoading);
    d.Method("LoadUsers", &ISocialService::LoadUsers);
    d.Method("ShowAchievementsUI", &ISocialService::ShowAchievementsUI);
    d.Method("ShowLeaderboardUI", &ISocialService::ShowLeaderboardUI);
    d.Method("NewLeaderboard", &ISocialService::NewLeaderboard);
    d.Method("NewAchievement", &ISocialService::NewAchievement);
}

PLIMO_DESCRIBE(SignInForward, kPlimoEngineImage, "PlimoEngine.SocialPlatforms.GameCenter", "SignInForward")
{
    d.Field("callback", &SignInForward::callback);
    // Needed by the bool form of Authenticate, which looks this method up by name to build its
    // delegate.
    d.Method("Forward", &SignInForward::Forward);
}

PLIMO_DESCRIBE(GameCenterPlatform, kPlimoEngineImage, "PlimoEngine.SocialPlatforms.GameCenter",
               "GameCenterPlatform")
{
    typedef GameCenterPlatform G;
    // The class describes each method of the interface again below, under the same name and with
    // the same parameters; a method added to the interface needs a line in both places.
    d.Implements<ISocialService>();
    d.StaticField("s_AuthenticateCallback", &G::s_AuthenticateCallback);
    d.StaticField("s_AchievementDescriptions", &G::s_AchievementDescriptions);
    d.StaticField("s_Friends", &G::s_Friends);
    d.StaticField("s_Users", &G::s_Users);
    d.StaticField("s_ResetCallback", &G::s_ResetCallback);
    d.StaticField("s_LocalUser", &G::s_LocalUser);
    d.StaticField("s_Leaderboards", &G::s_Leaderboards);
    // The standard metadata name of a type initialiser, through which the initialisation requested
    // by Statics reaches Cctor.
    d.Method(".cctor", &G::Cctor);
    d.Method("Authenticate",
             static_cast<void (G::*)(Ref<SocialLocalUser>, Ref<SignInCallback>)>(&G::Authenticate));
    d.Method("Authenticate",
             static_cast<void (G::*)(Ref<SocialLocalUser>, Ref<BoolCallback>)>(&G::Authenticate));
    d.Method("GetLocalUser", &G::GetLocalUser);
    d.Method("LoadFriends", &G::LoadFriends);
    d.Method("LoadAchievementDescriptions", &G::LoadAchievementDescriptions);
    d.Method("LoadAchievements", &G::LoadAchievements);
    d.Method("ReportProgress", &G::ReportProgress);
    d.Method("ReportScore", &G::ReportScore);
    d.Method("LoadScores", static_cast<void (G::*)(Text, Ref<PlimoEngine::SocialPlatforms::ScoresCallback>)>(
                               &G::LoadScores));
    d.Method("LoadScores", static_cast<void (G::*)(Ref<ILeaderboard>, Ref<BoolCallback>)>(&G::LoadScores));
    d.Method("IsLeaderboardLoading", &G::IsLeaderboardLoading);
    d.Method("LoadUsers", &G::LoadUsers);
    d.Method("ShowAchievementsUI", &G::ShowAchievementsUI);
    d.Method("ShowLeaderboardUI", static_cast<void (G::*)()>(&G::ShowLeaderboardUI));
    d.Method("NewLeaderboard", &G::NewLeaderboard);
    d.Method("NewAchievement", &G::NewAchievement);
    d.Method("ShowDefaultAchievementBanner", &G::ShowDefaultAchievementBanner);
    d.Method("ResetAllAchievements", &G::ResetAllAchievements);
    d.Method("ShowSpecificLeaderboardUI", &G::ShowSpecificLeaderboardUI);
    // From here to LeaderboardCallbackWrapper and TriggerResetAchievementCallback come mainly the
    // methods that take in native results; they aren't part of the interface.
    d.Method("AuthenticateCallbackWrapper", &G::AuthenticateCallbackWrapper);
    d.Method("PopulateLocalUser", &G::PopulateLocalUser);
    d.Method("ClearFriends", &G::ClearFriends);
    d.Method("ClearUsers", &G::ClearUsers);
    d.Method("SetFriends", &G::SetFriends);
    d.Method("SetUser", &G::SetUser);
    d.Method("SetFriendImage", &G::SetFriendImage);
    d.Method("SetUserImage", &G::SetUserImage);
    d.Method("TriggerFriendsCallbackWrapper", &G::TriggerFriendsCallbackWrapper);
    d.Method("TriggerUsersCallbackWrapper", &G::TriggerUsersCallbackWrapper);
    d.Method("ClearAchievementDescriptions", &G::ClearAchievementDescriptions);
    d.Method("SetAchievementDescription", &G::SetAchievementDescription);
    d.Method("SetAchievementDescriptionImage", &G::SetAchievementDescriptionImage);
    d.Method("TriggerAchievementDescriptionCallback", &G::TriggerAchievementDescriptionCallback);
    d.Method("AchievementCallbackWrapper", &G::AchievementCallbackWrapper);
    d.Method("ScoreLoaderCallbackWrapper", &G::ScoreLoaderCallbackWrapper);
    d.Method("ProgressCallbackWrapper", &G::ProgressCallbackWrapper);
    d.Method("ScoreCallbackWrapper", &G::ScoreCallbackWrapper);
    d.Method("LeaderboardCallbackWrapper", &G::LeaderboardCallbackWrapper);
    d.Method("TriggerResetAchievementCallback", &G::TriggerResetAchievementCallback);
    d.Method("ClearUserArray", &G::ClearUserArray);
    d.Method("SafeSetUserImage", &G::SafeSetUserImage);
    d.Method("RequireAuthenticated", &G::RequireAuthenticated);
}
