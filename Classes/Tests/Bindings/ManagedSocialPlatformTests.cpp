/*
 * Drives GameCenterPlatform through its service interface, its static callback wrappers and its
 * bound internal calls, and compares what the callbacks record with literal strings. The callbacks
 * are delegates to static methods of SocialCallbacks, which append lines to one shared list. A
 * request goes from the platform to GameCenterService, where a case answers it by queuing a call
 * and marking the request answered; RunFrames then delivers the queued call. The list, the
 * platform's static fields, the open requests and the queue outlive a single case, so the fixture
 * clears them before and after each one.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Classes/Tests/Bindings/BindingTestScripts.h"
#include "Managed/PlimoEngine/Social/GameCenterPlatform.h"
#include "Platform/Brenic/ClassLibrary/Marshal.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Handles.h"
#include "Platform/GameCenter/GameCenterCallQueue.h"
#include "Platform/GameCenter/GameCenterService.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/Bindings/GameCenterBindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The social service over the game centre, as game code uses it: without a signed-in player (the
// platform here has no game centre), and with a player the stand-in service signs in, whose requests
// the cases answer through the result queue that the player loop delivers.

using brenic::Ref;
namespace Social = PlimoEngine::SocialPlatforms;
namespace GC = PlimoEngine::SocialPlatforms::GameCenter;

namespace SocialPlatformTests
{
// What the callbacks heard, in order.
std::vector<std::string>& SocialHeard()
{
    // A function-local static gives the callbacks and the cases the same list; the fixture's Clear
    // empties it, so a case starts with no records.
    static std::vector<std::string> heard;
    return heard;
}

// Writes a null string as "<null>", so that a null error and an empty text stay apart in the
// records: a successful sign-in is recorded as "signin 1 <null>".
std::string Utf8Of(Ref<System::String> text)
{
    return text ? brenic::Strings::ToUtf8(text).c_str() : "<null>";
}

// The methods are static, so a delegate to them needs no target object and all they hear ends up
// in shared state.
class SocialCallbacks : public System::Object
{
    PLIMO_CLASS(SocialCallbacks, System::Object)
public:
    static void OnBool(bool value) { SocialHeard().push_back(std::string("bool ") + (value ? "1" : "0")); }
    static void OnSignIn(bool value, Ref<System::String> error)
    {
        SocialHeard().push_back(std::string("signin ") + (value ? "1 " : "0 ") + Utf8Of(error));
    }
    // The parameter is a plain object, so this one method can serve the score, achievement,
    // description and profile delegates alike. The array itself is kept as well as its length,
    // because some cases go on to check its elements or that it is the very array the platform
    // stores.
    static void OnArray(Ref<System::Object> array)
    {
        lastArray = array;
        SocialHeard().push_back("array " + std::to_string(brenic::LengthOf(array.GetObject())));
    }
    static Ref<System::Object> lastArray;
};
Ref<System::Object> SocialCallbacks::lastArray;

// A leaderboard of another kind than the service's own.
class ForeignLeaderboard : public System::Object, public Social::ILeaderboard
{
    PLIMO_CLASS(ForeignLeaderboard, System::Object)
public:
    // The getters return fixed values that only satisfy the interface; the case that uses this
    // class expects the platform to raise an InvalidCastException for it.
    Ref<System::String> get_id() override { return brenic::Strings::FromUtf8("foreign"); }
    int32_t get_userScope() override { return 0; }
    Social::SocialRange get_range() override { return Social::SocialRange::New(1, 1); }
    int32_t get_timeScope() override { return 0; }
};
} // namespace SocialPlatformTests

using namespace SocialPlatformTests;

// Callback finds its methods by the names given here, so these names and the strings passed to
// Callback must agree.
PLIMO_DESCRIBE(SocialCallbacks, kBindingTestImage, "BindingTests", "SocialCallbacks")
{
    d.StaticField("lastArray", &SocialCallbacks::lastArray);
    d.Method("OnBool", &SocialCallbacks::OnBool);
    d.Method("OnSignIn", &SocialCallbacks::OnSignIn);
    d.Method("OnArray", &SocialCallbacks::OnArray);
}

PLIMO_DESCRIBE(ForeignLeaderboard, kBindingTestImage, "BindingTests", "ForeignLeaderboard")
{
    d.Implements<Social::ILeaderboard>();
    d.Method("get_id", &ForeignLeaderboard::get_id);
    d.Method("get_userScope", &ForeignLeaderboard::get_userScope);
    d.Method("get_range", &ForeignLeaderboard::get_range);
    d.Method("get_timeScope", &ForeignLeaderboard::get_timeScope);
}

namespace SocialPlatformTests
{
typedef Ref<brenic::Array<GC::GcScoreData>> ScoreDatas;

// Builds a delegate of type D over a SocialCallbacks method found by name. The target is null
// because the methods are static. Nothing here ties D to the method's parameters, so the caller
// must pair them correctly, as SignInCallback with "OnSignIn".
template <typename D>
Ref<D> Callback(const char* method)
{
    return brenic::NewDelegate<D>(nullptr,
                                  brenic::FindMethod(brenic::ClassOf<SocialCallbacks>(), method, -1));
}

Ref<Social::BoolCallback> OnBool()
{
    return Callback<Social::BoolCallback>("OnBool");
}

// D selects the array callback type that the operation expects; the recording method behind it is
// the same for each.
template <typename D>
Ref<D> OnArray()
{
    return Callback<D>("OnArray");
}

Ref<System::String> S(const char* text)
{
    return brenic::Strings::FromUtf8(text);
}

std::vector<std::string> Messages(const LogCapture& log)
{
    std::vector<std::string> messages;
    for (const LogCapture::Entry& entry : log.Entries())
        messages.push_back(entry.message);
    return messages;
}

// Matches a part of a message, so the text may be surrounded by more wording in the log.
bool Logged(const LogCapture& log, const char* text)
{
    for (const std::string& message : Messages(log))
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}

// Lists the requests still open, in the service's order. The cases compare the whole list, so a
// missing, extra or misplaced request fails them too.
std::vector<std::string> RequestDescriptions()
{
    std::vector<std::string> descriptions;
    for (const GameCenterRequest& request : GameCenterService::Get().GetRequests())
        descriptions.push_back(request.description.c_str());
    return descriptions;
}

// Answers the open request at the index with one result carrying its callback and a flag.
void AnswerWithFlag(size_t index, const char* method, int32_t flag)
{
    // The callback is read from the request before Answered removes that request from the list.
    // Later requests then move down one index, so a case that answers several by their original
    // indices has to start with the highest. The callback is not called here: it waits in the
    // queue until RunFrames.
    GameCenterService& service = GameCenterService::Get();
    QueueGameCenterCall(PendingGameCenterCall(method, service.GetRequests()[index].callback).AddInt(flag));
    service.Answered(index);
}

// The score is split into an unsigned low and a signed high word, which together mean high * 2^32
// + low: low 5 with high 1 gives 4294967301. The date counts seconds from 1970-01-01, so 86400 is
// the following day. The player is the same for each record.
GC::GcScoreData ScoreData(const char* board, uint32_t low, int32_t high, int32_t date, int32_t rank)
{
    GC::GcScoreData data{};
    data.m_Category = S(board);
    data.m_ValueLow = low;
    data.m_ValueHigh = high;
    data.m_Date = date;
    data.m_FormattedValue = S("formatted");
    data.m_PlayerID = S("G:7");
    data.m_Rank = rank;
    return data;
}

// Name and identifier get the same text, which is why the profile's text later reads "Bo - Bo -
// True - 3". The image is left unset.
GC::GcUserProfileData ProfileData(const char* name, int32_t isFriend)
{
    GC::GcUserProfileData data{};
    data.userName = S(name);
    data.userID = S(name);
    data.isFriend = isFriend;
    return data;
}

// The platform keeps its state in static fields, so a second object made here sees the same local
// user, friends and leaderboard requests as the first.
Ref<GC::GameCenterPlatform> NewPlatform()
{
    return brenic::New<GC::GameCenterPlatform>();
}

// Hands the platform out as the interface, so the cases call it the way game code would.
Ref<Social::ISocialService> NewService()
{
    return Ref<Social::ISocialService>(NewPlatform());
}

class SocialPlatform : public testing::Test
{
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }

    static void Clear()
    {
        // Open requests hold callbacks, so the service is given the function that releases them
        // while it drops the requests.
        GameCenterService::Get().Reset(&ReleaseGameCenterCallback);
        PendingGameCenterCall left("");
        // Calls that a case queued but did not deliver are taken out one by one; otherwise the
        // next case's first frames would deliver them. A call without a callback has nothing to
        // release.
        while (TakeGameCenterCall(left))
            if (left.hasCallback)
                ReleaseGameCenterCallback(left.callback);
        // The class is initialised first, and then its static constructor is called again by hand
        // to bring the static fields back to their starting values. Without the first step, the
        // runtime could run the constructor later, at first use, and wipe what a case had already
        // set up.
        brenic::EnsureClassInitialized(brenic::ClassOf<GC::GameCenterPlatform>());
        GC::GameCenterPlatform::Cctor();
        SocialHeard().clear();
        SocialCallbacks::lastArray = nullptr;
    }

    // Signs the player in at the service only. The platform's local user is filled afterwards,
    // when a case asks for it.
    static void SignIn() { GameCenterService::Get().SignIn("Ada", "G:42", false); }
};

TEST_F(SocialPlatform, SigningInWithoutAGameCentreAnswersAtOnceAndOnce)
{
    Ref<Social::ISocialService> service = NewService();
    // No RunFrames follows, so the record checked next can only come from a callback made inside
    // Authenticate itself.
    service->Authenticate(service->GetLocalUser(), Callback<Social::SignInCallback>("OnSignIn"));
    // Answered before Authenticate returned, with the platform's own text.
    EXPECT_EQ(SocialHeard(), std::vector<std::string>{"signin 0 GameCenter is not supported"});
    // The stored callback is let go of once it has been called; this is what makes the answer come
    // only once.
    EXPECT_FALSE(GC::GameCenterPlatform::s_AuthenticateCallback);
    // A second result finds no callback stored.
    GC::GameCenterPlatform::AuthenticateCallbackWrapper(1, nullptr);
    // Still the one record from before: the wrapper called by hand added nothing.
    EXPECT_EQ(SocialHeard().size(), 1u);

    // The local user was filled from the service: not signed in, empty texts, a stand-by picture.
    Ref<Social::SocialLocalUser> user = service->GetLocalUser();
    EXPECT_FALSE(user->get_authenticated());
    EXPECT_FALSE(user->get_underage());
    EXPECT_EQ(Utf8Of(user->get_userName()), "");
    EXPECT_EQ(Utf8Of(user->get_id()), "");
    ASSERT_TRUE(static_cast<bool>(user->get_image()));
    EXPECT_EQ(user->get_image()->get_width(), 76);
    // Not signed in, every ask makes a new stand-by picture.
    auto userImage =
        BINDING("PlimoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserImage()",
                ScriptingObjectPtr(*)());
    EXPECT_NE(userImage(), userImage());

    // The (bool) form passes only the flag on.
    service->Authenticate(user, OnBool());
    // The sign-in record from above is still in the list, so only the last entry is compared.
    EXPECT_EQ(SocialHeard().back(), "bool 0");
    EXPECT_TRUE(GameCenterService::Get().GetRequests().empty());
}

TEST_F(SocialPlatform, WithoutASignedInUserEveryOperationAnswersAtOnceWithoutTheGameCentre)
{
    Ref<Social::ISocialService> service = NewService();
    Ref<Social::SocialLeaderboard> board = service->NewLeaderboard();
    // Each row names an operation, runs it and gives the record expected from its callback. The
    // lambdas capture nothing, so they convert to plain function pointers. A null answer marks the
    // operations that take no callback, for which no record at all is expected.
    const struct
    {
        const char* operation;
        void (*run)(Ref<Social::ISocialService>, Ref<Social::SocialLeaderboard>);
        const char* answer;
    } cases[] = {
        {"ReportScore", [](auto s, auto) { s->ReportScore(5, S("board"), OnBool()); }, "bool 0"},
        {"ReportProgress", [](auto s, auto) { s->ReportProgress(S("a"), 50.0, OnBool()); }, "bool 0"},
        {"LoadFriends", [](auto s, auto) { s->LoadFriends(s->GetLocalUser(), OnBool()); }, "bool 0"},
        {"LoadScores by board", [](auto s, auto b) { s->LoadScores(b, OnBool()); }, "bool 0"},
        {"LoadScores by name",
         [](auto s, auto) { s->LoadScores(S("board"), OnArray<Social::ScoresCallback>()); }, "array 0"},
        {"LoadAchievements",
         [](auto s, auto) { s->LoadAchievements(OnArray<Social::AchievementsCallback>()); }, "array 0"},
        {"LoadAchievementDescriptions",
         [](auto s, auto) { s->LoadAchievementDescriptions(OnArray<Social::DescriptionsCallback>()); },
         "array 0"},
        {"LoadUsers", [](auto s, auto) { s->LoadUsers(nullptr, OnArray<Social::ProfilesCallback>()); },
         "array 0"},
        {"ShowAchievementsUI", [](auto s, auto) { s->ShowAchievementsUI(); }, nullptr},
        {"ShowLeaderboardUI", [](auto s, auto) { s->ShowLeaderboardUI(); }, nullptr},
        {"IsLeaderboardLoading", [](auto s, auto b) { EXPECT_FALSE(s->IsLeaderboardLoading(b)); }, nullptr},
    };
    for (const auto& c : cases)
    {
        SocialHeard().clear();
        // A new capture for each row, so that the message logged by an earlier operation cannot
        // satisfy the check for this one.
        LogCapture log;
        c.run(service, board);
        // Once, at once, and nothing went to the game centre.
        EXPECT_EQ(SocialHeard(),
                  c.answer != nullptr ? std::vector<std::string>{c.answer} : std::vector<std::string>{})
            << c.operation;
        EXPECT_TRUE(Logged(log, "Sign in to the game centre first.")) << c.operation;
        // An empty queue and an empty request list together show that the platform answered by
        // itself, without asking the service.
        EXPECT_EQ(CountQueuedGameCenterCalls(), 0u) << c.operation;
        EXPECT_TRUE(GameCenterService::Get().GetRequests().empty()) << c.operation;
    }
    // The refused load by board left no request object behind in the platform's list.
    EXPECT_EQ(GC::GameCenterPlatform::s_Leaderboards->get_Count(), 0);
    // A callback that is not given is not called.
    service->ReportScore(5, S("board"), nullptr);
}

TEST_F(SocialPlatform, RequestsThatReachAServiceWithoutAPlayerFailOnTheFollowingFrames)
{
    // The calls the managed side makes only when signed in, made regardless: the service refuses them.
    GC::GameCenterPlatform::ClearUsers(3);
    // Leaves an old profile in the users array. If the failed load did not clear the array, its
    // callback would report "array 3" instead of "array 0".
    GC::GameCenterPlatform::SetUser(ProfileData("Stale", 0), 0);
    // BINDING fetches an internal call by its full managed signature, which lets the case go past
    // the signed-in check that the platform's public methods make.
    BINDING("PlimoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportScore(System.Int64,"
            "System.String,System.Object)",
            void (*)(int64_t, ScriptingStringPtr, ScriptingObjectPtr))
    (7, Text("board"), OnBool().GetObject());
    BINDING("PlimoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadUsers(System.String[],"
            "System.Object)",
            void (*)(ScriptingArrayPtr, ScriptingObjectPtr))
    (nullptr, OnArray<Social::ProfilesCallback>().GetObject());
    GC::GameCenterPlatform::ResetAllAchievements(OnBool());
    // A refusal by the service is queued, unlike the platform's own refusals, so no callback has
    // run yet.
    EXPECT_TRUE(SocialHeard().empty());
    // Three requests leave four calls in the queue. The answer to LoadUsers takes two of them,
    // which is why two frames are run below for a single record.
    EXPECT_EQ(CountQueuedGameCenterCalls(), 4u);

    // One result a frame, oldest first; the users' answer is an empty list, not the stale one.
    RunFrames(1);
    EXPECT_EQ(SocialHeard(), std::vector<std::string>{"bool 0"});
    RunFrames(2);
    EXPECT_EQ(SocialHeard().back(), "array 0");
    RunFrames(1);
    EXPECT_EQ(SocialHeard().back(), "bool 0");
    EXPECT_EQ(SocialHeard().size(), 3u);
    // The reset callback stays stored.
    EXPECT_TRUE(static_cast<bool>(GC::GameCenterPlatform::s_ResetCallback));

    // A leaderboard request without a player is not loading and fails.
    Ref<GC::GcLeaderboard> wrapper = GC::GcLeaderboard::New(Social::SocialLeaderboard::New());
    // These are the values a new leaderboard starts with: a range of 10 from 1, no user filter,
    // user scope 0 and time scope 2.
    wrapper->Internal_LoadScores(S("board"), 1, 10, nullptr, 0, 2, OnBool());
    EXPECT_FALSE(wrapper->Loading());
    RunFrames(1);
    EXPECT_EQ(SocialHeard().back(), "bool 0");
    wrapper->Dispose();
    EXPECT_EQ(wrapper->m_NativeHandle, nullptr);
    // Disposing again must be harmless although the handle is already null, and Loading must still
    // answer false afterwards.
    wrapper->Dispose();
    EXPECT_FALSE(wrapper->Loading());
}

TEST_F(SocialPlatform, ASignedInPlayerFillsTheLocalUserAndRequestsAreAnsweredThroughTheQueue)
{
    SignIn();
    Ref<Social::ISocialService> service = NewService();
    // Asked for while signed in with the stand-by identifier, the local user is filled.
    Ref<Social::SocialLocalUser> user = service->GetLocalUser();
    EXPECT_TRUE(user->get_authenticated());
    EXPECT_EQ(Utf8Of(user->get_userName()), "Ada");
    EXPECT_EQ(Utf8Of(user->get_id()), "G:42");
    // Signed in, the player's picture is kept.
    auto userImage =
        BINDING("PlimoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserImage()",
                ScriptingObjectPtr(*)());
    EXPECT_EQ(userImage(), user->get_image().GetObject());
    // The player is already signed in, so the answer comes at once, with a null error rather than
    // an empty one.
    service->Authenticate(user, Callback<Social::SignInCallback>("OnSignIn"));
    EXPECT_EQ(SocialHeard(), std::vector<std::string>{"signin 1 <null>"});

    // The value needs more than 32 bits: 4294967296 + 5 = 4294967301. Cut to its low word, it
    // would show up as 5 in the request.
    service->ReportScore((int64_t(1) << 32) + 5, S("board"), OnBool());
    service->ReportProgress(S("first-win"), 50.0, OnBool());
    // The banner setting is read when a report is made: the report before this line carries
    // banner=0 and the one after it banner=1.
    GC::GameCenterPlatform::ShowDefaultAchievementBanner(true);
    service->ReportProgress(S("first-win"), 100.0, OnBool());
    Ref<Social::Identifiers> ids = brenic::NewArrayOf<Ref<System::String>>(2);
    (*ids)[0] = S("G:1");
    service->LoadUsers(ids, OnArray<Social::ProfilesCallback>());
    GC::GameCenterPlatform::ShowSpecificLeaderboardUI(S("board"), 1);
    EXPECT_EQ(
        RequestDescriptions(),
        (std::vector<std::string>{"ReportScore 4294967301 board", "ReportProgress first-win 50 banner=0",
                                  "ReportProgress first-win 100 banner=1", "LoadUsers G:1,",
                                  "ShowSpecificLeaderboardUI board 1"}));
    // Drops the sign-in record before the answers are checked. The requests are then answered from
    // index 2 down to 0, so that the remaining indices stay valid, and the callbacks follow the
    // order of answering, not of asking: the 0 for the last report is heard first.
    SocialHeard().clear();
    // Three results answered in one frame reach the callbacks over three frames, oldest first.
    AnswerWithFlag(2, "ProgressCallbackWrapper", 0);
    AnswerWithFlag(1, "ProgressCallbackWrapper", 1);
    AnswerWithFlag(0, "ScoreCallbackWrapper", 1);
    RunFrames(1);
    EXPECT_EQ(SocialHeard(), std::vector<std::string>{"bool 0"});
    RunFrames(2);
    EXPECT_EQ(SocialHeard(), (std::vector<std::string>{"bool 0", "bool 1", "bool 1"}));

    // The users arrive the way the kit delivers them: cleared to the count, filled, then the callback.
    GC::GameCenterPlatform::ClearUsers(2);
    // SetUser writes into the array that ClearUsers has just sized, so the indices must stay below
    // 2 and the clearing has to come first.
    GC::GameCenterPlatform::SetUser(ProfileData("Bo", 1), 0);
    GC::GameCenterPlatform::SetUser(ProfileData("Cy", 2), 1);
    // The three requests before it have been answered and removed, so LoadUsers, once at index 3,
    // is now at index 0.
    QueueGameCenterCall(PendingGameCenterCall("TriggerUsersCallbackWrapper",
                                              GameCenterService::Get().GetRequests()[0].callback));
    GameCenterService::Get().Answered(0);
    RunFrames(1);
    EXPECT_EQ(SocialHeard().back(), "array 2");
    // The recorder kept the array as a plain object; it is cast back to its element type before
    // the profiles can be read.
    Ref<Social::Profiles> users = Ref<Social::Profiles>::FromObject(SocialCallbacks::lastArray.GetObject());
    EXPECT_EQ(Utf8Of((*users)[0]->get_userName()), "Bo");
    EXPECT_TRUE((*users)[0]->get_isFriend());
    EXPECT_FALSE((*users)[1]->get_isFriend()); // only 1 means a friend
    EXPECT_EQ((*users)[1]->get_state(), 3);
}

TEST_F(SocialPlatform, LeaderboardLoadsCarryTheirFiltersAndTheNewestRequestAnswers)
{
    SignIn();
    Ref<GC::GameCenterPlatform> platform = NewPlatform();
    Ref<Social::SocialLeaderboard> board = Social::SocialLeaderboard::New();
    board->set_id(S("board"));
    // The range and both scopes differ from those of a new leaderboard (a range of 10 from 1, user
    // scope 0, time scope 2), so a setting that got lost or swapped on the way would show in the
    // request's text.
    board->set_range(Social::SocialRange::New(5, 20));
    board->set_userScope(1);
    board->set_timeScope(0);
    Ref<Social::Identifiers> filter = brenic::NewArrayOf<Ref<System::String>>(2);
    (*filter)[0] = S("G:1");
    (*filter)[1] = S("G:2");
    board->SetUserFilter(filter);
    EXPECT_FALSE(platform->IsLeaderboardLoading(board)); // never loaded

    platform->LoadScores(Ref<Social::ILeaderboard>(board), OnBool());
    EXPECT_EQ(RequestDescriptions(), std::vector<std::string>{"LoadLeaderboard board 5 20 G:1,G:2 1 0"});
    EXPECT_TRUE(platform->IsLeaderboardLoading(board));

    // The kit fills the leaderboard through its request, then answers.
    Ref<GC::GcLeaderboard> request = GC::GameCenterPlatform::s_Leaderboards->get_Item(0);
    // The first record combines to 1 * 4294967296 + 5 = 4294967301, the second to -4294967296 +
    // 4294967295 = -1.
    ScoreDatas scores = brenic::NewArrayOf<GC::GcScoreData>(2);
    (*scores)[0] = ScoreData("board", 5, 1, 0, 1);
    (*scores)[1] = ScoreData("board", 4294967295u, -1, 86400, 2);
    request->SetScores(scores);
    request->SetLocalScore(ScoreData("board", 9, 0, 0, 3));
    request->SetMaxRange(40);
    request->SetTitle(S("Best"));
    AnswerWithFlag(0, "LeaderboardCallbackWrapper", 1);
    // Loading ends as soon as the service marks the request answered, a frame before the callback
    // is heard.
    EXPECT_FALSE(platform->IsLeaderboardLoading(board));
    RunFrames(1);
    EXPECT_EQ(SocialHeard(), std::vector<std::string>{"bool 1"});
    ASSERT_EQ(board->get_scores()->GetLength(), 2);
    EXPECT_EQ((*board->get_scores())[0]->get_value(), 4294967301);
    EXPECT_EQ((*board->get_scores())[1]->get_value(), -1);
    EXPECT_EQ(board->get_localUserScore()->get_value(), 9);
    EXPECT_EQ(board->get_maxRange(), 40u);
    EXPECT_EQ(Utf8Of(board->get_title()), "Best");

    // Without a filter the request carries none.
    board->SetUserFilter(brenic::NewArrayOf<Ref<System::String>>(0));
    platform->LoadScores(Ref<Social::ILeaderboard>(board), OnBool());
    EXPECT_EQ(RequestDescriptions(), std::vector<std::string>{"LoadLeaderboard board 5 20 none 1 0"});
}

TEST_F(SocialPlatform, RepeatedLoadsDropFinishedRequestsSoTheListStaysSmallAndTheNewestAnswers)
{
    SignIn();
    Ref<GC::GameCenterPlatform> platform = NewPlatform();
    Ref<Social::SocialLeaderboard> board = Social::SocialLeaderboard::New();
    Ref<Social::SocialLeaderboard> other = Social::SocialLeaderboard::New();
    // The list object is taken once and used throughout, so the checks below also rely on the
    // platform changing this list in place rather than replacing it.
    Ref<GC::GameCenterPlatform::Leaderboards> list = GC::GameCenterPlatform::s_Leaderboards;

    // Two loads in flight: both kept. The newer finishes first; the older, still loading, must not
    // make the leaderboard look loading.
    platform->LoadScores(Ref<Social::ILeaderboard>(board), OnBool());
    // The open requests are now two for the first leaderboard, at index 0 and 1; the one for the
    // other leaderboard follows at index 2.
    platform->LoadScores(Ref<Social::ILeaderboard>(board), OnBool());
    platform->LoadScores(Ref<Social::ILeaderboard>(other), OnBool());
    EXPECT_EQ(list->get_Count(), 3);
    AnswerWithFlag(1, "LeaderboardCallbackWrapper", 1);
    // The answer comes from the newest request of that leaderboard, at index 1, which has
    // finished; the one at index 0 is still open and is not consulted.
    EXPECT_FALSE(platform->IsLeaderboardLoading(board));
    EXPECT_TRUE(platform->IsLeaderboardLoading(other));

    // The next load drops the finished request of that leaderboard only; the loading one stays.
    Ref<GC::GcLeaderboard> finished = list->get_Item(1);
    // One finished request goes and one new request comes, so the count stays at 3. The reference
    // taken above keeps the dropped object at hand for the checks on its native handle.
    platform->LoadScores(Ref<Social::ILeaderboard>(board), OnBool());
    EXPECT_EQ(list->get_Count(), 3);
    EXPECT_FALSE(list->Contains(finished));
    EXPECT_EQ(finished->m_NativeHandle, nullptr); // its native request released at once
    EXPECT_TRUE(platform->IsLeaderboardLoading(board));

    // Loaded and finished many times, the list does not grow.
    for (int i = 0; i < 5; ++i)
    {
        // Answering index 0 moves the rest down, so the loop ends when no request is open, the
        // other leaderboard's included. The queued callbacks are not delivered; the fixture
        // releases them at the end.
        while (!GameCenterService::Get().GetRequests().empty())
            AnswerWithFlag(0, "LeaderboardCallbackWrapper", 1);
        platform->LoadScores(Ref<Social::ILeaderboard>(board), OnBool());
    }
    // Every round finishes all open requests, and the following load drops the finished ones of
    // its own leaderboard before adding one. That leaves one new request plus the finished one of
    // the other leaderboard, which no load has touched since.
    EXPECT_EQ(list->get_Count(), 2); // the newest of each leaderboard
    EXPECT_TRUE(platform->IsLeaderboardLoading(board));
    EXPECT_FALSE(platform->IsLeaderboardLoading(other));

    // Only the service's own leaderboards are taken.
    Ref<ForeignLeaderboard> foreign = brenic::New<ForeignLeaderboard>();
    EXPECT_EQ(RaisedBy([&] { platform->LoadScores(Ref<Social::ILeaderboard>(foreign), OnBool()); }).type,
              "System.InvalidCastException");
    EXPECT_EQ(RaisedBy([&] { platform->IsLeaderboardLoading(Ref<Social::ILeaderboard>(foreign)); }).type,
              "System.InvalidCastException");
}

TEST_F(SocialPlatform, RecordsConvertWithSignedHighWordsEpochDatesAndFriendFlags)
{
    // The rows probe the joining of the two words at its edges. The low word must be widened as
    // unsigned: 4294967295 with high -1 gives -4294967296 + 4294967295 = -1. The lowest high word
    // with a zero low word gives the lowest 64-bit value.
    const struct
    {
        uint32_t low;
        int32_t high;
        int64_t value;
    } values[] = {{5, 1, 4294967301}, {4294967295u, -1, -1}, {0, INT32_MIN, INT64_MIN}, {7, 0, 7}};
    for (const auto& v : values)
        EXPECT_EQ(ScoreData("b", v.low, v.high, 0, 1).ToScore()->get_value(), v.value) << v.high;

    // The ticks of 1970-01-01, at 10,000,000 ticks a second. One day of 86400 seconds therefore
    // adds 864000000000.
    const int64_t epoch = 621355968000000000;
    Ref<Social::SocialScore> score = ScoreData("board", 1, 0, 86400, 3).ToScore();
    EXPECT_EQ(score->get_date().get_Ticks(), epoch + 864000000000);
    EXPECT_EQ(score->get_date().get_Kind(), System::DateTime::kUnspecified);
    EXPECT_EQ(Utf8Of(score->get_leaderboardID()), "board");
    EXPECT_EQ(Utf8Of(score->get_userID()), "G:7");
    EXPECT_EQ(score->get_rank(), 3);

    GC::GcAchievementData achievement{};
    achievement.m_Identifier = S("win");
    achievement.m_PercentCompleted = 42.5;
    // A 2 rather than a 1, to show that the completed flag counts any non-zero value as true,
    // whereas the friend flag below accepts only 1.
    achievement.m_Completed = 2;
    achievement.m_Hidden = 0;
    achievement.m_LastReportedDate = 86400;
    Ref<Social::SocialAchievement> converted = achievement.ToAchievement();
    EXPECT_TRUE(converted->get_completed()); // any non-zero
    EXPECT_FALSE(converted->get_hidden());
    EXPECT_EQ(converted->get_lastReportedDate().get_Ticks(), epoch + 864000000000); // 1970-01-02
    EXPECT_EQ(Utf8Of(converted->ToString()), "win - 42.5 - True - False - 1970-01-02 00:00:00");

    for (const auto& friendFlag : {std::pair{1, true}, std::pair{2, false}, std::pair{0, false}})
        EXPECT_EQ(ProfileData("a", friendFlag.first).ToUserProfile()->get_isFriend(), friendFlag.second);

    // The record orders of the texts.
    EXPECT_EQ(Utf8Of(ScoreData("board", 5, 1, 0, 2).ToScore()->ToString()),
              "Rank: 2 Value: 4294967301 Leaderboard: board Player: G:7 Date: 1970-01-01 00:00:00");
    EXPECT_EQ(Utf8Of(ProfileData("Bo", 1).ToUserProfile()->ToString()), "Bo - Bo - True - 3");
    GC::GcAchievementDescriptionData description{};
    description.m_Identifier = S("id");
    description.m_Title = S("title");
    description.m_AchievedDescription = S("done");
    description.m_UnachievedDescription = S("todo");
    description.m_Hidden = 1;
    description.m_Points = 10;
    // In the text the achieved description stands before the unachieved one, and the points before
    // the hidden flag.
    EXPECT_EQ(Utf8Of(description.ToAchievementDescription()->ToString()),
              "id - title - done - todo - 10 - True");
    // The text of an untouched leaderboard pins down all its starting values, on which other cases
    // here rely.
    Ref<Social::SocialLeaderboard> board = Social::SocialLeaderboard::New();
    EXPECT_EQ(Utf8Of(board->ToString()),
              "ID: unset Title: unset Loading: False Range from: 1 Range count: 10 "
              "Max range: 0 Scores: 0 User scope: 0 Time scope: 2 User filter: 0");
    // A new achievement has no report date yet; the zero date prints as the first day of year 1,
    // not as 1970.
    EXPECT_EQ(Utf8Of(NewPlatform()->NewAchievement()->ToString()),
              "unknown - 0 - False - False - 0001-01-01 00:00:00");

    // Strings cross to the native form as copies of their own, and back.
    GC::GcScoreDataNative native{};
    ScoreData("board", 5, -2, 9, 4).ToNative(native);
    EXPECT_STREQ(native.m_Category, "board");
    // The record must be read back before the clean-up, which frees the native strings and sets
    // their pointers to null. The checks on the copy afterwards show that it does not lean on the
    // native memory.
    GC::GcScoreData back = GC::GcScoreData::FromNative(native);
    GC::GcScoreData::CleanUpNative(native);
    EXPECT_EQ(native.m_PlayerID, nullptr);
    // The negative high word survives the round trip: -2 * 4294967296 + 5 = -8589934587.
    EXPECT_EQ(back.ToScore()->get_value(), int64_t(-2) * 4294967296 + 5);
    EXPECT_EQ(Utf8Of(back.m_FormattedValue), "formatted");
    GC::GcAchievementDataNative achievementNative{};
    achievement.ToNative(achievementNative);
    EXPECT_EQ(GC::GcAchievementData::FromNative(achievementNative).m_LastReportedDate, 86400);
    GC::GcAchievementData::CleanUpNative(achievementNative);

    // The records that hold a texture or a leaderboard cannot be copied to native memory.
    const struct
    {
        Ref<System::Type> type;
        const char* message;
    } refused[] = {
        {brenic::TypeObjectOf<GC::GcAchievementDescriptionData>(),
         "Cannot marshal field 'm_Image' of type 'GcAchievementDescriptionData': Reference type field "
         "marshaling is "
         "not supported."},
        {brenic::TypeObjectOf<GC::GcUserProfileData>(),
         "Cannot marshal field 'image' of type 'GcUserProfileData': Reference type field marshaling is not "
         "supported."},
        {brenic::TypeObjectOf<GC::GcLeaderboard>(), "Cannot marshal field 'm_GenericLeaderboard' of type "
                                                    "'GcLeaderboard': Reference type field marshaling is "
                                                    "not supported."},
    };
    for (const auto& r : refused)
    {
        // Asking for the size is enough to raise the refusal, so no record has to be built or
        // copied.
        const Raised raised = RaisedBy([&] { System::Runtime::InteropServices::Marshal::SizeOf(r.type); });
        EXPECT_EQ(raised.type, "System.Runtime.InteropServices.MarshalDirectiveException");
        EXPECT_EQ(raised.message, r.message);
    }
}

TEST_F(SocialPlatform, ResultArraysAreKeptOrReplacedBySizeAndBadIndicesAreLogged)
{
    typedef GC::GameCenterPlatform P;
    P::ClearFriends(3);
    // Kept so that later checks can compare the array by identity, not by content.
    Ref<Social::Profiles> friends = P::s_Friends;
    P::SetFriends(ProfileData("Bo", 1), 0);
    P::ClearFriends(3); // the same size: the same array, its elements kept
    EXPECT_EQ(P::s_Friends, friends);
    EXPECT_EQ(Utf8Of((*P::s_Friends)[0]->get_userName()), "Bo");
    {
        LogCapture log;
        P::SetFriendImage(nullptr, 5);
        EXPECT_EQ(Messages(log),
                  (std::vector<std::string>{"A player image came with an index outside the player list.",
                                            "The player image is left out."}));
    }
    {
        LogCapture log;
        // The index 3 is the first one past the end of the three-element array, and -1 lies before
        // its start. Each is logged with one entry and writes nothing, so no exception reaches the
        // caller.
        P::SetFriends(ProfileData("Cy", 1), 3);
        P::SetFriends(ProfileData("Cy", 1), -1);
        EXPECT_EQ(log.Entries().size(), 2u);
        EXPECT_EQ((*P::s_Friends)[1], nullptr);
    }
    Ref<PlimoEngine::Texture2D> picture = PlimoEngine::Texture2D::New(4, 4);
    // The picture is placed on the profile already stored at index 0, so that profile has to be
    // set first.
    P::SetFriendImage(picture, 0);
    EXPECT_EQ((*P::s_Friends)[0]->get_image(), picture);

    // The friends list becomes the local user's, that very array.
    P::TriggerFriendsCallbackWrapper(OnBool(), 1);
    // A newly made service still finds the friends, since the local user is shared between
    // platform objects.
    EXPECT_EQ(NewService()->GetLocalUser()->get_friends(), friends);
    // As with the friend flag in a profile, only 1 means success; the 2 reaches the callback as
    // false.
    P::TriggerFriendsCallbackWrapper(OnBool(), 2);
    EXPECT_EQ(SocialHeard(), (std::vector<std::string>{"bool 1", "bool 0"}));
    // A different size makes a new array, so the one handed to the local user before is no longer
    // the one the platform fills.
    P::ClearFriends(2);
    EXPECT_NE(P::s_Friends, friends);
    EXPECT_EQ(P::s_Friends->GetLength(), 2);

    // Descriptions: a bad index raises; a bad image index is logged; an empty result still answers.
    P::ClearAchievementDescriptions(1);
    GC::GcAchievementDescriptionData description{};
    description.m_Identifier = S("id");
    // With one element the only valid index is 0. Unlike a friend's index, a bad index here
    // reaches the caller as an exception.
    EXPECT_EQ(RaisedBy([&] { P::SetAchievementDescription(description, 1); }).type,
              "System.IndexOutOfRangeException");
    // The description has to be in its slot before its image can be set on it.
    P::SetAchievementDescription(description, 0);
    {
        LogCapture log;
        P::SetAchievementDescriptionImage(picture, 1);
        EXPECT_EQ(log.Entries().size(), 1u);
    }
    P::SetAchievementDescriptionImage(picture, 0);
    EXPECT_EQ((*P::s_AchievementDescriptions)[0]->get_image(), picture);
    P::ClearAchievementDescriptions(0);
    SocialHeard().clear();
    {
        LogCapture log;
        P::TriggerAchievementDescriptionCallback(OnArray<Social::DescriptionsCallback>());
        EXPECT_TRUE(Logged(log, "The game centre returned no achievement descriptions."));
    }
    EXPECT_EQ(SocialHeard(), std::vector<std::string>{"array 0"});
    // The callback receives the stored array itself, even when it is empty, and not a copy.
    EXPECT_EQ(SocialCallbacks::lastArray.GetObject(), P::s_AchievementDescriptions.GetObject());

    // Achievements and scores are converted in order into new arrays.
    {
        LogCapture log;
        // An empty array is enough to bring out the message; here only the log is checked, not the
        // record.
        P::AchievementCallbackWrapper(OnArray<Social::AchievementsCallback>(),
                                      brenic::NewArrayOf<GC::GcAchievementData>(0));
        EXPECT_TRUE(Logged(log, "The game centre returned no achievements."));
    }
    ScoreDatas scores = brenic::NewArrayOf<GC::GcScoreData>(2);
    (*scores)[0] = ScoreData("a", 1, 0, 0, 1);
    (*scores)[1] = ScoreData("b", 2, 0, 0, 2);
    P::ScoreLoaderCallbackWrapper(OnArray<Social::ScoresCallback>(), scores);
    Ref<Social::Scores> converted = Ref<Social::Scores>::FromObject(SocialCallbacks::lastArray.GetObject());
    ASSERT_EQ(converted->GetLength(), 2);
    EXPECT_EQ((*converted)[1]->get_value(), 2);
    P::ScoreLoaderCallbackWrapper(nullptr, scores); // no callback: nothing
}

TEST_F(SocialPlatform, ALeaderboardRequestReleasesItsNativeRequestWhenFinalised)
{
    SignIn();
    // The player signed in above is needed for this case: without one the service refuses the
    // load, and Loading would be false from the start.
    Ref<GC::GcLeaderboard> wrapper = GC::GcLeaderboard::New(Social::SocialLeaderboard::New());
    // Wraps goes by the leaderboard object itself: another new leaderboard with the same starting
    // values does not match.
    EXPECT_TRUE(wrapper->Wraps(wrapper->m_GenericLeaderboard));
    EXPECT_FALSE(wrapper->Wraps(Social::SocialLeaderboard::New()));
    wrapper->Internal_LoadScores(S("board"), 1, 10, nullptr, 0, 2, nullptr);
    EXPECT_TRUE(wrapper->Loading());
    // Loaded again: the first request is let go of; it goes once it finishes.
    wrapper->Internal_LoadScores(S("board"), 1, 10, nullptr, 0, 2, nullptr);
    ASSERT_EQ(GameCenterService::Get().GetRequests().size(), 2u);
    // Finishes the first request without queuing a call. Loading stays true because the wrapper
    // now follows the second request, which has moved to index 0.
    GameCenterService::Get().Answered(0);
    EXPECT_TRUE(wrapper->Loading());
    // Called directly, so the case does not have to wait for a garbage collection. The handle is
    // null afterwards, and Loading answers false although the second request is still open in the
    // service.
    wrapper->Finalize();
    EXPECT_EQ(wrapper->m_NativeHandle, nullptr);
    EXPECT_FALSE(wrapper->Loading());
    // Its record outlives it while the request is open; answering frees it.
    GameCenterService::Get().Answered(0);
}
} // namespace SocialPlatformTests
